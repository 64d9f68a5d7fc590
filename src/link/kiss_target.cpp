/*
 * Turns the KISS options into a target, and a target into a byte stream. kiss_target_from picks
 * the serial or the TCP reader, and each returns either a filled target or a problem text. The
 * readers share their number checks with the two functions that judge a single field, so a port is
 * refused in the same words in both places.
 */
#include "link/kiss_target.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <limits>

#include "link/port_text.h"
#include "link/serial_endpoint.h"
#include "link/tcp_endpoint.h"

namespace quorvane::link {

std::unique_ptr<ByteStream> make_kiss_endpoint(const KissTarget& target) {
    if (target.transport == KissTransport::kSerial)
        return std::make_unique<SerialEndpoint>(target.device, target.baud);
    // Only the address is set here; the caller has to connect the endpoint.
    auto endpoint = std::make_unique<TcpEndpoint>();
    endpoint->set_remote_host(target.host);
    endpoint->set_remote_port(target.port);
    return endpoint;
}

namespace {

constexpr std::int32_t kLowestPort = 1;
constexpr std::int32_t kHighestPort = 65535;

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The speed field's text as bits per second, or nothing when it is no whole number above 0.
// Fractions round halves to even, as for the ports.
std::optional<std::int32_t> baud_of(std::string_view text) {
    // The range starts at 1, so "0" is an error like any text that is no number, and it ends at
    // the largest value the return type holds.
    const WholeConversion whole =
        whole_from_text(text, 1, std::numeric_limits<std::int32_t>::max());
    if (whole.error)
        return std::nullopt;
    return whole.value;
}

bool is_standard_speed(std::int32_t baud) {
    // Qt lists the speeds of the platform it runs on, so the same speed can be standard on one
    // system and not on another.
    const QList<qint32> standard = QSerialPortInfo::standardBaudRates();
    return std::find(standard.begin(), standard.end(), baud) != standard.end();
}

KissTargetReading failed(std::string problem) {
    // The empty target is what marks a failure for the caller; the text only explains it.
    return {std::nullopt, std::move(problem)};
}

KissTargetReading serial_target(const Options& options) {
    if (options.kiss_device.empty())
        return failed("The KISS TNC device must be named, such as /dev/ttyUSB0.");
    const std::optional<std::int32_t> baud = baud_of(options.kiss_baud);
    if (!baud) {
        return failed("The KISS TNC speed must be a whole number of baud above 0, not " +
                      quoted(options.kiss_baud) + ".");
    }
    KissTarget target;
    target.transport = KissTransport::kSerial;
    target.device = options.kiss_device;
    target.baud = *baud;
    return {std::move(target), {}};
}

KissTargetReading tcp_target(const Options& options) {
    // This check has to come first, because the conversion below takes the value without looking
    // at its error. "8001" passes with an empty problem and becomes port 8001, while "70000" ends
    // here with the message. The range also guarantees that the cast to 16 bits loses nothing.
    if (std::string problem = kiss_port_problem(options.kiss_port); !problem.empty())
        return failed(std::move(problem));
    KissTarget target;
    target.host = options.kiss_host;
    target.port = static_cast<std::uint16_t>(
        whole_from_text(options.kiss_port, kLowestPort, kHighestPort).value);
    return {std::move(target), {}};
}

}  // namespace

std::string kiss_port_problem(std::string_view text) {
    if (!whole_from_text(text, kLowestPort, kHighestPort).error)
        return {};
    return "The KISS TNC port must be a whole number from 1 to 65535, not " + quoted(text) + ".";
}

std::string kiss_speed_typing_problem(std::string_view text) {
    const std::optional<std::int32_t> baud = baud_of(text);
    // The speed must be present before it is read, so text that is no number and a number off the
    // list end in the same message.
    if (baud && is_standard_speed(*baud))
        return {};
    return "The KISS TNC speed must be a standard serial speed in baud (1200, 4800, 9600, 19200, "
           "38400, 57600, 115200...), not " +
           quoted(text) + ".";
}

KissTargetReading kiss_target_from(const Options& options) {
    return options.kiss_serial ? serial_target(options) : tcp_target(options);
}

std::string kiss_target_text(const Options& options) {
    if (options.kiss_serial)
        return options.kiss_device + " at " + options.kiss_baud + " baud";
    return options.kiss_host + " port " + options.kiss_port;
}

}  // namespace quorvane::link
