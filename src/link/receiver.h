// The receive side of the APRS link: the DataArrival handler, the receive buffer rx_buffer with
// its quiet timer TimerWinsock, line framing, and the answer to a device's login line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/byte_stream.h"
#include "link/link_timers.h"
#include "link/link_timing.h"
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

    // Gets each line, without its line end, in the order received, with the callsign the device
    // had logged in with (verified, server mode) when the line arrived; empty when none.
    using LineHandler = std::function<void(std::string_view line, const std::string& login)>;

    Receiver(ByteStream& link, log::Trace& trace, log::Pane& raw_pane, const LinkTiming& timing,
             LinkTimerFactory& timers, LineHandler handler);
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The DataArrival handler of the link.
    void data_arrival(int bytes_total);

    // A new connection: the old one's lines are handed on with the old login, and the new peer
    // starts unverified. In server mode only a verified device's lines are handed on.
    void begin_connection(bool server_mode);
    // Calls off login answers still waiting (the link was stopped).
    void cancel_waits() { replies_.cancel_all(); }

    bool device_verified() const { return verified_; }
    // The callsign the device logged in with, once verified (server mode); else empty.
    const std::string& device_login() const { return login_; }
    // The text received and not yet handed on.
    std::string rx_buffer() const;
    // Its size, without making it.
    std::size_t rx_buffer_size() const { return accepted_bytes_ + tail_.size(); }

  private:
    // Complete lines received under one login.
    struct Batch {
        std::string login;
        std::string text;  // line ends included
    };

    void take_chunk(std::string_view chunk);
    void take_line(std::string_view line, std::string_view with_end);
    void accept(std::string_view with_end);
    void answer_login(std::string_view line);
    void send_login_response(const std::string& response);
    void drop_overlong_tail();
    void tail_quiet();
    void dispatch_accepted();
    void trace_dispatch() const;
    std::string accepted_text() const;
    bool trusted() const { return !server_mode_ || verified_; }

    ByteStream& link_;
    log::Trace& trace_;
    log::Pane& raw_pane_;
    const LinkTiming& timing_;
    LineHandler handler_;
    std::vector<Batch> accepted_;  // waiting for the tick
    std::size_t accepted_bytes_ = 0;
    std::string tail_;                    // the line still missing its end
    bool skipping_rest_of_line_ = false;  // after an overlong line was dropped
    bool server_mode_ = false;
    bool verified_ = false;
    std::string login_;  // the verified device's callsign (server mode); else empty
    std::unique_ptr<LinkTimer> timer_winsock_;
    std::unique_ptr<LinkTimer> tail_timer_;
    Waits replies_;
};

}  // namespace quorvane::link
