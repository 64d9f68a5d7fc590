// Position fields of "!", "=", "/" and "@" reports, uncompressed or compressed, to a locator.
#pragma once

#include <string>
#include <string_view>

#include "aprs/position_reading.h"

namespace quorvane::aprs {

// The 18-character position field (fewer when the payload was shorter) to a locator, or "?".
std::string decode_position(std::string_view field);

// The same field to latitude and longitude, or the reason it has none.
PositionReading read_position_field(std::string_view field);

}  // namespace quorvane::aprs
