// Where spot datagrams go: a UDP socket in the program, a recorder in a test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/observable.h"
#include "common/socket_error.h"

namespace quorvane::dx {

// Sends one datagram at a time to the spot collector.
class DatagramSink {
  public:
    using LateErrors = Observable<const SocketError&>;
    virtual ~DatagramSink() = default;

    // Resets the socket before a send; an immediate failure is returned.
    [[nodiscard]] virtual std::optional<SocketError> close() = 0;
    // Sends one datagram. An immediate failure is returned; one found later (the host name does
    // not resolve) goes to the error handler.
    [[nodiscard]] virtual std::optional<SocketError> send(std::string_view datagram) = 0;

    // Told of a failure found after send() returned.
    Subscription observe_late_errors(LateErrors::Observer observer) {
        return late_errors_.subscribe(std::move(observer));
    }

  protected:
    void report_later(const SocketError& error) { late_errors_.notify(error); }

  private:
    LateErrors late_errors_;
};

}  // namespace quorvane::dx
