// The position a packet carries, chosen by its data type indicator.
#pragma once

#include <string>
#include <string_view>

#include "aprs/position_reading.h"

namespace quorvane::aprs {

struct PacketPosition {
    std::string locator{"?"};   // the decoded locator, or "?"
    bool dti_supported = true;  // false: "DTI not supported yet"
    PositionReading reading = refused(PositionRefusal::kDtiWithoutPosition);  // or why none
};

// Decodes the sender's position from the payload (destination for Mic-E) by the payload's DTI.
PacketPosition decode_packet_position(std::string_view destination, std::string_view payload);

}  // namespace quorvane::aprs
