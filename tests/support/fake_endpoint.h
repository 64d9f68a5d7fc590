// A socket endpoint without a socket, handed to the link by tests and fuzzers: they play the
// peer by hand, and every event comes at once, when they say so.
#pragma once

#include <functional>
#include <string>

#include "link/socket_endpoint.h"

namespace quorvane::test {

class FakeEndpoint final : public link::SocketEndpoint {
  public:
    // --- the peer's side ---
    // A connect() in progress succeeds: Connect follows.
    void complete_connect();
    // A device asks to connect while listening: ConnectionRequest follows.
    void request_connection(std::string address = "127.0.0.1");
    // Bytes arrive: DataArrival follows.
    void arrive(std::string_view bytes);
    // The peer closes: Close follows.
    void peer_closes();
    // The connection or the listening fails: Error follows.
    void fail(const SocketError& error);
    // What the link sent since the last call.
    std::string take_sent();
    // The next listen() fails with this error (once).
    void fail_next_listen(const SocketError& error) { listen_failure_ = error; }

    int connects() const { return connects_; }
    int listens() const { return listens_; }
    const std::string& local_address() const { return local_address_; }

    // --- the link's side ---
    void set_events(Events events) override { events_ = std::move(events); }
    void set_connection_requests(std::function<void(int request_id)> handler) override {
        connection_requests_ = std::move(handler);
    }
    int state() const override { return state_; }
    void set_remote_host(std::string host) override { remote_host_ = std::move(host); }
    void set_remote_port(std::uint16_t port) override { remote_port_ = port; }
    std::optional<SocketError> set_local_address(std::string address) override;
    std::optional<SocketError> set_local_port(std::uint16_t port) override;
    std::optional<SocketError> connect() override;
    std::optional<SocketError> listen() override;
    std::optional<SocketError> accept(int request_id) override;
    void close() override;
    std::optional<SocketError> send_data(std::string_view bytes) override;
    std::string get_data() override;
    std::string remote_host_ip() const override { return peer_address_; }
    std::uint16_t listening_port() const override;

  private:
    Events events_;
    std::function<void(int request_id)> connection_requests_;
    int state_ = kClosed;
    std::string remote_host_;
    std::uint16_t remote_port_ = 0;
    std::string local_address_;
    std::uint16_t local_port_ = 0;
    std::string arrived_;
    std::string sent_;
    std::string peer_address_;
    int pending_request_ = 0;
    int next_request_ = 0;
    int connects_ = 0;
    int listens_ = 0;
    std::optional<SocketError> listen_failure_;
};

}  // namespace quorvane::test
