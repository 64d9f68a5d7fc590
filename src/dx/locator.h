// Maidenhead locator geometry: syntax, normalisation, subsquare centres, distance and bearing.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::dx {

// Six characters: two letters A-R, two digits, two letters A-X, upper case.
bool is_valid_locator(std::string_view locator);

// Completes 4- and 5-character texts (and "??"/"?" or blank tails) with "MM"/"M"; upper-cases.
std::string normalize_locator(std::string_view locator);

// Degrees of the centre of the locator's subsquare; 0 for the empty text.
double locator_latitude(std::string_view locator);
double locator_longitude(std::string_view locator);

// Kilometres between two locators as a single-precision value; 0 for an empty `to`, for equal
// normalised texts, and for texts of 1 to 3 characters.
float locator_distance_km(std::string_view from, std::string_view to);

// Initial great-circle bearing from `from` to `to`, whole degrees 0..359 (0 when equal).
int locator_bearing_degrees(std::string_view from, std::string_view to);

}  // namespace quorvane::dx
