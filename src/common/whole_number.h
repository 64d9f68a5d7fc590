// Whole numbers read from text, whatever the C locale says: one reading for every option,
// argument, date and protocol field.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace quorvane {

// The whole text as a decimal number of type T: digits, with a leading '-' only for a signed T
// (no '+', no blanks). Nothing when the text holds anything else or the number does not fit.
template <std::integral T>
std::optional<T> parse_whole_number(std::string_view text) {
    T value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Exactly `count` ASCII digits at `at` (no sign), as a number; nothing when the text is shorter
// or holds another character there. For fixed-width fields such as the parts of a date.
std::optional<int> read_digits(std::string_view text, std::size_t at, std::size_t count);

}  // namespace quorvane
