// Position fields of "!", "=", "/" and "@" reports, uncompressed or compressed, to a locator.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::aprs {

// The 18-character position field (fewer when the payload was shorter) to a locator, or "?".
std::string decode_position(std::string_view field);

}  // namespace quorvane::aprs
