#include "aprs/packet_parser.h"

#include "common/callsign.h"
#include "common/text.h"
#include "common/unknown.h"

namespace quorvane::aprs {
namespace {

// Character positions are 16-bit: a header that ends beyond this does not fit.
constexpr std::size_t kMaxColonPosition = 32767;

constexpr std::string_view kInternet = "INET";

// The header is judged upper-cased; these compare against upper-case needles without copying it.
bool matches_at(std::string_view text, std::size_t at, std::string_view upper_needle) {
    if (at + upper_needle.size() > text.size())
        return false;
    for (std::size_t i = 0; i < upper_needle.size(); ++i) {
        if (to_upper_ascii(text[at + i]) != upper_needle[i])
            return false;
    }
    return true;
}

bool contains_upper(std::string_view text, std::string_view upper_needle) {
    if (upper_needle.size() > text.size())
        return false;
    const std::size_t last = text.size() - upper_needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
        if (to_upper_ascii(text[at]) == upper_needle.front() &&
            matches_at(text, at, upper_needle)) {
            return true;
        }
    }
    return false;
}

bool ends_with_upper(std::string_view text, std::string_view upper_needle) {
    return upper_needle.size() <= text.size() &&
           matches_at(text, text.size() - upper_needle.size(), upper_needle);
}

bool is_aprs_message(std::string_view line, std::size_t colon) {
    if (colon == std::string_view::npos || colon + 1 > kMaxColonPosition)
        return false;
    if (line.front() == '#')
        return false;
    return line.find('>') != std::string_view::npos;
}

void derive_sender_and_destination(std::string_view header, ParsedPacket& packet) {
    const std::size_t gt = header.find('>');
    if (gt == std::string_view::npos) {
        packet.origin_unknown = true;
        // Without a ">" the destination runs from the header's first character to a ",".
        const std::size_t comma = header.find(',');
        if (comma == std::string_view::npos) {
            packet.destination_unknown = true;
        } else {
            packet.destination = to_upper_ascii(header.substr(0, comma));
        }
        return;
    }
    packet.sender = to_upper_ascii(header.substr(0, gt));
    // A packet without a path ends its destination at the ":" (Mic-E needs it).
    std::size_t end = header.find(',', gt);
    if (end == std::string_view::npos)
        end = header.size() - 1;
    packet.destination = to_upper_ascii(header.substr(gt + 1, end - gt - 1));
}

// The last repeated path element, without its "*"; empty when nothing was repeated.
void apply_star_rule(std::string_view header, ParsedPacket& packet) {
    const std::size_t star = header.rfind('*');
    if (star == std::string_view::npos)
        return;
    const std::size_t comma = header.rfind(',', star);
    if (comma == std::string_view::npos) {
        packet.repeater = std::string(kUnknown);
        packet.repeater_origin_unknown = true;
        return;
    }
    packet.repeater = to_upper_ascii(header.substr(comma + 1, star - comma - 1));
}

bool same_base(std::string_view callsign, std::string_view reference) {
    if (reference.empty())
        return false;
    const std::string base = callsign_base(reference);
    return !base.empty() && callsign_base(callsign) == base;
}

// The user's own receiving device appends ",qAR," (it transmits) or ",qAO," (receive only) and
// its callsign, often with an SSID of its own. Its packets carry their RF path, so the "*" tells
// which station was heard.
bool ends_with_own_gateway(std::string_view header, const ParseContext& context) {
    const std::string own_tail = "QAR," + to_upper_ascii(context.own_callsign) + ":";
    if (ends_with_upper(header, own_tail))
        return true;

    const std::string_view body = header.substr(0, header.size() - 1);  // without the ":"
    const std::size_t last_comma = body.rfind(',');
    if (last_comma == std::string_view::npos || last_comma == 0)
        return false;
    const std::size_t construct_comma = body.rfind(',', last_comma - 1);
    if (construct_comma == std::string_view::npos)
        return false;
    const std::string_view construct =
        body.substr(construct_comma + 1, last_comma - construct_comma - 1);
    const bool own_construct = construct.size() == 3 &&
                               (matches_at(construct, 0, "QAR") || matches_at(construct, 0, "QAO"));
    if (!own_construct)
        return false;
    const std::string gateway = to_upper_ascii(body.substr(last_comma + 1));
    if (!is_valid_callsign(gateway))
        return false;
    return same_base(gateway, context.own_callsign) || same_base(gateway, context.device_callsign);
}

void derive_repeater(std::string_view header, const ParseContext& context, ParsedPacket& packet) {
    if (contains_upper(header, "TCPIP")) {
        packet.repeater = kInternet;
    } else if (!contains_upper(header, ",QA")) {
        apply_star_rule(header, packet);
    } else if (!context.server_mode) {
        packet.repeater = kInternet;
    } else if (ends_with_own_gateway(header, context)) {
        apply_star_rule(header, packet);
    }
    // Server mode, another gateway's q-construct: the sender counts as heard directly.
}

}  // namespace

std::optional<ParsedPacket> parse_packet(std::string_view line, const ParseContext& context) {
    const std::size_t colon = line.find(':');
    if (!is_aprs_message(line, colon))
        return std::nullopt;

    const std::string_view header = line.substr(0, colon + 1);
    ParsedPacket packet;
    packet.payload = line.substr(colon + 1);
    packet.dti = packet.payload.substr(0, 1);
    derive_sender_and_destination(header, packet);
    derive_repeater(header, context, packet);
    return packet;
}

}  // namespace quorvane::aprs
