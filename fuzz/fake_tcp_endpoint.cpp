// Stands in for link/tcp_endpoint.cpp at link time: the receive side sees a connected peer whose
// chunks come from the fuzzer.
#include "fake_tcp_endpoint.h"

#include <utility>

#include "link/tcp_endpoint.h"

namespace quorvane::fuzz {
namespace {
std::string arrived;
std::size_t sent = 0;
}  // namespace

void set_arrived_chunk(std::string chunk) {
    arrived = std::move(chunk);
}

std::size_t take_sent_count() {
    return std::exchange(sent, 0);
}

}  // namespace quorvane::fuzz

namespace quorvane::link {

struct TcpEndpoint::Impl {};

TcpEndpoint::TcpEndpoint() = default;
TcpEndpoint::~TcpEndpoint() = default;

int TcpEndpoint::state() const {
    return kConnected;
}

std::string TcpEndpoint::get_data() {
    return std::exchange(fuzz::arrived, std::string());
}

std::optional<SocketError> TcpEndpoint::send_data(std::string_view bytes) {
    fuzz::sent += bytes.size();
    return std::nullopt;
}

}  // namespace quorvane::link
