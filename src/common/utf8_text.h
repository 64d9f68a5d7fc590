// How received bytes become text for a person: UTF-8 where the bytes are valid UTF-8, else
// Latin-1 (one character per byte), so that any packet shows without replacement characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// Length of the valid UTF-8 sequence that starts at `at`, or 0 when there is none (overlong
// forms, surrogates and code points beyond U+10FFFF are not valid).
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// True when every byte belongs to a valid UTF-8 sequence (ASCII included).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text: as they are when they are valid UTF-8, else each byte taken as the
// Latin-1 character of that number.
std::string display_utf8(std::string_view bytes);

}  // namespace quorvane
