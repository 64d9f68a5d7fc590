// The monitor's KISS options: --kiss HOST[:PORT] (a TNC over TCP, such as Dire Wolf's KISS
// port) and --kiss-serial DEVICE[:BAUD] (a TNC on a serial device), for one run.
#pragma once

#include <QCommandLineParser>

#include <optional>
#include <string>
#include <string_view>

#include "app/station.h"
#include "common/result.h"

namespace quorvane::app {

struct KissAddress {
    std::string host;
    std::string port;  // kDefaultKissPort when the text names none
};
// "HOST", "HOST:PORT", "[V6ADDRESS]" or "[V6ADDRESS]:PORT"; nothing for an empty host or a port
// that is not 1 to 65535.
std::optional<KissAddress> parse_kiss_address(std::string_view text);

struct KissDevice {
    std::string device;
    std::string baud;  // kDefaultKissBaud when the text names none
};
// "DEVICE" or "DEVICE:BAUD": the speed is the whole number after the last ":", above 0; a path
// whose last ":" is followed by anything else (as under /dev/serial/by-path) is all device.
std::optional<KissDevice> parse_kiss_device(std::string_view text);

void add_kiss_options(QCommandLineParser& parser);

// Puts --kiss or --kiss-serial into `overrides` (the KISS TNC replaces client and server mode
// for the run). Fails when a value does not read or two ways to receive are given.
Result<void> read_kiss_options(const QCommandLineParser& parser, OptionOverrides& overrides);

}  // namespace quorvane::app
