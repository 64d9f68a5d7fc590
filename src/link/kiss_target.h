// Where the KISS TNC is, as the options name it: a TCP address (Dire Wolf's KISS port) or a
// serial device, and the byte stream that reaches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/options.h"
#include "common/socket_error.h"
#include "link/byte_stream.h"

namespace quorvane::link {

enum class KissTransport { kTcp, kSerial };

struct KissTarget {
    KissTransport transport = KissTransport::kTcp;
    std::string host;  // TCP
    std::uint16_t port = 0;
    std::string device;  // serial
    std::int32_t baud = 0;
};

// Makes the byte stream that reaches a target; tests hand in one that makes fakes.
using KissEndpointFactory = std::function<std::unique_ptr<ByteStream>(const KissTarget& target)>;

// A TcpEndpoint set to the host and port, or a SerialEndpoint on the device.
std::unique_ptr<ByteStream> make_kiss_endpoint(const KissTarget& target);

// The speed field's text as bits per second: a text that is not a number is a type mismatch; a
// number below 1, or too large, an invalid property value. Fractions round halves to even.
struct BaudConversion {
    std::int32_t baud = 0;
    std::optional<SocketError> error;
};
BaudConversion baud_from_text(std::string_view text);

// The field of the KISS TNC that did not read.
enum class KissField { kPort, kDevice, kSpeed };

// The target the fields name, or the first field that does not read and why: a port that is
// not 0 to 65535, an empty device, a speed that is no whole number above 0.
struct KissTargetReading {
    std::optional<KissTarget> target;
    KissField failed_field = KissField::kPort;
    SocketError error;
};
KissTargetReading kiss_target_from(const Options& options);

// "127.0.0.1 port 8001" or "/dev/ttyUSB0 at 9600 baud", from the fields as typed.
std::string kiss_target_text(const Options& options);

}  // namespace quorvane::link
