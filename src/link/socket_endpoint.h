// Winsock1 as the link's handlers see it: a byte stream that connects, listens or accepts, with
// the state numbers and events they are written against. A TCP socket in the program; a fake a
// test or a fuzzer hands in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/socket_error.h"

namespace quorvane::link {

class SocketEndpoint {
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
        std::function<void()> connect = nullptr;                           // the connection is made
        std::function<void()> close = nullptr;                             // the peer has closed
        std::function<void(int request_id)> connection_request = nullptr;  // while listening
        std::function<void(int bytes_total)> data_arrival = nullptr;
        // A pending or live connection failed, or listening can accept no more.
        std::function<void(const SocketError&)> error = nullptr;
    };

    virtual ~SocketEndpoint() = default;

    virtual void set_events(Events events) = 0;
    virtual int state() const = 0;

    virtual void set_remote_host(std::string host) = 0;
    virtual void set_remote_port(std::uint16_t port) = 0;
    // Fail unless closed. An empty local address listens on every address.
    [[nodiscard]] virtual std::optional<SocketError> set_local_address(std::string address) = 0;
    [[nodiscard]] virtual std::optional<SocketError> set_local_port(std::uint16_t port) = 0;

    // Starts a connection to the remote host and port; Connect or Error follows.
    [[nodiscard]] virtual std::optional<SocketError> connect() = 0;
    // Accepts peers on the local address and port; each raises ConnectionRequest.
    [[nodiscard]] virtual std::optional<SocketError> listen() = 0;
    // Takes over a pending request; call it on the closed endpoint inside ConnectionRequest.
    // A request not accepted there is refused.
    [[nodiscard]] virtual std::optional<SocketError> accept(int request_id) = 0;
    // Ends the connection or the listening at once (state 0) and raises no event. Data already
    // handed to send_data still goes out.
    virtual void close() = 0;
    // Fails at once unless connected.
    [[nodiscard]] virtual std::optional<SocketError> send_data(std::string_view bytes) = 0;
    // All data received and not yet read.
    virtual std::string get_data() = 0;

    // The peer's address: of the pending request inside ConnectionRequest, else of the connection.
    virtual std::string remote_host_ip() const = 0;
    // The port actually listened on (0 when not listening).
    virtual std::uint16_t listening_port() const = 0;
};

}  // namespace quorvane::link
