#include "common/rounding.h"

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

template <typename Int>
std::optional<Int> round_to(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = round_half_even(value);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return static_cast<Int>(r);
}

}  // namespace

double round_half_even(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default;
    // doing it by hand keeps the result independent of that mode.
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

std::optional<std::int16_t> round_to_int16(double value) {
    return round_to<std::int16_t>(value);
}
std::optional<std::int32_t> round_to_int32(double value) {
    return round_to<std::int32_t>(value);
}

}  // namespace quorvane
