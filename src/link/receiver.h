// The receive side of the APRS link: the DataArrival handler, the receive buffer rx_buffer with
// its quiet timer TimerWinsock, line framing, and the answer to a device's login line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QTimer>

#include "link/link_timing.h"
#include "link/tcp_endpoint.h"
#include "link/waits.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::link {

class Receiver {
  public:
    // Above this much buffered text, complete lines are handed on without waiting for quiet.
    static constexpr std::size_t kMaxBuffered = 64 * 1024;
    // An unterminated line longer than this is dropped.
    static constexpr std::size_t kMaxLineLength = 16 * 1024;

    // Gets each line, without its line end, in the order received.
    using LineHandler = std::function<void(std::string_view line)>;
    struct Login {
        std::string callsign;
        bool verified = false;
    };
    // Told of each login line that carries a callsign, when it arrives.
    using LoginObserver = std::function<void(const Login&)>;

    Receiver(TcpEndpoint& link, log::Trace& trace, log::Pane& raw_pane, const LinkTiming& timing,
             LineHandler handler);
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The DataArrival handler of the link.
    void data_arrival(int bytes_total);

    // A new connection: the old one's unterminated tail is handed on, and the new peer starts
    // unverified. In server mode only a verified device's lines are handed on.
    void begin_connection(bool server_mode);
    // Calls off login answers still waiting (the link was stopped).
    void cancel_waits() { replies_.cancel_all(); }

    void set_login_observer(LoginObserver observer) { login_observer_ = std::move(observer); }
    bool device_verified() const { return verified_; }
    // The text received and not yet handed on.
    std::string rx_buffer() const { return accepted_ + tail_; }

  private:
    void take_chunk(std::string_view chunk);
    void take_line(std::string_view line, std::string_view with_end);
    void answer_login(std::string_view line);
    void send_login_response(const std::string& response);
    void drop_overlong_tail();
    void timer_winsock_tick();
    void tail_quiet();
    void dispatch_accepted();
    bool trusted() const { return !server_mode_ || verified_; }

    TcpEndpoint& link_;
    log::Trace& trace_;
    log::Pane& raw_pane_;
    const LinkTiming& timing_;
    LineHandler handler_;
    LoginObserver login_observer_;
    std::string accepted_;                // complete lines waiting for the tick, line ends included
    std::string tail_;                    // the line still missing its end
    bool skipping_rest_of_line_ = false;  // after an overlong line was dropped
    bool server_mode_ = false;
    bool verified_ = false;
    QTimer timer_winsock_;
    QTimer tail_timer_;
    Waits replies_;
};

}  // namespace quorvane::link
