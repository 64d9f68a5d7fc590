// Latitude and longitude to a six-character Maidenhead locator.
#pragma once

#include <string>

namespace quorvane::dx {

// Degrees, north and east positive, to the locator text (field, square, subsquare); "?" when
// a character code would fall outside 0..255.
std::string position_to_locator(double latitude, double longitude);

}  // namespace quorvane::dx
