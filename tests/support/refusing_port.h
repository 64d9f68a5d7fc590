// A TCP port on 127.0.0.1 that refuses every connection for as long as the object lives: it is
// bound, so that nobody else can listen on it, and never listens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace quorvane::test {

class RefusingPort {
  public:
    RefusingPort() {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (descriptor_ < 0 ||
            ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    std::uint16_t port() const { return port_; }

  private:
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace quorvane::test
