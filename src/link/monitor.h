// Monitoring on and off: toggle_monitoring, the client link, the server emulation and the KISS
// TNC.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "aprs/message_processor.h"
#include "common/options.h"
#include "common/prompt.h"
#include "link/kiss_target.h"
#include "link/link_state.h"
#include "link/link_timers.h"
#include "link/link_timing.h"
#include "link/own_station.h"
#include "link/socket_endpoint.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::link {

// Owns the APRS link (Winsock1) and the receive buffer, or the KISS TNC's link, and knows where
// the link stands. A KISS TNC's lines are parsed as a client's: the station keeps `server` off
// while `kiss` is on.
class Monitor : public QObject {
    Q_OBJECT

  public:
    // The link waits out `timing`'s delays on timers that `timers` makes. `endpoint` is the APRS
    // link's socket; none makes a TCP endpoint. `kiss_endpoints` makes the KISS TNC's link at
    // each start; none makes a TCP or serial endpoint.
    Monitor(const Options& options, log::Trace& trace, log::Pane& raw_pane, log::Pane& spots_pane,
            Prompt& prompt, aprs::MessageProcessor& processor, LinkTiming timing = {},
            LinkTimerFactory& timers = event_loop_timers(),
            std::unique_ptr<SocketEndpoint> endpoint = nullptr,
            KissEndpointFactory kiss_endpoints = nullptr);
    ~Monitor() override;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // The start/stop command of CStart.
    void toggle_monitoring();

    LinkState state() const;
    bool monitoring() const { return state() != LinkState::kStopped; }
    // The seven option fields are locked while monitoring.
    bool fields_enabled() const { return !monitoring(); }
    // The port the server mode listens on (0 when not listening).
    std::uint16_t listening_port() const;
    // Server mode: whether the connected device logged in with the right passcode, and the
    // callsign it logged in with then (empty before that).
    bool device_verified() const;
    const std::string& device_login() const;

  signals:
    void state_changed(quorvane::link::LinkState state);
    // The link's error handler gave monitoring up (not on the user's stop).
    void gave_up();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
