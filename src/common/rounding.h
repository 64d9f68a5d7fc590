// Rounding to whole numbers the one way the system rounds: to the nearest, halves to even.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double round_half_even(double value);

// round_half_even into a 16-bit or 32-bit signed integer; empty when the result does not fit
// or the value is not finite.
std::optional<std::int16_t> round_to_int16(double value);
std::optional<std::int32_t> round_to_int32(double value);

}  // namespace quorvane
