/*
 * Checks the strict reading of whole numbers, from an entire text or from a fixed-width field
 * inside one; anything unreadable gives nullopt, never a partial number.
 */
#include "common/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvane {
namespace {

// Each text is read as both types, since the limits differ: 2147483648 is one above the largest
// int but fits an unsigned, and 4294967296 is one too many for both.
TEST(WholeNumber, OnlyTheWholeTextInDecimalThatFits) {
    const struct {
        const char* text;
        std::optional<int> as_int;
        std::optional<unsigned> as_unsigned;
    } cases[] = {
        {"0", 0, 0u},
        {"007", 7, 7u},
        {"65535", 65535, 65535u},
        {"-1", -1, std::nullopt},  // a sign only where the type has one
        {"+1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, 2147483648u},  // too large for an int
        {"4294967296", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_whole_number<int>(c.text), c.as_int) << c.text;
        EXPECT_EQ(parse_whole_number<unsigned>(c.text), c.as_unsigned) << c.text;
    }
    // The lowest value has no positive counterpart in the type, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(parse_whole_number<std::int64_t>("-9223372036854775808"), INT64_MIN);
}

// Every character of the field must be a digit, so signs and blanks are refused. Three characters
// from position 8 would run past the ten-character date, and a count of 0 gives no number rather
// than 0.
TEST(WholeNumber, DigitsOfAFixedWidthField) {
    const struct {
        const char* text;
        std::size_t at, count;
        std::optional<int> expected;
    } cases[] = {
        {"2026-12-15", 0, 4, 2026},          {"2026-12-15", 5, 2, 12},   {"2026-12-15", 8, 2, 15},
        {"2026-12-15", 8, 3, std::nullopt},  // past the end
        {"2026-12-15", 11, 1, std::nullopt}, {"-1", 0, 2, std::nullopt}, {"+1", 0, 2, std::nullopt},
        {"1-", 0, 2, std::nullopt},          {" 1", 0, 2, std::nullopt}, {"12", 0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_digits(c.text, c.at, c.count), c.expected) << c.text << " " << c.at;
}

}  // namespace
}  // namespace quorvane
