// A datagram sink that keeps what the spot sender asks of it, and fails on demand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dx/datagram_sink.h"

namespace quorvane::test {

class RecordingSink final : public dx::DatagramSink {
  public:
    std::optional<SocketError> close() override {
        calls.push_back("close");
        return close_error;
    }
    std::optional<SocketError> send(std::string_view datagram) override {
        calls.push_back("send " + std::string(datagram));
        datagrams.emplace_back(datagram);
        return send_error;
    }
    // A failure found after the send returned, as a name lookup reports it.
    void fail_later(const SocketError& error) { report_later(error); }

    std::vector<std::string> calls;      // "close", "send <datagram>", in order
    std::vector<std::string> datagrams;  // what was sent
    std::optional<SocketError> close_error;
    std::optional<SocketError> send_error;
};

}  // namespace quorvane::test
