// Monitoring on and off: toggle_monitoring, the client link and the server emulation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "aprs/message_processor.h"
#include "common/options.h"
#include "common/prompt.h"
#include "link/link_timing.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::link {

// The start button's refusals, which a replay gives too.
inline constexpr std::string_view kInvalidCallsignText = "You must enter a valid callsign";
inline constexpr std::string_view kInvalidLocatorText =
    "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)";

// The refusal the start button gives for these options, or empty when it goes on.
std::string_view own_station_refusal(const Options& options);

// Owns the APRS link (Winsock1) and the receive buffer. The monitoring state is the start
// button's caption.
class Monitor {
  public:
    static constexpr std::string_view kStartCaption = "&Start monitoring";
    static constexpr std::string_view kStopCaption = "&Stop monitoring";

    Monitor(const Options& options, log::Trace& trace, log::Pane& raw_pane, log::Pane& spots_pane,
            Prompt& prompt, aprs::MessageProcessor& processor, LinkTiming timing = {});
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // The start/stop command of CStart.
    void toggle_monitoring();

    const std::string& caption() const;
    bool monitoring() const { return caption() != kStartCaption; }
    // The seven option fields are locked while monitoring.
    bool fields_enabled() const;
    // The port the server mode listens on (0 when not listening).
    std::uint16_t listening_port() const;

    // Told when the caption or the fields' lock changed.
    void set_state_observer(std::function<void()> observer);
    // Told when the link's error handler gave monitoring up (not on the user's stop).
    void set_gave_up_observer(std::function<void()> observer);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
