#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quorvane {
namespace {

// Length of the longest prefix that has the shape [sign] digits [. digits] [exponent].
// Returns 0 when it holds no digit.
size_t number_prefix_length(std::string_view t, bool allow_exponent) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && is_ascii_digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_ascii_digit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (allow_exponent && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        size_t exp_digits = 0;
        while (j < t.size() && is_ascii_digit(t[j]))
            ++j, ++exp_digits;
        if (exp_digits > 0)
            i = j;
    }
    return i;
}

double read_number_prefix(std::string_view text, bool allow_exponent) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    const size_t n = number_prefix_length(text, allow_exponent);
    if (n == 0)
        return 0.0;
    // from_chars, unlike strtod, ignores the C locale: "." stays the decimal point under any LANG.
    std::string_view piece = text.substr(0, n);
    const bool negative = piece.front() == '-';
    if (piece.front() == '+' || negative)
        piece.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(piece.data(), piece.data() + piece.size(), value,
                        allow_exponent ? std::chars_format::general : std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        const bool tiny = piece.find("e-") != std::string_view::npos ||
                          piece.find("E-") != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace

std::string to_upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = to_upper_ascii(c);
    return out;
}

namespace {

// The eight bytes of a word with a-z upper-cased, all at once: a byte's top bit is set in
// `lower` when it is below 0x80, at least 'a' and at most 'z'; that bit, moved to 0x20, clears it.
std::uint64_t upper_cased_word(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kTops = 0x8080808080808080ULL;
    const std::uint64_t low7 = word & ~kTops;
    const std::uint64_t at_least_a = low7 + kOnes * (0x80 - 'a');
    const std::uint64_t above_z = low7 + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t lower = at_least_a & ~above_z & ~word & kTops;
    return word ^ (lower >> 2);
}

}  // namespace

std::size_t CaseInsensitiveHash::operator()(std::string_view text) const noexcept {
    // A word at a time, multiplied in; maps that need spread bits mix the result further.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = text.size() * kMultiplier;
    while (!text.empty()) {
        std::uint64_t word = 0;
        const std::size_t take = std::min<std::size_t>(text.size(), sizeof word);
        std::memcpy(&word, text.data(), take);
        hash = (hash ^ upper_cased_word(word)) * kMultiplier;
        hash ^= hash >> 29;
        text.remove_prefix(take);
    }
    return static_cast<std::size_t>(hash);
}

bool CaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return equals_ignore_case(a, b);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_upper_ascii(a[i]) != to_upper_ascii(b[i]))
            return false;
    }
    return true;
}

std::string escape_control_bytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto is_control = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    };
    std::string out;
    out.reserve(text.size());
    // Runs of plain bytes are copied whole: received chunks are long and mostly plain.
    while (!text.empty()) {
        const auto control = std::find_if(text.begin(), text.end(), is_control);
        const auto plain = static_cast<std::size_t>(control - text.begin());
        out.append(text.substr(0, plain));
        if (plain == text.size())
            break;
        const auto byte = static_cast<unsigned char>(text[plain]);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0f];
        text.remove_prefix(plain + 1);
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

double read_leading_number(std::string_view text) {
    return read_number_prefix(text, false);
}

double read_leading_number_with_exponent(std::string_view text) {
    return read_number_prefix(text, true);
}

bool is_number_text(std::string_view text) {
    text = trim_blanks(text);
    return !text.empty() && number_prefix_length(text, true) == text.size();
}

}  // namespace quorvane
