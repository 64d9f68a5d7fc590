// A serial device (a TNC on a USB, Bluetooth or RS-232 port) as the link's socket endpoint: to
// connect is to open the device; it neither listens nor accepts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtGlobal>

#include "link/socket_endpoint.h"

namespace quorvane::link {

class SerialEndpoint final : public SocketEndpoint {
  public:
    // The most taken from the device per DataArrival: what a flood can make the link hold.
    static constexpr qint64 kReadChunk = 64 * 1024;

    // `device` is a path such as /dev/ttyUSB0 or /dev/rfcomm0; the line runs at `baud` bits per
    // second, 8 data bits, no parity, one stop bit, no flow control.
    SerialEndpoint(std::string device, std::int32_t baud);
    ~SerialEndpoint() override;
    SerialEndpoint(const SerialEndpoint&) = delete;
    SerialEndpoint& operator=(const SerialEndpoint&) = delete;

    void set_events(Events events) override;
    int state() const override;

    // The device path stands in for the remote host; a serial line has no port.
    void set_remote_host(std::string device) override;
    void set_remote_port(std::uint16_t) override {}
    // A serial device listens for nobody: these are refused.
    std::optional<SocketError> set_local_address(std::string address) override;
    std::optional<SocketError> set_local_port(std::uint16_t port) override;
    std::optional<SocketError> listen() override;
    std::optional<SocketError> accept(int request_id) override;

    // Opens the device from the event loop: Connect or Error follows, never inside the call.
    std::optional<SocketError> connect() override;
    void close() override;
    std::optional<SocketError> send_data(std::string_view bytes) override;
    std::string get_data() override;

    // The device path while open.
    std::string remote_host_ip() const override;
    std::uint16_t listening_port() const override { return 0; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
