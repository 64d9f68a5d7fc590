/*
 * Checks rounding to the nearest whole number with ties to even, and its narrowing to fixed-width
 * integers.
 */
#include "common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// 399.5 and 400.5 both give 400; 1111.6 is no tie and goes to the nearest.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {{399.5, 400}, {400.5, 400}, {401.5, 402}, {2.5, 2},       {3.5, 4},
                          {-2.5, -2},   {-3.5, -4},   {0.49, 0},    {1111.6, 1112}, {-0.4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
}

// The range is judged after rounding: 32767.4 becomes 32767 and fits, and -32768.5 goes to the
// even -32768, which fits too.
TEST(Rounding, RefusesWhatDoesNotFit) {
    EXPECT_EQ(round_to_int16(32767.4), std::optional<std::int16_t>(32767));
    EXPECT_FALSE(round_to_int16(32767.5).has_value());  // goes to 32768
    EXPECT_EQ(round_to_int16(-32768.5), std::optional<std::int16_t>(-32768));
    EXPECT_FALSE(round_to_int32(1e12).has_value());
    EXPECT_FALSE(round_to_int32(std::nan("")).has_value());
    EXPECT_FALSE(round_to_int32(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_EQ(round_to_int32(1448.5), std::optional<std::int32_t>(1448));
}

}  // namespace
}  // namespace quorvane
