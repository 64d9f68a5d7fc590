// A decoded latitude and longitude, or the named reason why a packet gave none.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::aprs {

// Why a position field or a Mic-E destination and info gave no position.
enum class PositionRefusal {
    kNone,
    kFieldEmpty,
    kLayoutUnknown,         // first character neither a symbol table id nor a digit
    kCompressedTooShort,    // fewer than the nine characters of table id, latitude, longitude
    kCompressedNotBase91,   // a latitude or longitude character outside "!".."{"
    kLayoutBroken,          // not DDMM.hhX?DDDMM.hhX with digits and "." in their places
    kAmbiguous,             // spaces in place of the rightmost digits
    kHemisphereUnknown,     // not N/S (or E/W) in either case
    kMinutesOutOfRange,     // minutes of 60 or more
    kHundredthsOutOfRange,  // Mic-E hundredths above 99
    kOffTheGlobe,           // latitude beyond 90 or longitude beyond 180 degrees
    kNorthPole,             // exactly 90 N: the locator fields stop short of it
    kNoFix,                 // exactly 0 N 0 E: what a tracker sends before its GPS has a fix
    kDestinationNotSix,     // Mic-E destination of another length (an SSID, say)
    kDestinationNotDigits,  // Mic-E latitude digit missing: ambiguity or a foreign character
    kInfoTooShort,          // fewer than three Mic-E longitude characters
    kDtiWithoutPosition,    // a packet kind that carries no position of the sender here
    kDtiUnsupported,        // an empty payload or a data type indicator not read at all
};

// What a decoder read: degrees, north and east positive, valid only when refusal is none.
struct PositionReading {
    double latitude = 0.0;
    double longitude = 0.0;
    PositionRefusal refusal = PositionRefusal::kNone;

    bool has_position() const { return refusal == PositionRefusal::kNone; }
};

inline PositionReading refused(PositionRefusal why) {
    return {0.0, 0.0, why};
}

// The reading, or the pole refused: latitude +90 would give the field letter "S", which is no
// locator (longitude +180 wraps to "A" and stays). The readers of the formats leave it to the
// step that turns any reading into a locator.
inline PositionReading off_the_pole(const PositionReading& reading) {
    if (reading.has_position() && reading.latitude >= 90.0)
        return refused(PositionRefusal::kNorthPole);
    return reading;
}

// The locator of a reading, or "?" when it has none (the pole included).
std::string locator_of(const PositionReading& reading);

// A short stable name for traces and test reports, such as "ambiguous".
std::string_view refusal_name(PositionRefusal why);

}  // namespace quorvane::aprs
