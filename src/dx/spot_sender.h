// Counts and sends the spots of DX receptions, and keeps the spot counter caption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/observable.h"
#include "common/options.h"
#include "dx/datagram_sink.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::dx {

// The receive frequency in kHz as the datagram carries it: 144.800 -> "144800".
std::string qrg_text(std::string_view qrg_field);

// Miles as the panes show them: the integer part of km x 0.621.
std::int64_t miles_of(std::int16_t km);

// The line the DX and spots panes show for a reception:
// "15/Dec/2026 10:16:00 - CALL in JN03AA. 401 km. (249 miles) away from JM19HN".
std::string reception_pane_line(const LocalDateTime& now, std::string_view callsign,
                                std::string_view locator, std::int16_t km,
                                std::string_view own_locator);

// The spot sender: `send_spot`, `spot_count`, `spots_since` and the LNumSpots caption.
class SpotSender {
  public:
    static constexpr std::string_view kStartCaption =
        "Spots won't be sent immediately. Wait while the program checks consistency of data";
    static constexpr std::string_view kWaitingCaption =
        "Waiting for the first reception above 400 km";

    using Captions = Observable<const std::string& /*caption*/>;

    // `sink` may be null: then spots are counted, traced and shown but not sent. A sink must
    // outlive the sender (or be replaced through set_sink first): its later errors are traced.
    SpotSender(const Options& options, const Clock& clock, log::Trace& trace, log::Pane& spots_pane,
               DatagramSink* sink);
    SpotSender(const SpotSender&) = delete;
    SpotSender& operator=(const SpotSender&) = delete;

    void send_spot(std::string_view callsign, std::string_view locator, std::int16_t km);

    // Startup: spots_since := now, spot_count := 0 (the caption keeps its start text).
    void start_counting();
    // CBResetSpots: spot_count := 0, spots_since := now, caption := "".
    void reset();
    // Every received line: the waiting notice once more than 15 minute boundaries have passed
    // since spots_since and the caption still begins with "Spots".
    void show_waiting_if_due();

    std::int32_t spot_count() const { return spot_count_; }
    const LocalDateTime& spots_since() const { return spots_since_; }
    const std::string& caption() const { return caption_; }
    Subscription observe_caption(Captions::Observer observer) {
        return captions_.subscribe(std::move(observer));
    }
    void set_sink(DatagramSink* sink);

  private:
    void set_caption(std::string caption);
    void trace_error(const SocketError& error);
    void send_datagram(const std::string& datagram);

    const Options& options_;
    const Clock& clock_;
    log::Trace& trace_;
    log::Pane& spots_pane_;
    DatagramSink* sink_ = nullptr;
    Subscription sink_errors_;
    std::int32_t spot_count_ = 0;
    LocalDateTime spots_since_;
    std::string caption_{kStartCaption};
    Captions captions_;
};

}  // namespace quorvane::dx
