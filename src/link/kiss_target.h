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

// What is wrong with the KISS TNC's port field, naming it: a port is a whole number from 1 to
// 65535. Empty when it reads.
std::string kiss_port_problem(std::string_view text);

// What is wrong with the KISS TNC's speed field as typed, naming it: a standard serial speed,
// one of those the serial port offers by name. Empty when it is one.
std::string kiss_speed_typing_problem(std::string_view text);

// The target the fields name, or what is wrong with the first field that does not read: a port
// that is not 1 to 65535, an empty device, a speed that is no whole number above 0 (a speed
// that is not standard, set by hand in config.ini, is tried as it is).
struct KissTargetReading {
    std::optional<KissTarget> target;
    std::string problem;
};
KissTargetReading kiss_target_from(const Options& options);

// "127.0.0.1 port 8001" or "/dev/ttyUSB0 at 9600 baud", from the fields as typed.
std::string kiss_target_text(const Options& options);

}  // namespace quorvane::link
