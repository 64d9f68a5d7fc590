// Opens a TCP connection the way the link needs it: the host name looked up without blocking,
// each of its addresses tried in turn, and a failure told by the system's own error number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/socket_error.h"

namespace quorvane::link {

class TcpDialer {
  public:
    // Exactly one of them is told, later, on the event loop: the connected socket descriptor
    // (now the receiver's to own), or why no connection could be made.
    struct Outcome {
        std::function<void()> connecting;  // the name is known: the connection is being made
        std::function<void(int descriptor)> connected;
        std::function<void(const SocketError&)> failed;
    };

    TcpDialer();
    ~TcpDialer();  // calls off a dial in progress
    TcpDialer(const TcpDialer&) = delete;
    TcpDialer& operator=(const TcpDialer&) = delete;

    // Starts dialling host:port; a dial already in progress is called off first.
    void dial(const std::string& host, std::uint16_t port, Outcome outcome);
    // Calls off the dial in progress, if any: nothing is told any more.
    void cancel();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
