// A serial device (a TNC on a USB, Bluetooth or RS-232 port) as the link's byte stream: to connect
// is to open the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtGlobal>

#include "link/byte_stream.h"

namespace quorvane::link {

class SerialEndpoint final : public ByteStream {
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

    // Opens the device from the event loop: Connect or Error follows, never inside the call.
    std::optional<SocketError> connect() override;
    void close() override;
    std::optional<SocketError> send_data(std::string_view bytes) override;
    std::string get_data() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::link
