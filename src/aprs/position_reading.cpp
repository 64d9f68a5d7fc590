/*
 * Last step of decoding a position: a reading becomes a locator or the unknown mark, and a refusal
 * becomes its wording. Neither function keeps state, and both take a refused reading or reason as
 * ordinary input.
 */
#include "aprs/position_reading.h"

#include "common/unknown.h"
#include "dx/locator_conversion.h"

namespace quorvane::aprs {

std::string locator_of(const PositionReading& reading) {
    // decode_position and decode_mic_e hand over readings whose latitude may still be exactly 90,
    // so the pole is refused here too: "9000.00N/07201.75W" ends as "?". A reading already refused
    // passes through unchanged.
    const PositionReading placed = off_the_pole(reading);
    return placed.has_position() ? dx::position_to_locator(placed.latitude, placed.longitude)
                                 : std::string(kUnknown);
}

std::string_view refusal_name(PositionRefusal why) {
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // without a name.
    switch (why) {
        case PositionRefusal::kNone:
            return "none";
        case PositionRefusal::kFieldEmpty:
            return "field empty";
        case PositionRefusal::kLayoutUnknown:
            return "layout unknown";
        case PositionRefusal::kCompressedTooShort:
            return "compressed too short";
        case PositionRefusal::kCompressedNotBase91:
            return "compressed not base-91";
        case PositionRefusal::kLayoutBroken:
            return "layout broken";
        case PositionRefusal::kAmbiguous:
            return "ambiguous";
        case PositionRefusal::kHemisphereUnknown:
            return "hemisphere unknown";
        case PositionRefusal::kMinutesOutOfRange:
            return "minutes out of range";
        case PositionRefusal::kHundredthsOutOfRange:
            return "hundredths out of range";
        case PositionRefusal::kOffTheGlobe:
            return "off the globe";
        case PositionRefusal::kNorthPole:
            return "north pole";
        case PositionRefusal::kNoFix:
            return "no fix (0 N 0 E)";
        case PositionRefusal::kDestinationNotSix:
            return "destination not six characters";
        case PositionRefusal::kDestinationNotDigits:
            return "destination not digits";
        case PositionRefusal::kInfoTooShort:
            return "info too short";
        case PositionRefusal::kDtiWithoutPosition:
            return "DTI without position";
        case PositionRefusal::kDtiUnsupported:
            return "DTI unsupported";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer.
    return "unknown";
}

}  // namespace quorvane::aprs
