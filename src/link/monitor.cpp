#include "link/monitor.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/text.h"
#include "common/version.h"
#include "link/hex_dump.h"
#include "link/kiss_source.h"
#include "link/login_line.h"
#include "link/port_text.h"
#include "link/receiver.h"
#include "link/send_error_trace.h"
#include "link/tcp_endpoint.h"
#include "link/waits.h"

namespace quorvane::link {
namespace {

constexpr std::string_view kSpotDistanceNotice =
    "Please notice that although Quorvane sends spots for all stations received above 400 km, a "
    "larger minimum distance could be required at the server in some circumstances.";

// A step of opening the link, with the names its failure is reported under.
struct LinkStep {
    std::string_view trace_suffix;
    std::string_view title;
};
constexpr LinkStep kRemotePortStep{" (Remote port)", "Remote port"};
constexpr LinkStep kConnectStep{" (Connect)", "Connect"};
constexpr LinkStep kLocalPortStep{" (Local port)", "Local port"};
constexpr LinkStep kListenStep{" (Listen)", "Listen"};
// The title of a refused KISS TNC field.
constexpr std::string_view kKissTitle = "KISS TNC";

// Where the packets come from: an APRS server, a device logged into ours, or a KISS TNC.
enum class LinkMode { kClient, kServer, kKiss };

std::string error_text(const SocketError& error, std::string_view between) {
    return std::to_string(error.number) + std::string(between) + error.description;
}

// The failures after which the link is tried again in a minute: the peer is not there yet, or
// went away (a server restarting, Dire Wolf restarting, a USB TNC unplugged; the serial numbers
// come only from a TNC's device). A TNC program that resets its connection has gone away too;
// an APRS server's reset needs the user, as any other failure.
bool is_retried(const SocketError& error, LinkMode mode) {
    static constexpr std::array kRetried{
        winsock::kTimedOut,     winsock::kRefused,       serial::kDeviceNotFound,
        serial::kDeviceRemoved, serial::kDeviceIoFailed,
    };
    if (mode == LinkMode::kKiss && error.number == winsock::kConnectionReset)
        return true;
    return std::find(kRetried.begin(), kRetried.end(), error.number) != kRetried.end();
}

std::string greeting() {
    return "# Quorvane " + std::string(kAppVersion);
}

}  // namespace

struct Monitor::Impl {
    Monitor& owner;
    const Options& options;
    log::Trace& trace;
    log::Pane& raw_pane;
    log::Pane& spots_pane;
    Prompt& prompt;
    aprs::MessageProcessor& processor;
    LinkTiming timing;
    KissEndpointFactory kiss_endpoints;
    std::unique_ptr<SocketEndpoint> link;
    Receiver receiver;
    Waits waits;
    std::unique_ptr<LinkTimer> timer1;          // server mode: the greeting again as keep-alive
    std::unique_ptr<LinkTimer> login_deadline;  // server mode: a device must log in by then
    std::unique_ptr<KissSource> kiss;  // the KISS TNC's link, made at each start in KISS mode
    LinkState state = LinkState::kStopped;
    LinkMode mode = LinkMode::kClient;

    Impl(Monitor& m, const Options& o, log::Trace& t, log::Pane& raw, log::Pane& spots, Prompt& p,
         aprs::MessageProcessor& mp, LinkTiming lt, LinkTimerFactory& timers,
         std::unique_ptr<SocketEndpoint> endpoint, KissEndpointFactory ke)
        : owner(m),
          options(o),
          trace(t),
          raw_pane(raw),
          spots_pane(spots),
          prompt(p),
          processor(mp),
          timing(lt),
          kiss_endpoints(ke ? std::move(ke) : KissEndpointFactory(make_kiss_endpoint)),
          link(endpoint ? std::move(endpoint) : std::make_unique<TcpEndpoint>()),
          receiver(*link, trace, raw_pane, timing, timers,
                   [this](std::string_view line, const std::string& device_login) {
                       process_line(line, device_login);
                   }),
          waits(timers),
          timer1(timers.make([this] { keep_alive(); })),
          login_deadline(timers.make([this] { drop_unverified_device(); })) {
        link->set_events({
            .connect = [this] { on_connect(); },
            .close = [this] { server_mode() ? on_device_close() : on_server_close(); },
            .data_arrival = [this](int bytes_total) { receiver.data_arrival(bytes_total); },
            .error = [this](const SocketError& error) { on_error(error); },
        });
        link->set_connection_requests([this](int id) { on_connection_request(id); });
    }

    bool server_mode() const { return mode == LinkMode::kServer; }
    // The link of the mode monitoring runs in.
    ByteStream& active_link() { return mode == LinkMode::kKiss && kiss ? kiss->endpoint() : *link; }

    // Each line is judged with the login of the device it came from.
    void process_line(std::string_view line, const std::string& device_login) {
        processor.set_device_callsign(device_login);
        processor.process_message(line);
    }

    void toggle() {
        if (state == LinkState::kStopped) {
            start();
        } else {
            stop();
        }
    }

    void enter(LinkState next) {
        if (state == next)
            return;
        state = next;
        emit owner.state_changed(state);
    }

    // --- start and stop -------------------------------------------------------------------

    void start() {
        if (const std::string_view refusal = own_station_refusal(options); !refusal.empty()) {
            prompt.inform(refusal);
            return;
        }
        mode = options.kiss     ? LinkMode::kKiss
               : options.server ? LinkMode::kServer
                                : LinkMode::kClient;
        std::optional<KissTarget> kiss_target;
        if (mode == LinkMode::kKiss && !(kiss_target = kiss_target_or_refusal()))
            return;
        // A frequency in no amateur band is most likely a slip: the user decides.
        if (!own_frequency_accepted(options, trace, prompt))
            return;
        trace.write_trace("Start monitoring. Callsign=" + options.callsign +
                          " Locator=" + options.locator + " QRG=" + options.qrg);
        if (kiss_target) {
            start_kiss(*kiss_target);
            return;
        }
        if (server_mode()) {
            raw_pane.append_line("Starting server. Waiting for connections.");
        } else {
            raw_pane.append_line("Connecting to server");
            trace.write_trace("Connecting to server " + options.ip_address + " port " +
                              options.port);
        }
        spots_pane.append_line(kSpotDistanceNotice);
        if (!(server_mode() ? open_server() : open_client()))
            return;
        enter(server_mode() ? LinkState::kListening : LinkState::kConnecting);
        trace.write_trace("Monitoring started");
    }

    // The KISS TNC the fields name; nothing after refusing a field that does not read, before
    // anything is said to be connecting.
    std::optional<KissTarget> kiss_target_or_refusal() {
        KissTargetReading reading = kiss_target_from(options);
        if (!reading.target) {
            trace.write_trace("** " + reading.problem + " **");
            prompt.error(reading.problem, kKissTitle);
        }
        return std::move(reading.target);
    }

    void start_kiss(const KissTarget& target) {
        const std::string connecting =
            std::string(options.kiss_serial ? "Opening" : "Connecting to") + " the KISS TNC " +
            kiss_target_text(options);
        raw_pane.append_line(connecting);
        trace.write_trace(connecting);
        spots_pane.append_line(kSpotDistanceNotice);
        if (!open_kiss(target))
            return;
        enter(LinkState::kConnecting);
        trace.write_trace("Monitoring started");
    }

    bool open_kiss(const KissTarget& target) {
        kiss =
            std::make_unique<KissSource>(kiss_endpoints(target), trace, raw_pane,
                                         [this](std::string_view line) { process_line(line, {}); });
        kiss->endpoint().set_events({
            .connect = [this] { on_kiss_connect(); },
            .close = [this] { on_kiss_close(); },
            .data_arrival = [this](int bytes_total) { kiss->data_arrival(bytes_total); },
            .error = [this](const SocketError& error) { on_error(error); },
        });
        if (const auto error = kiss->endpoint().connect())
            return report_failed_step(kConnectStep, *error);
        return true;
    }

    bool open_client() {
        link->set_remote_host(options.ip_address);
        const PortConversion port = port_from_text(options.port);
        if (port.error)
            return report_failed_step(kRemotePortStep, *port.error);
        link->set_remote_port(port.port);
        if (const auto error = link->connect())
            return report_failed_step(kConnectStep, *error);
        return true;
    }

    bool open_server() {
        const PortConversion port = port_from_text(options.port);
        if (port.error)
            return report_failed_step(kLocalPortStep, *port.error);
        if (const auto error = link->set_local_port(port.port))
            return report_failed_step(kLocalPortStep, *error);
        if (const auto error = link->set_local_address(options.listen_address))
            return report_failed_step(kListenStep, *error);
        if (const auto error = link->listen())
            return report_failed_step(kListenStep, *error);
        return true;
    }

    bool report_failed_step(const LinkStep& step, const SocketError& error) {
        const std::string text = "Error " + error_text(error, " - ");
        trace.write_trace(text + std::string(step.trace_suffix));
        prompt.error(text, step.title);
        return false;
    }

    void stop() {
        trace.write_trace("Stop monitoring");
        const bool tnc = mode == LinkMode::kKiss;
        raw_pane.append_line(server_mode() ? "Stoping server."
                             : tnc         ? "Disconnecting from the KISS TNC."
                                           : "Disconnecting from server.");
        close_link();
        // Closing takes effect at once, so the closed state needs no waiting for.
        if (active_link().state() == ByteStream::kClosed)
            raw_pane.append_line(tnc ? "Disconnected from the KISS TNC."
                                     : "Disconnected from server.");
        timer1->stop();
        enter(LinkState::kStopped);
    }

    // Closes the link and calls off everything a wait would have done next. Lines already
    // received keep the login they arrived under.
    void close_link() {
        active_link().close();
        waits.cancel_all();
        receiver.cancel_waits();
        login_deadline->stop();
    }

    // --- both modes -----------------------------------------------------------------------

    void on_error(const SocketError& error) {
        trace.write_trace("** Winsock error " + error_text(error, " - ") + " **");
        raw_pane.append_line("** Communications error " + error_text(error, ": "));
        // A device that resets its connection has gone, as one that closes it: one device
        // crashing must not end the server for the next.
        if (state == LinkState::kDeviceConnected && error.number == winsock::kConnectionReset) {
            raw_pane.append_line("Disconnected. Waiting for reconnection.");
            listen_after_device();
            return;
        }
        if (is_retried(error, mode)) {
            raw_pane.append_line("** Retrying connection in 1 minute");
            active_link().close();
            retry_after(timing.retry_ms);
            return;
        }
        prompt.inform("Winsock Error " + error_text(error, " - "));
        // The user may have stopped monitoring while the message was open.
        if (state == LinkState::kStopped)
            return;
        stop();
        emit owner.gave_up();
    }

    // After a wait: the client connects again; the server listens again on its port.
    void retry_after(int ms) {
        enter(LinkState::kWaitingToRetry);
        waits.after(ms, [this] { server_mode() ? listen_again() : connect_again(); });
    }

    // --- client mode ----------------------------------------------------------------------

    // The client's server or the KISS TNC.
    void connect_again() {
        // A failure leaves the link closed until the next start.
        if (!active_link().connect())
            enter(LinkState::kConnecting);
    }

    void on_connect() {
        trace.write_trace("** Winsock Connect event **");
        raw_pane.append_line("Connected to server.");
        enter(LinkState::kConnected);
        receiver.begin_connection(false);
        if (trim_blanks(options.conn_string).empty())
            return;
        waits.after(timing.login_line_ms, [this] { send_login_line(); });
    }

    void send_login_line() {
        const std::string line = options.conn_string + "\r\n";
        const std::string shown = mask_passcode(line);
        const std::string sending = "Sending connection string to server: " + shown;
        raw_pane.append_line(sending);
        trace.write_trace(sending);
        const std::string dump = "  [" + hex_dump(shown) + "]";
        raw_pane.append_line(dump);
        trace.write_trace(dump);
        if (const auto error = link->send_data(line))
            trace_send_error(trace, *error);
    }

    void on_server_close() {
        trace.write_trace("** Winsock Close event. Retry connection to server in 1 minute **");
        raw_pane.append_line("Disconnected from server. Retry connection in 1 minute.");
        link->close();
        retry_after(timing.retry_ms);
    }

    // --- KISS TNC -------------------------------------------------------------------------

    void on_kiss_connect() {
        trace.write_trace("** KISS TNC Connect event **");
        raw_pane.append_line("Connected to the KISS TNC.");
        enter(LinkState::kConnected);
        kiss->begin_connection();
    }

    void on_kiss_close() {
        trace.write_trace("** KISS TNC Close event. Retry connection to the TNC in 1 minute **");
        raw_pane.append_line("The KISS TNC closed the connection. Retry connection in 1 minute.");
        kiss->endpoint().close();
        retry_after(timing.retry_ms);
    }

    // --- server mode ----------------------------------------------------------------------

    void on_connection_request(int request_id) {
        const std::string address = link->remote_host_ip();
        trace.write_trace("** Winsock ConnectionRequest event from " + address + " **");
        raw_pane.append_line("Connection request received from " + address);
        // Closing the listener keeps every other peer out while this device is connected.
        if (link->state() != SocketEndpoint::kClosed)
            link->close();
        if (const auto error = link->accept(request_id)) {
            trace.write_trace("** Accept error " + error_text(error.value(), " - ") + " **");
            retry_after(timing.relisten_ms);
            return;
        }
        enter(LinkState::kDeviceConnected);
        receiver.begin_connection(true);
        login_deadline->start(timing.login_deadline_ms);
        waits.after(timing.greeting_ms, [this] {
            send_greeting();
            if (!timer1->active())
                timer1->start(timing.keepalive_ms);
        });
    }

    void send_greeting() {
        trace.write_trace("   Sending " + greeting());
        if (const auto error = link->send_data(greeting() + "\r\n"))
            trace_send_error(trace, *error);
    }

    // Timer1's tick: the greeting while a device is connected, and the next tick in a while.
    void keep_alive() {
        if (link->state() == SocketEndpoint::kConnected)
            send_greeting();
        timer1->start(timing.keepalive_ms);
    }

    void on_device_close() {
        trace.write_trace("** Winsock Close event. **");
        raw_pane.append_line("Disconnected. Waiting for reconnection.");
        listen_after_device();
    }

    void drop_unverified_device() {
        if (link->state() != SocketEndpoint::kConnected || receiver.device_verified())
            return;
        trace.write_trace("** Device did not log in with the right passcode within " +
                          std::to_string(timing.login_deadline_ms / 1000) + " s. Disconnected. **");
        raw_pane.append_line("Device not verified. Disconnected. Waiting for reconnection.");
        listen_after_device();
    }

    void listen_after_device() {
        close_link();
        retry_after(timing.relisten_ms);
    }

    // A server that cannot listen hears nothing more: that is an error the user must see.
    void listen_again() {
        if (const auto error = link->listen()) {
            on_error(*error);
            return;
        }
        enter(LinkState::kListening);
    }
};

Monitor::Monitor(const Options& options, log::Trace& trace, log::Pane& raw_pane,
                 log::Pane& spots_pane, Prompt& prompt, aprs::MessageProcessor& processor,
                 LinkTiming timing, LinkTimerFactory& timers,
                 std::unique_ptr<SocketEndpoint> endpoint, KissEndpointFactory kiss_endpoints)
    : impl_(std::make_unique<Impl>(*this, options, trace, raw_pane, spots_pane, prompt, processor,
                                   timing, timers, std::move(endpoint),
                                   std::move(kiss_endpoints))) {}

Monitor::~Monitor() = default;

void Monitor::toggle_monitoring() {
    impl_->toggle();
}

LinkState Monitor::state() const {
    return impl_->state;
}

std::uint16_t Monitor::listening_port() const {
    return impl_->link->listening_port();
}

bool Monitor::device_verified() const {
    return impl_->receiver.device_verified();
}

const std::string& Monitor::device_login() const {
    return impl_->receiver.device_login();
}

}  // namespace quorvane::link
