/*
 * Decides whether a key and value can be written as one line of the ini file without being read
 * back as something else. refusal_of() checks the key first and the value only when the key
 * passes, and reports the first reason found.
 */
#include "settings/safe_entry.h"

#include "common/text.h"

namespace quorvane::settings {
namespace {

bool is_control(char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
    // character; as unsigned it is 233 and is accepted.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool is_reserved(char c) {
    return c == '=' || c == '[' || c == ']' || c == ';';
}

std::optional<EntryRefusal> key_refusal(std::string_view key) {
    // Must come before the edge check, because front() and back() need at least one character.
    if (key.empty())
        return EntryRefusal::kEmptyKey;
    // Only the edges matter here: a space inside, as in "A B", is accepted.
    if (is_blank(key.front()) || is_blank(key.back()))
        return EntryRefusal::kKeyEdgeIsBlank;
    for (const char c : key) {
        if (is_reserved(c))
            return EntryRefusal::kKeyHoldsReservedChar;
        if (is_control(c))
            return EntryRefusal::kKeyHoldsControlChar;
    }
    return std::nullopt;
}

}  // namespace

std::optional<EntryRefusal> refusal_of(std::string_view key, std::string_view value) {
    if (auto refusal = key_refusal(key))
        return refusal;
    // The length 3 is given because a plain literal would end at the NUL and leave it unchecked.
    // An empty value passes, and so does one holding "=" or "[".
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return EntryRefusal::kValueHoldsLineBreak;
    }
    return std::nullopt;
}

std::string_view refusal_name(EntryRefusal refusal) {
    switch (refusal) {
        case EntryRefusal::kEmptyKey:
            return "empty key";
        case EntryRefusal::kKeyEdgeIsBlank:
            return "key begins or ends with a blank";
        case EntryRefusal::kKeyHoldsReservedChar:
            return "key holds = [ ] or ;";
        case EntryRefusal::kKeyHoldsControlChar:
            return "key holds a control character";
        case EntryRefusal::kValueHoldsLineBreak:
            return "value holds CR, LF or NUL";
    }
    // Reached only by a number outside the enumerators. With no default case, a compiler can warn
    // when a new refusal has no name here.
    return "unknown refusal";
}

}  // namespace quorvane::settings
