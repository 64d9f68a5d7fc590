// What the link's handlers need of a byte stream: it connects, raises its events, sends, hands
// over what came in and closes, with the state numbers the handlers are written against. A TCP
// connection, a serial device, or a fake a test or a fuzzer hands in.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/socket_error.h"

namespace quorvane::link {

class ByteStream {
  public:
    // State numbers: only 0 (closed) and 7 (connected) carry meaning for the handlers.
    static constexpr int kClosed = 0;
    static constexpr int kListening = 2;
    static constexpr int kResolvingHost = 4;
    static constexpr int kConnecting = 6;
    static constexpr int kConnected = 7;
    static constexpr int kPeerClosing = 8;
    static constexpr int kError = 9;

    // The events; each runs on the event loop, one at a time.
    struct Events {
        std::function<void()> connect = nullptr;  // the connection is made
        std::function<void()> close = nullptr;    // the peer has closed
        std::function<void(int bytes_total)> data_arrival = nullptr;
        // A pending or live connection failed, or listening can accept no more.
        std::function<void(const SocketError&)> error = nullptr;
    };

    virtual ~ByteStream() = default;

    virtual void set_events(Events events) = 0;
    virtual int state() const = 0;

    // Starts the connection; Connect or Error follows.
    [[nodiscard]] virtual std::optional<SocketError> connect() = 0;
    // Ends the connection (or the listening) at once (state 0) and raises no event. Data already
    // handed to send_data still goes out.
    virtual void close() = 0;
    // Fails at once unless connected.
    [[nodiscard]] virtual std::optional<SocketError> send_data(std::string_view bytes) = 0;
    // All data received and not yet read.
    virtual std::string get_data() = 0;
};

}  // namespace quorvane::link
