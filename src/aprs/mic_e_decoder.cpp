// APRS protocol reference 1.0.1, chapter 10. Example: destination "332UVT" with info "(#f"
// is 33 25.64 N, 112 07.74 W.
#include "aprs/mic_e_decoder.h"

#include <cstddef>

#include "common/text.h"

namespace quorvane::aprs {
namespace {

constexpr std::size_t kDestinationLength = 6;
constexpr std::size_t kInfoLength = 3;
constexpr int kInfoOffset = 28;

// Destination characters 4, 5 and 6 carry north, longitude offset 100 and west as "P".."Z".
bool flag_set(char c) {
    return c >= 'P' && c <= 'Z';
}

int info_value(char c) {
    return static_cast<unsigned char>(c) - kInfoOffset;
}

// Latitude text DDMM.hh from the six destination characters, or a reason it has none.
PositionRefusal read_latitude(std::string_view destination, double& latitude) {
    char text[] = "DDMM.hh";
    constexpr std::size_t kPlaces[] = {0, 1, 2, 3, 5, 6};
    for (std::size_t i = 0; i < kDestinationLength; ++i) {
        const char digit = mic_e_digit(destination[i]);
        if (digit == ' ')
            return PositionRefusal::kDestinationNotDigits;
        text[kPlaces[i]] = digit;
    }
    const std::string_view latitude_text(text, sizeof text - 1);
    const double minutes = read_leading_number(latitude_text.substr(2, 5));
    if (minutes >= 60.0)
        return PositionRefusal::kMinutesOutOfRange;
    latitude = read_leading_number(latitude_text.substr(0, 2)) + minutes / 60.0;
    if (latitude > 90.0)
        return PositionRefusal::kOffTheGlobe;
    if (!flag_set(destination[3]))
        latitude = -latitude;
    return PositionRefusal::kNone;
}

// Longitude from the info characters and the offset and west flags, or a reason it has none.
PositionRefusal read_longitude(std::string_view destination, std::string_view info,
                               double& longitude) {
    int degrees = info_value(info[0]) + (flag_set(destination[4]) ? 100 : 0);
    if (degrees >= 180 && degrees <= 189) {
        degrees -= 80;
    } else if (degrees >= 190 && degrees <= 199) {
        degrees -= 190;
    }
    int minutes = info_value(info[1]);
    if (minutes >= 60)
        minutes -= 60;
    const int hundredths = info_value(info[2]);
    if (minutes < 0 || minutes >= 60)
        return PositionRefusal::kMinutesOutOfRange;
    if (hundredths < 0 || hundredths > 99)
        return PositionRefusal::kHundredthsOutOfRange;
    // Degrees below zero (info bytes under 28) would land in the other hemisphere.
    if (degrees < 0 || degrees > 180)
        return PositionRefusal::kOffTheGlobe;
    longitude = degrees + (minutes + hundredths / 100.0) / 60.0;
    if (longitude > 180.0)
        return PositionRefusal::kOffTheGlobe;
    if (flag_set(destination[5]))
        longitude = -longitude;
    return PositionRefusal::kNone;
}

}  // namespace

char mic_e_digit(char c) {
    if (c >= '0' && c <= '9')
        return c;
    if (c >= 'A' && c <= 'J')
        return static_cast<char>('0' + (c - 'A'));
    if (c >= 'P' && c <= 'Y')
        return static_cast<char>('0' + (c - 'P'));
    return ' ';
}

PositionReading read_mic_e_position(std::string_view destination, std::string_view info) {
    if (destination.size() != kDestinationLength) {
        return refused(PositionRefusal::kDestinationNotSix);
    }
    PositionReading r;
    if (const PositionRefusal why = read_latitude(destination, r.latitude);
        why != PositionRefusal::kNone) {
        return refused(why);
    }
    if (info.size() < kInfoLength)
        return refused(PositionRefusal::kInfoTooShort);
    if (const PositionRefusal why = read_longitude(destination, info, r.longitude);
        why != PositionRefusal::kNone) {
        return refused(why);
    }
    return r;
}

std::string decode_mic_e(std::string_view destination, std::string_view info) {
    return locator_of(read_mic_e_position(destination, info));
}

}  // namespace quorvane::aprs
