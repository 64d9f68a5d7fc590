// Winsock1 over TCP: a client of one server or a server of one device, on Qt's event loop.
#pragma once

#include <memory>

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

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// What a live connection that Qt reports as disconnected with `error` raises: true for the Error
// event, false for the Close event (the peer closed; Qt cannot tell a reset from a close).
bool disconnect_is_error(QAbstractSocket::SocketError error);

}  // namespace quorvane::link
