// Winsock1 as the link's handlers see it: a byte stream that also connects to a named host and
// port, or listens and accepts a peer on the closed control. A TCP socket in the program; a fake
// a test or a fuzzer hands in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/byte_stream.h"

namespace quorvane::link {

// What a listener does: listens on a local address and port, and takes over a peer that asks.
class Listener {
  public:
    virtual ~Listener() = default;

    // The ConnectionRequest event, raised on the event loop while listening.
    virtual void set_connection_requests(std::function<void(int request_id)> handler) = 0;

    // Fail unless closed. An empty local address listens on every address.
    [[nodiscard]] virtual std::optional<SocketError> set_local_address(std::string address) = 0;
    [[nodiscard]] virtual std::optional<SocketError> set_local_port(std::uint16_t port) = 0;
    // Accepts peers on the local address and port; each raises ConnectionRequest.
    [[nodiscard]] virtual std::optional<SocketError> listen() = 0;
    // Takes over a pending request; call it on the closed endpoint inside ConnectionRequest.
    // A request not accepted there is refused.
    [[nodiscard]] virtual std::optional<SocketError> accept(int request_id) = 0;
    // The port actually listened on (0 when not listening).
    virtual std::uint16_t listening_port() const = 0;
};

class SocketEndpoint : public ByteStream, public Listener {
  public:
    // Where connect() goes.
    virtual void set_remote_host(std::string host) = 0;
    virtual void set_remote_port(std::uint16_t port) = 0;
    // The peer's address: of the pending request inside ConnectionRequest, else of the connection.
    virtual std::string remote_host_ip() const = 0;
};

}  // namespace quorvane::link
