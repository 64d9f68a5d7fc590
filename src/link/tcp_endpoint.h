// Winsock1: the TCP endpoint of the APRS link, as a client or as a one-device server, with the
// state numbers and the events the link's handlers are written against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/socket_error.h"

namespace quorvane::link {

class TcpEndpoint {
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
        std::function<void(const SocketError&)> error =
            nullptr;  // a pending or live connection failed
    };

    TcpEndpoint();
    ~TcpEndpoint();
    TcpEndpoint(const TcpEndpoint&) = delete;
    TcpEndpoint& operator=(const TcpEndpoint&) = delete;

    void set_events(Events events);

    int state() const;
    void set_remote_host(std::string host);
    void set_remote_port(std::uint16_t port);
    // Fails unless closed.
    std::optional<SocketError> set_local_port(std::uint16_t port);

    // Starts a connection to the remote host and port; Connect or Error follows.
    std::optional<SocketError> connect();
    // Accepts peers on the local port (any address); each raises ConnectionRequest.
    std::optional<SocketError> listen();
    // Takes over a pending request; call it on the closed endpoint inside ConnectionRequest.
    // A request not accepted there is refused.
    std::optional<SocketError> accept(int request_id);
    // Ends the connection or the listening at once (state 0) and raises no event. Data already
    // handed to send_data still goes out.
    void close();
    // Fails at once unless connected.
    std::optional<SocketError> send_data(std::string_view bytes);
    // All data received and not yet read.
    std::string get_data();

    // The peer's address: of the pending request inside ConnectionRequest, else of the connection.
    std::string remote_host_ip() const;
    // The port actually listened on (0 when not listening).
    std::uint16_t listening_port() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
