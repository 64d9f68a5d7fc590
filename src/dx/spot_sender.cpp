#include "dx/spot_sender.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "common/text.h"
#include "common/version.h"

namespace quorvane::dx {
namespace {

constexpr double kMilesPerKm = 0.621;
constexpr int kQrgSignificantDigits = 15;
constexpr std::int64_t kWaitingAfterMinutes = 15;
constexpr std::string_view kSpotsPrefix = "Spots";

// The six fields of a spot in their order, each after its own lead text: the datagram and
// the trace line name the same fields.
std::string spot_fields(const Options& options, std::string_view qrg, std::string_view callsign,
                        std::string_view locator, const std::array<std::string_view, 6>& leads) {
    const std::array<std::string_view, 6> values{options.callsign, options.locator, qrg,
                                                 callsign,         locator,         kAppVersion};
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += leads[i];
        text += values[i];
    }
    return text;
}

// The datagram the spot collector reads: fields in a fixed order, "|" between them.
std::string spot_datagram(const Options& options, std::string_view qrg, std::string_view callsign,
                          std::string_view locator) {
    return spot_fields(options, qrg, callsign, locator, {"APRS|", "|", "|", "|", "|", "|"});
}

std::string sending_trace_line(std::int32_t count, const Options& options, std::string_view qrg,
                               std::string_view callsign, std::string_view locator) {
    return "    Sending spot " + std::to_string(count) + " to KESTORY: " +
           spot_fields(options, qrg, callsign, locator,
                       {"OMID=", ",OMLOC=", ",QRG=", ",TXID=", ",TXLOC=", ",VER="});
}

}  // namespace

std::string qrg_text(std::string_view qrg_field) {
    // The same number the frequency field accepted, exponent included: "1.448E2" is 144800.
    double khz = read_leading_number_with_exponent(qrg_field) * 1000.0;
    if (khz == 0.0) {
        khz = 0.0;  // "-0" reads as 0, not "-0"
    }
    // The general format of 15 significant digits drops trailing zeros and a bare decimal
    // point; the datagram always carries "." whatever the user's locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, khz,
                                      std::chars_format::general, kQrgSignificantDigits);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

std::int64_t miles_of(std::int16_t km) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(km) * kMilesPerKm));
}

std::string reception_pane_line(const LocalDateTime& now, std::string_view callsign,
                                std::string_view locator, std::int16_t km,
                                std::string_view own_locator) {
    std::string line = pane_time_text(now);
    line += " - ";
    line += callsign;
    line += " in ";
    line += locator;
    line += ". ";
    line += std::to_string(km);
    line += " km. (";
    line += std::to_string(miles_of(km));
    line += " miles) away from ";
    line += own_locator;
    return line;
}

SpotSender::SpotSender(const Options& options, const Clock& clock, log::Trace& trace,
                       log::Pane& spots_pane, DatagramSink* sink)
    : options_(options),
      clock_(clock),
      trace_(trace),
      spots_pane_(spots_pane),
      spots_since_(clock.now()) {
    set_sink(sink);
}

void SpotSender::set_sink(DatagramSink* sink) {
    sink_ = sink;
    sink_errors_.reset();
    if (sink_ != nullptr) {
        // A failure found after send returned (a host name that does not resolve) is traced
        // the same way as an immediate one.
        sink_errors_ =
            sink_->observe_late_errors([this](const SocketError& error) { trace_error(error); });
    }
}

void SpotSender::send_spot(std::string_view callsign, std::string_view locator, std::int16_t km) {
    ++spot_count_;
    set_caption(std::to_string(spot_count_) + " spots sent since " +
                general_time_text(spots_since_));
    const std::string qrg = qrg_text(options_.qrg);
    if (trace_.wanted()) {
        trace_.write_trace(sending_trace_line(spot_count_, options_, qrg, callsign, locator));
    }
    if (sink_ != nullptr) {
        send_datagram(spot_datagram(options_, qrg, callsign, locator));
    }
    // Counted and shown even when the send failed: the error trace line is the only sign.
    spots_pane_.append_line(
        reception_pane_line(clock_.now(), callsign, locator, km, options_.locator));
}

void SpotSender::send_datagram(const std::string& datagram) {
    // A failed close is still followed by the send.
    if (const auto error = sink_->close()) {
        trace_error(*error);
    }
    if (const auto error = sink_->send(datagram)) {
        trace_error(*error);
    }
}

void SpotSender::trace_error(const SocketError& error) {
    trace_.write_trace("    ** SendSpot Error " + std::to_string(error.number) + " - " +
                       error.description);
}

void SpotSender::start_counting() {
    spot_count_ = 0;
    spots_since_ = clock_.now();
}

void SpotSender::reset() {
    spot_count_ = 0;
    spots_since_ = clock_.now();
    set_caption("");
}

void SpotSender::show_waiting_if_due() {
    if (!caption_.starts_with(kSpotsPrefix)) {
        return;
    }
    if (minutes_crossed(spots_since_, clock_.now()) <= kWaitingAfterMinutes) {
        return;
    }
    set_caption(std::string(kWaitingCaption));
}

void SpotSender::set_caption(std::string caption) {
    caption_ = std::move(caption);
    captions_.notify(caption_);
}

}  // namespace quorvane::dx
