// APRS protocol reference 1.0.1, chapter 8 (uncompressed lat/long, such as
// "4903.50N/07201.75W") and chapter 9 (compressed, such as "/5L!!<*e7>7P[").
#include "aprs/position_decoder.h"

#include <cstddef>

#include "common/text.h"

namespace quorvane::aprs {
namespace {

constexpr std::size_t kUncompressedLength = 18;
constexpr std::size_t kCompressedLength = 9;  // table id, four latitude and four longitude digits

// Primary "/", alternate "\", or an overlay "A"-"Z" / "a"-"j": what starts a compressed field.
bool is_symbol_table_id(char c) {
    return c == '/' || c == '\\' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'j');
}

bool is_base91(char c) {
    return c >= '!' && c <= '{';
}

// Four base-91 digits, most significant first.
double base91_value(std::string_view digits) {
    double value = 0.0;
    for (char c : digits)
        value = value * 91.0 + (c - '!');
    return value;
}

PositionReading read_compressed(std::string_view field) {
    if (field.size() < kCompressedLength)
        return refused(PositionRefusal::kCompressedTooShort);
    const std::string_view digits = field.substr(1, 8);
    for (char c : digits) {
        if (!is_base91(c))
            return refused(PositionRefusal::kCompressedNotBase91);
    }
    PositionReading r;
    r.latitude = 90.0 - base91_value(digits.substr(0, 4)) / 380926.0;
    r.longitude = -180.0 + base91_value(digits.substr(4, 4)) / 190463.0;
    // Base-91 digits up to "{" still reach just past the south pole and the date line.
    if (r.latitude < -90.0 || r.longitude > 180.0)
        return refused(PositionRefusal::kOffTheGlobe);
    return r;
}

// Digits at 1-4, 6-7, 10-14 and 16-17 (0-based below), "." at 5 and 15. Spaces in digit places
// are position ambiguity; anything else there breaks the layout.
PositionRefusal check_uncompressed_layout(std::string_view field) {
    static constexpr std::size_t kDigitPlaces[] = {0, 1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 15, 16};
    if (field.size() != kUncompressedLength)
        return PositionRefusal::kLayoutBroken;
    if (field[4] != '.' || field[14] != '.')
        return PositionRefusal::kLayoutBroken;
    bool blanked = false;
    for (std::size_t i : kDigitPlaces) {
        if (field[i] == ' ') {
            blanked = true;
        } else if (!is_ascii_digit(field[i])) {
            return PositionRefusal::kLayoutBroken;
        }
    }
    return blanked ? PositionRefusal::kAmbiguous : PositionRefusal::kNone;
}

// +1 for the positive hemisphere letter, -1 for the negative one, 0 for anything else.
int hemisphere_sign(char c, char positive, char negative) {
    const char upper = to_upper_ascii(c);
    if (upper == positive)
        return 1;
    if (upper == negative)
        return -1;
    return 0;
}

PositionReading read_uncompressed(std::string_view field) {
    if (const PositionRefusal broken = check_uncompressed_layout(field);
        broken != PositionRefusal::kNone) {
        return refused(broken);
    }
    const int north = hemisphere_sign(field[7], 'N', 'S');
    const int east = hemisphere_sign(field[17], 'E', 'W');
    if (north == 0 || east == 0)
        return refused(PositionRefusal::kHemisphereUnknown);

    const double latitude_minutes = read_leading_number(field.substr(2, 5));
    const double longitude_minutes = read_leading_number(field.substr(12, 5));
    if (latitude_minutes >= 60.0 || longitude_minutes >= 60.0) {
        return refused(PositionRefusal::kMinutesOutOfRange);
    }
    const double latitude = read_leading_number(field.substr(0, 2)) + latitude_minutes / 60.0;
    const double longitude = read_leading_number(field.substr(9, 3)) + longitude_minutes / 60.0;
    if (latitude > 90.0 || longitude > 180.0)
        return refused(PositionRefusal::kOffTheGlobe);
    return {north * latitude, east * longitude, PositionRefusal::kNone};
}

}  // namespace

PositionReading read_position_field(std::string_view field) {
    if (field.empty())
        return refused(PositionRefusal::kFieldEmpty);
    if (is_symbol_table_id(field[0]))
        return read_compressed(field);
    if (is_ascii_digit(field[0]))
        return read_uncompressed(field);
    return refused(PositionRefusal::kLayoutUnknown);
}

std::string decode_position(std::string_view field) {
    return locator_of(read_position_field(field));
}

}  // namespace quorvane::aprs
