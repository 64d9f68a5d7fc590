#include "aprs/message_processor.h"

#include <cstdint>

#include "aprs/packet_position.h"
#include "common/callsign.h"
#include "common/rounding.h"
#include "common/text.h"
#include "common/unknown.h"
#include "dx/locator.h"

namespace quorvane::aprs {
namespace {

constexpr std::string_view kNotAprs = "    > Not an APRS message";
constexpr std::string_view kNoOrigin = "    > Format unkown. Could not get message origin";
constexpr std::string_view kNoDestination =
    "    > Format unkown. Could not get message destination";
constexpr std::string_view kDtiNotSupported = "      > DTI not supported yet";

// Repeaters that name no station heard directly: an alias, an unreadable path, the internet.
bool names_no_heard_station(std::string_view repeater) {
    return repeater.starts_with("WIDE") || repeater == kUnknown || repeater == "INET";
}

std::string received_station_text(std::string_view station, std::string_view locator) {
    std::string text = "      > RcvdStation=";
    text += escape_control_bytes(station);
    text += " LocRcvdStation=";
    text += locator;
    return text;
}

}  // namespace

MessageProcessor::MessageProcessor(const Options& options, log::Trace& trace,
                                   settings::Settings& settings, dx::DxTracker& tracker,
                                   dx::SpotSender& spots)
    : options_(options), trace_(trace), settings_(settings), tracker_(tracker), spots_(spots) {}

void MessageProcessor::process_message(std::string_view line) {
    const std::optional<ParsedPacket> packet = parse_and_trace(line);
    if (!packet)
        return;
    ++packet_count_;
    const std::string packet_locator = learn_position(*packet);
    resolve_heard_station(*packet, packet_locator);
}

std::optional<ParsedPacket> MessageProcessor::parse_and_trace(std::string_view line) {
    spots_.show_waiting_if_due();
    const ParseContext context{options_.server, options_.callsign, device_callsign_};
    std::optional<ParsedPacket> packet = parse_packet(line, context);
    if (!packet) {
        trace_.write_trace(kNotAprs);
        return std::nullopt;
    }
    if (trace_.wanted())
        trace_parse_verdicts(*packet);
    return packet;
}

void MessageProcessor::trace_parse_verdicts(const ParsedPacket& packet) {
    if (packet.origin_unknown)
        trace_.write_trace(kNoOrigin);
    if (packet.destination_unknown)
        trace_.write_trace(kNoDestination);
    if (packet.repeater_origin_unknown)
        trace_.write_trace(kNoOrigin);
    std::string text = "    > From:";
    text += packet.sender;
    text += " Rpt=";
    text += packet.repeater;
    text += " DTI=";
    text += packet.dti;
    trace_.write_trace(escape_control_bytes(text));
}

// Decodes the sender's position and remembers it, so that later packets the sender relays or
// sends without a position can be placed. Returns the packet's locator or "?".
std::string MessageProcessor::learn_position(const ParsedPacket& packet) {
    PacketPosition position = decode_packet_position(packet.destination, packet.payload);
    if (!position.dti_supported)
        trace_.write_trace(kDtiNotSupported);
    // Only a well-formed callsign becomes a key in config.ini.
    if (position.locator != kUnknown && is_valid_callsign(packet.sender)) {
        settings_.store_station_locator(packet.sender, position.locator);
    }
    if (trace_.wanted())
        trace_.write_trace("      > Loc=" + position.locator);
    return std::move(position.locator);
}

// Ties the packet to the station heard over the air and hands it, measured, to the DX tracker.
void MessageProcessor::resolve_heard_station(const ParsedPacket& packet,
                                             const std::string& packet_locator) {
    if (names_no_heard_station(packet.repeater))
        return;

    const bool heard_sender = packet.repeater.empty();
    const std::string& station = heard_sender ? packet.sender : packet.repeater;
    // Anything else could smuggle field separators into the spot datagram.
    if (!is_valid_callsign(station)) {
        if (trace_.wanted())
            trace_.write_trace(received_station_text(station, kUnknown));
        return;
    }
    const std::string locator = (heard_sender && packet_locator != kUnknown)
                                    ? packet_locator
                                    : settings_.lookup_station_locator(station);
    // A stored value that is no locator (hand-edited, or left by a junk position) is none.
    if (!dx::is_valid_locator(locator)) {
        if (trace_.wanted())
            trace_.write_trace(received_station_text(station, kUnknown));
        return;
    }

    const float km = dx::locator_distance_km(options_.locator, locator);
    const std::optional<std::int16_t> distance = round_to_int16(static_cast<double>(km));
    if (!distance) {
        // A stored value that is no locator can give a distance no reception can have.
        if (trace_.wanted()) {
            trace_.write_trace(received_station_text(station, locator) + " Km out of range");
        }
        return;
    }
    if (trace_.wanted()) {
        trace_.write_trace(received_station_text(station, locator) +
                           " Km=" + std::to_string(*distance));
    }
    tracker_.track_dx(*distance, station, locator);
}

}  // namespace quorvane::aprs
