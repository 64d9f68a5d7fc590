// Keys and values that could change config.ini's structure are refused: station keys come
// from received packets, and a sender such as "[OPTIONS]" or "A=B" must not add a section or
// shift a value.
#pragma once

#include <optional>
#include <string_view>

namespace quorvane::settings {

enum class EntryRefusal {
    kEmptyKey,
    kKeyEdgeIsBlank,        // would be trimmed away on reading: another key
    kKeyHoldsReservedChar,  // "=", "[", "]" or ";"
    kKeyHoldsControlChar,
    kValueHoldsLineBreak,  // CR, LF or NUL
};

// Why the pair may not be written, or nothing when it is safe.
std::optional<EntryRefusal> refusal_of(std::string_view key, std::string_view value);

std::string_view refusal_name(EntryRefusal refusal);

}  // namespace quorvane::settings
