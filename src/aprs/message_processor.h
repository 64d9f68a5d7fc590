// process_message: every received line, from packet test to the DX tracker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "aprs/packet_parser.h"
#include "common/options.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "log/trace.h"
#include "settings/settings.h"

namespace quorvane::aprs {

// Parses each line, learns the sender's position and hands the station heard directly to the
// DX tracker. Keeps nothing between lines but the device's login callsign.
class MessageProcessor {
  public:
    MessageProcessor(const Options& options, log::Trace& trace, settings::Settings& settings,
                     dx::DxTracker& tracker, dx::SpotSender& spots);

    void process_message(std::string_view line);

    // The first steps of process_message alone: the waiting caption, the parse and its traces.
    // Nothing when the line is not an APRS message.
    std::optional<ParsedPacket> parse_and_trace(std::string_view line);

    // The callsign the connected device logged in with (server mode); empty when none.
    void set_device_callsign(std::string_view callsign) {
        if (device_callsign_ != callsign)
            device_callsign_.assign(callsign);
    }

    // Lines that passed the packet test so far (a replay's summary counts them).
    std::uint64_t packet_count() const { return packet_count_; }

  private:
    void trace_parse_verdicts(const ParsedPacket& packet);
    std::string learn_position(const ParsedPacket& packet);
    void resolve_heard_station(const ParsedPacket& packet, const std::string& packet_locator);

    const Options& options_;
    log::Trace& trace_;
    settings::Settings& settings_;
    dx::DxTracker& tracker_;
    dx::SpotSender& spots_;
    std::string device_callsign_;
    std::uint64_t packet_count_ = 0;
};

}  // namespace quorvane::aprs
