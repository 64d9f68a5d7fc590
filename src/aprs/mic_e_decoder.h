// Mic-E positions: latitude in the destination, longitude in the three info characters.
#pragma once

#include <string>
#include <string_view>

#include "aprs/position_reading.h"

namespace quorvane::aprs {

// A Mic-E destination character to its latitude digit, or ' ' when it is none.
char mic_e_digit(char c);

// Destination (exactly six characters) and info (payload characters 2 to 4) to a locator, or "?".
std::string decode_mic_e(std::string_view destination, std::string_view info);

// The same to latitude and longitude, or the reason they give none.
PositionReading read_mic_e_position(std::string_view destination, std::string_view info);

}  // namespace quorvane::aprs
