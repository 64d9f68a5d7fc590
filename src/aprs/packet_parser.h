// The header of one APRS-IS line: sender, destination, repeater and data type indicator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::aprs {

// What the parser derives from one line. Views point into the line handed to parse_packet.
struct ParsedPacket {
    std::string sender{"?"};
    std::string destination{"?"};
    std::string repeater;         // "" (heard directly), a path element without "*", "INET" or "?"
    std::string_view dti;         // the payload's first character, or empty
    std::string_view payload;     // everything after the first ":"
    bool origin_unknown = false;  // no ">" in the header
    bool destination_unknown = false;      // no "," after the ">" in a header that has a path
    bool repeater_origin_unknown = false;  // a "*" with no "," before it
};

// What the parser needs to know about the link.
struct ParseContext {
    bool server_mode = false;
    std::string_view own_callsign;     // TBCallsign as typed
    std::string_view device_callsign;  // the verified device's login callsign, or empty
};

// The parsed header, or nothing when the line is not an APRS message.
std::optional<ParsedPacket> parse_packet(std::string_view line, const ParseContext& context);

}  // namespace quorvane::aprs
