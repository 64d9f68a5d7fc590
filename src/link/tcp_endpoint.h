// Winsock1 over TCP: a client of one server or a server of one device, on Qt's event loop.
#pragma once

#include <memory>
#include <optional>

#include <QAbstractSocket>

#include "link/socket_endpoint.h"

namespace quorvane::link {

class TcpEndpoint final : public SocketEndpoint {
  public:
    TcpEndpoint();
    ~TcpEndpoint() override;
    TcpEndpoint(const TcpEndpoint&) = delete;
    TcpEndpoint& operator=(const TcpEndpoint&) = delete;

    void set_events(Events events) override;
    void set_connection_requests(std::function<void(int request_id)> handler) override;
    int state() const override;

    void set_remote_host(std::string host) override;
    void set_remote_port(std::uint16_t port) override;
    std::optional<SocketError> set_local_address(std::string address) override;
    std::optional<SocketError> set_local_port(std::uint16_t port) override;

    std::optional<SocketError> connect() override;
    std::optional<SocketError> listen() override;
    std::optional<SocketError> accept(int request_id) override;
    void close() override;
    std::optional<SocketError> send_data(std::string_view bytes) override;
    std::string get_data() override;

    std::string remote_host_ip() const override;
    std::uint16_t listening_port() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What a live connection that Qt reports as disconnected with `error` raises: true for the Error
// event, false for the Close event (the peer closed, as far as Qt can tell).
bool disconnect_is_error(QAbstractSocket::SocketError error);

// The Error event's error for a live connection that Qt reports as ended with `error` and
// `description`, or nothing for the Close event. Qt tells neither a reset from the peer's close
// nor an abort from a network failure: `watch`, a second descriptor of the connection's socket
// (or -1), and the system's words in `description` do.
std::optional<SocketError> connection_end_error(QAbstractSocket::SocketError error,
                                                const QString& description, int watch);

}  // namespace quorvane::link
