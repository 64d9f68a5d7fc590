/*
 * Plays a connection in memory from one state value and two byte buffers. The peer's calls update
 * these first and then run the matching handler, if set, before they return, so a handler already
 * sees the new state. What is sent or arrives piles up until the other side takes it.
 */
#include "support/fake_endpoint.h"

#include <utility>

namespace quorvane::test {

void FakeEndpoint::complete_connect() {
    state_ = kConnected;
    if (events_.connect)
        events_.connect();
}

void FakeEndpoint::request_connection(std::string address) {
    peer_address_ = std::move(address);
    // Ids count up from 1, which leaves 0 to mean that no request is pending.
    pending_request_ = ++next_request_;
    if (connection_requests_)
        connection_requests_(pending_request_);
    pending_request_ = 0;  // a request not accepted inside the event is refused
}

void FakeEndpoint::arrive(std::string_view bytes) {
    arrived_.append(bytes);
    // The handler gets the count of all unread bytes: 3 left unread and 2 arriving give 5.
    if (events_.data_arrival)
        events_.data_arrival(static_cast<int>(arrived_.size()));
}

void FakeEndpoint::peer_closes() {
    state_ = kPeerClosing;
    if (events_.close)
        events_.close();
}

void FakeEndpoint::fail(const SocketError& error) {
    state_ = kError;
    if (events_.error)
        events_.error(error);
}

std::string FakeEndpoint::take_sent() {
    return std::exchange(sent_, std::string());
}

std::optional<SocketError> FakeEndpoint::set_local_address(std::string address) {
    if (state_ != kClosed)
        return socket_error(winsock::kInvalidOperation);
    local_address_ = std::move(address);
    return std::nullopt;
}

std::optional<SocketError> FakeEndpoint::set_local_port(std::uint16_t port) {
    if (state_ != kClosed)
        return socket_error(winsock::kInvalidOperation);
    local_port_ = port;
    return std::nullopt;
}

std::optional<SocketError> FakeEndpoint::connect() {
    if (state_ != kClosed)
        return socket_error(winsock::kInvalidOperation);
    ++connects_;
    state_ = kConnecting;
    return std::nullopt;
}

std::optional<SocketError> FakeEndpoint::listen() {
    if (state_ != kClosed)
        return socket_error(winsock::kInvalidOperation);
    ++listens_;
    // The planned failure is cleared as it is returned and the state stays closed, so a second
    // listen() can succeed.
    if (listen_failure_)
        return std::exchange(listen_failure_, std::nullopt);
    if (local_port_ == 0)
        local_port_ = 14580;  // as if the system gave one out
    state_ = kListening;
    return std::nullopt;
}

std::optional<SocketError> FakeEndpoint::accept(int request_id) {
    if (request_id != pending_request_ || pending_request_ == 0)
        return socket_error(winsock::kInvalidArgument);
    // A listening endpoint must be closed first; close() keeps the pending id, so the handler can
    // call close() and then accept().
    if (state_ != kClosed)
        return socket_error(winsock::kInvalidOperation);
    pending_request_ = 0;
    state_ = kConnected;
    return std::nullopt;
}

void FakeEndpoint::close() {
    state_ = kClosed;
    // Unread bytes are lost, but sent ones stay for take_sent().
    arrived_.clear();
}

std::optional<SocketError> FakeEndpoint::send_data(std::string_view bytes) {
    if (state_ != kConnected)
        return socket_error(winsock::kWrongState);
    sent_.append(bytes);
    return std::nullopt;
}

std::string FakeEndpoint::get_data() {
    return std::exchange(arrived_, std::string());
}

std::uint16_t FakeEndpoint::listening_port() const {
    return state_ == kListening ? local_port_ : 0;
}

}  // namespace quorvane::test
