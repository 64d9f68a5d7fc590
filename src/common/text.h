// Text rules shared by every layer: ASCII case, blanks, and numbers read from the start of a text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// Hashes a string or a view alike, so that a map keyed by std::string is searched by a view
// without making a string (with std::equal_to<>).
struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// ASCII character classes, whatever the C locale says.
inline char to_upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
// A blank: space or tab.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Hashes and compares texts without regard to ASCII case and without making an upper-cased copy,
// for maps searched by names as they were typed.
struct CaseInsensitiveHash {
    std::size_t operator()(std::string_view text) const noexcept;
};
struct CaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Upper-cases the ASCII letters a-z; every other byte stays as it is.
std::string to_upper_ascii(std::string_view text);

// True when both texts are equal after ASCII upper-casing.
bool equals_ignore_case(std::string_view a, std::string_view b);

// Received text made safe for a terminal or a log file: control bytes (below 0x20 but TAB, and
// 0x7F) become "\x" and two upper-case hex digits, so that no packet can forge lines or send
// escape sequences. Every other byte stays as it is.
std::string escape_control_bytes(std::string_view text);

// Removes blanks (spaces and tabs) from both ends.
std::string_view trim_blanks(std::string_view text);

// Reads a decimal number from the start of a text: blanks, an optional sign, digits and at most
// one "." (whatever the locale), stopping at the first character that cannot continue it.
// A text with no digits at its start reads as 0.
double read_leading_number(std::string_view text);

// The same, but the number may go on with an exponent (e or E, optional sign, digits): "1.448E2"
// reads as 144.8. A value too large to hold is infinite, one too small is 0.
double read_leading_number_with_exponent(std::string_view text);

// True when the whole text, blanks at either end aside, is an optional sign, digits with at most
// one decimal point, and optionally an exponent (e or E, optional sign, digits). "" is not.
bool is_number_text(std::string_view text);

}  // namespace quorvane
