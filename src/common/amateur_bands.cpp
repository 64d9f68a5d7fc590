#include "common/amateur_bands.h"

#include <algorithm>
#include <array>

namespace quorvane {
namespace {

// Each band is the union of what the ITU Radio Regulations (Article 5) and the IARU band plans
// of Regions 1, 2 and 3 allow amateurs, primary or secondary, in any country. Where the regions
// differ the widest edges stand: 80 m is 3.5-3.8 MHz in Region 1 and 3.5-4.0 in Region 2;
// 40 m is 7.0-7.2 outside Region 2; 6 m is 50-54 in Regions 2 and 3; 2 m is 144-146 in Region 1
// and 144-148 elsewhere; 70 cm is 430-440 by the ITU table, 420-450 where footnotes allow it
// (as in the United States). 60 m is the worldwide 5351.5-5366.5 kHz allocation and the
// national ones around it (the United Kingdom's 5258.5-5406.5 kHz, the United States' channels
// up to 5406.5 kHz), all within 5250-5450 kHz. 4 m (70-70.5 MHz) is national in Region 1 only;
// 1.25 m, 33 cm and the 5850-5925 MHz part of 6 cm are Region 2's.
constexpr std::array kBands{
    AmateurBand{"160 m", 1.8, 2.0},
    AmateurBand{"80 m", 3.5, 4.0},
    AmateurBand{"60 m", 5.25, 5.45},
    AmateurBand{"40 m", 7.0, 7.3},
    AmateurBand{"30 m", 10.1, 10.15},
    AmateurBand{"20 m", 14.0, 14.35},
    AmateurBand{"17 m", 18.068, 18.168},
    AmateurBand{"15 m", 21.0, 21.45},
    AmateurBand{"12 m", 24.89, 24.99},
    AmateurBand{"10 m", 28.0, 29.7},
    AmateurBand{"6 m", 50.0, 54.0},
    AmateurBand{"4 m", 70.0, 70.5},
    AmateurBand{"2 m", 144.0, 148.0},
    AmateurBand{"1.25 m", 220.0, 225.0},
    AmateurBand{"70 cm", 420.0, 450.0},
    AmateurBand{"33 cm", 902.0, 928.0},
    AmateurBand{"23 cm", 1240.0, 1300.0},
    AmateurBand{"13 cm", 2300.0, 2450.0},
    AmateurBand{"9 cm", 3300.0, 3500.0},
    AmateurBand{"6 cm", 5650.0, 5925.0},
    AmateurBand{"3 cm", 10000.0, 10500.0},
    AmateurBand{"24 GHz", 24000.0, 24250.0},
    AmateurBand{"47 GHz", 47000.0, 47200.0},
    AmateurBand{"76 GHz", 76000.0, 81000.0},
    AmateurBand{"122 GHz", 122250.0, 123000.0},
    AmateurBand{"134 GHz", 134000.0, 141000.0},
    AmateurBand{"241 GHz", 241000.0, 250000.0},
};

}  // namespace

std::span<const AmateurBand> amateur_bands() {
    return kBands;
}

const AmateurBand* amateur_band_of(double mhz) {
    // A NaN compares false with every edge and so falls in no band.
    const auto* band = std::find_if(kBands.begin(), kBands.end(), [mhz](const AmateurBand& b) {
        return mhz >= b.low_mhz && mhz <= b.high_mhz;
    });
    return band == kBands.end() ? nullptr : band;
}

}  // namespace quorvane
