#include "dx/locator_conversion.h"

#include <cmath>
#include <string>

#include "common/unknown.h"

namespace quorvane::dx {
namespace {

// One locator character from its code; false when the code is not a byte.
bool append_code(std::string& out, double code) {
    if (!(code >= 0.0 && code <= 255.0))
        return false;  // also refuses NaN
    out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
    return true;
}

}  // namespace

// Field (20 x 10 degrees), square (2 x 1 degree), subsquare (5 x 2.5 minutes). The steps run in
// this exact order on doubles because the rounding of each decides the letter at an edge
// (latitude 49.5 gives subsquare L). Only the longitude field wraps, and only once.
std::string position_to_locator(double latitude, double longitude) {
    double x = (longitude + 180.0) / 20.0;
    double y = (latitude + 90.0) / 10.0;
    double c = std::floor(x);
    const double e = std::floor(y);
    x = (x - c) * 10.0;
    y = (y - e) * 10.0;
    const double f = std::floor(x);
    const double g = std::floor(y);
    if (c >= 18.0)
        c -= 18.0;

    std::string locator;
    locator.reserve(6);
    const bool fits = append_code(locator, 65.0 + c) && append_code(locator, 65.0 + e) &&
                      append_code(locator, 48.0 + f) && append_code(locator, 48.0 + g) &&
                      append_code(locator, 65.0 + std::floor((x - f) * 24.0)) &&
                      append_code(locator, 65.0 + std::floor((y - g) * 24.0));
    return fits ? locator : std::string(kUnknown);
}

}  // namespace quorvane::dx
