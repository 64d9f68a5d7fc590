#include "aprs/packet_position.h"

#include <cstddef>

#include "aprs/mic_e_decoder.h"
#include "aprs/position_decoder.h"

namespace quorvane::aprs {
namespace {

constexpr std::size_t kFieldLength = 18;
constexpr std::size_t kMicEInfoLength = 3;
constexpr std::size_t kAfterDti = 1;
constexpr std::size_t kAfterTimestamp = 8;  // DTI and the 7-character timestamp ("092345z")

// Characters from a 0-based start, fewer when the payload ends first.
std::string_view piece(std::string_view payload, std::size_t start, std::size_t length) {
    return start < payload.size() ? payload.substr(start, length) : std::string_view();
}

PositionReading read_by_dti(char dti, std::string_view destination, std::string_view payload) {
    switch (dti) {
        case '!':  // position without timestamp, "!4903.50N/07201.75W-"
        case '=':  // the same, station with messaging
            return read_position_field(piece(payload, kAfterDti, kFieldLength));
        case '/':  // position with timestamp, "@092345z4903.50N/07201.75W-"
        case '@':
            return read_position_field(piece(payload, kAfterTimestamp, kFieldLength));
        case '\'':  // Mic-E, old and current
        case '`':
            return read_mic_e_position(destination, piece(payload, kAfterDti, kMicEInfoLength));
        case ';':  // object
        case '>':  // status
        case '<':  // capabilities
        case 'T':  // telemetry
        case ':':  // message
        case '?':  // query
        case '_':  // weather without position
        case 'U':
            return refused(PositionRefusal::kDtiWithoutPosition);
        default:
            return refused(PositionRefusal::kDtiUnsupported);
    }
}

}  // namespace

PacketPosition decode_packet_position(std::string_view destination, std::string_view payload) {
    PacketPosition result;
    // Every format's reading passes here, so the pole is refused for each of them alike.
    result.reading = payload.empty() ? refused(PositionRefusal::kDtiUnsupported)
                                     : off_the_pole(read_by_dti(payload[0], destination, payload));
    result.dti_supported = result.reading.refusal != PositionRefusal::kDtiUnsupported;
    // A tracker without a GPS fix sends 0 N 0 E: learning it would spot the station thousands
    // of km away in the Gulf of Guinea.
    if (result.reading.has_position() && result.reading.latitude == 0.0 &&
        result.reading.longitude == 0.0) {
        result.reading = refused(PositionRefusal::kNoFix);
    }
    result.locator = locator_of(result.reading);
    return result;
}

}  // namespace quorvane::aprs
