/*
 * Turns Maidenhead locator texts into coordinates and measures distance and bearing between two of
 * them on a sphere. Both measurements first settle the cases that yield 0, then take coordinates
 * from the latitude and longitude functions, which complete the text through normalize_locator.
 * None of them calls is_valid_locator, so a malformed text of six characters still gives a number.
 * The functions keep no state and can be called in any order.
 */
#include "dx/locator.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/rounding.h"
#include "common/text.h"

namespace quorvane::dx {
namespace {

// The distance's constants as the system has always written them (not full precision), so
// that distances and the 400 km decisions come out as they always did.
constexpr double kPi = 3.141592654;
constexpr double kKmPerDegree = 111.16;
constexpr double kRootGuard = 0.000000001;
constexpr double kSubsquareCentre = 64.5;  // the code of "A" less one half
constexpr double kSubsquaresPerDegreeLat = 24;
constexpr double kSubsquaresPerDegreeLon = 12;
constexpr std::size_t kLocatorLength = 6;
constexpr std::size_t kShortestConvertible = 4;  // shorter texts have no square to convert

// The code of a character in the single-byte code page, as a 16-bit integer.
std::int16_t code(char c) {
    // Going through unsigned char keeps bytes above 127 positive where char is signed.
    return static_cast<std::int16_t>(static_cast<unsigned char>(c));
}

bool in_range(char c, char low, char high) {
    return c >= low && c <= high;
}

bool is_short(std::string_view text) {
    // Empty text does not count as short, so an empty `from` passes this test and is measured from
    // latitude 0, longitude 0.
    return !text.empty() && text.size() < kShortestConvertible;
}

bool is_unknown_tail(char c) {
    return c == '?' || c == ' ';
}

double to_radians(double degrees) {
    return degrees * kPi / 180;
}

}  // namespace

bool is_valid_locator(std::string_view locator) {
    if (locator.size() != kLocatorLength)
        return false;
    return in_range(locator[0], 'A', 'R') && in_range(locator[1], 'A', 'R') &&
           in_range(locator[2], '0', '9') && in_range(locator[3], '0', '9') &&
           in_range(locator[4], 'A', 'X') && in_range(locator[5], 'A', 'X');
}

std::string normalize_locator(std::string_view locator) {
    std::string text(locator);
    if (text.size() == 4) {
        // M is the first subsquare past the middle of the square: (77 - 64.5) / 24 puts its centre
        // at about 0.52 degrees.
        text += "MM";
    } else if (text.size() == 6 && is_unknown_tail(text[4]) && text[4] == text[5]) {
        text = text.substr(0, 4) + "MM";
    } else if (text.size() == 5) {
        text += "M";
    } else if (text.size() == 6 && is_unknown_tail(text[5])) {
        text = text.substr(0, 5) + "M";
    }
    return to_upper_ascii(text);
}

double locator_latitude(std::string_view locator) {
    if (locator.empty())
        return 0;
    const std::string n = normalize_locator(locator);
    if (n.size() < kLocatorLength)
        return 0;  // 1 to 3 characters: no point to stand for
    const std::int16_t whole =
        static_cast<std::int16_t>((code(n[1]) - 65) * 10 - 90 + (code(n[3]) - 48));
    // For "JN58TD" the whole part is 13 * 10 - 90 + 8 = 48 and D adds 3.5 / 24, giving about
    // 48.146.
    return whole + (code(n[5]) - kSubsquareCentre) / kSubsquaresPerDegreeLat;
}

double locator_longitude(std::string_view locator) {
    if (locator.empty())
        return 0;
    const std::string n = normalize_locator(locator);
    if (n.size() < kLocatorLength)
        return 0;
    const std::int16_t whole =
        static_cast<std::int16_t>((code(n[0]) - 65) * 20 - 180 + (code(n[2]) - 48) * 2);
    // For "JN58TD" this is 9 * 20 - 180 + 5 * 2 = 10, plus 19.5 / 12 for T, giving 11.625.
    return whole + (code(n[4]) - kSubsquareCentre) / kSubsquaresPerDegreeLon;
}

float locator_distance_km(std::string_view from, std::string_view to) {
    if (to.empty() || is_short(from) || is_short(to))
        return 0;
    // Without this exit equal locators would come out about 0.2 km apart, because of the root
    // guard below.
    if (normalize_locator(from) == normalize_locator(to))
        return 0;
    const double lon_to = to_radians(locator_longitude(to));
    const double lat_to = to_radians(locator_latitude(to));
    const double lon_from = to_radians(locator_longitude(from));
    const double lat_from = to_radians(locator_latitude(from));
    const double d = lon_to - lon_from;
    const double x =
        std::cos(d) * std::cos(lat_from) * std::cos(lat_to) + std::sin(lat_to) * std::sin(lat_from);
    // The guard keeps the root positive when x reaches 1 by rounding.
    const double r = std::sqrt(x * (-x) + 1 + kRootGuard);
    // x is the cosine of the angle between the two points; this is its arc cosine written with
    // atan.
    const double angle = kPi / 2 - std::atan(x / r);
    return static_cast<float>(angle * kKmPerDegree * 180 / kPi);
}

int locator_bearing_degrees(std::string_view from, std::string_view to) {
    if (to.empty() || is_short(from) || is_short(to))
        return 0;
    if (normalize_locator(from) == normalize_locator(to))
        return 0;
    constexpr double kRadian = std::numbers::pi / 180;
    const double lat_from = locator_latitude(from) * kRadian;
    const double lat_to = locator_latitude(to) * kRadian;
    const double d = (locator_longitude(to) - locator_longitude(from)) * kRadian;
    const double y = std::sin(d) * std::cos(lat_to);
    const double x =
        std::cos(lat_from) * std::sin(lat_to) - std::sin(lat_from) * std::cos(lat_to) * std::cos(d);
    double degrees = std::atan2(y, x) / kRadian;
    // atan2 answers -180 to 180, so a westward -90 becomes 270.
    if (degrees < 0)
        degrees += 360;
    const int whole = static_cast<int>(round_half_even(degrees));
    // Rounding can reach 360, as 359.7 does, and that is north again.
    return whole == 360 ? 0 : whole;
}

}  // namespace quorvane::dx
