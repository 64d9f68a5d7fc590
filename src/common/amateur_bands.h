// The amateur radio bands from 160 m to 241 GHz, as any of the three IARU regions allows them:
// a receive frequency outside all of them is most likely a typing slip (kHz typed for MHz).
#pragma once

#include <span>
#include <string_view>

namespace quorvane {

// One band, its edges in MHz, both inside the band.
struct AmateurBand {
    std::string_view name;
    double low_mhz;
    double high_mhz;
};

// The bands in rising order.
std::span<const AmateurBand> amateur_bands();

// The band holding `mhz`, or none (also for a number that is not finite).
const AmateurBand* amateur_band_of(double mhz);

}  // namespace quorvane
