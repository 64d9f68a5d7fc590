// Where spot datagrams go: a UDP socket in the program, a recorder in a test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::dx {

// A failure with the socket's error number and its description.
struct SendError {
    int number = 0;
    std::string description;
};

// Sends one datagram at a time to the spot collector.
class DatagramSink {
public:
    using ErrorHandler = std::function<void(const SendError&)>;
    virtual ~DatagramSink() = default;

    // Resets the socket before a send; an immediate failure is returned.
    virtual std::optional<SendError> close() = 0;
    // Sends one datagram. An immediate failure is returned; one found later (the host name does
    // not resolve) goes to the error handler.
    virtual std::optional<SendError> send(std::string_view datagram) = 0;

    void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }

protected:
    void report_later(const SendError& error) {
        if (error_handler_) error_handler_(error);
    }

private:
    ErrorHandler error_handler_;
};

}  // namespace quorvane::dx
