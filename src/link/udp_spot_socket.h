// Winsock2: the UDP socket that sends spot datagrams, with a name lookup that never blocks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "common/options.h"
#include "dx/datagram_sink.h"

namespace quorvane::link {

class UdpSpotSocket final : public dx::DatagramSink {
  public:
    explicit UdpSpotSocket(SpotDestination destination);
    ~UdpSpotSocket() override;

    // Bind(0): any free local port.
    bool bind();
    std::optional<SocketError> close() override;
    std::optional<SocketError> send(std::string_view datagram) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
