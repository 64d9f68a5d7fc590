/*
 * Turns the two KISS options of the command line into overrides of the station's options.
 * add_kiss_options() declares them to the parser; once it has parsed, read_kiss_options() first
 * refuses options that exclude each other, then reads the value with parse_kiss_address() or
 * parse_kiss_device(). Overrides are set only after the value has read, so a failure leaves them
 * untouched.
 */
#include "app/kiss_arguments.h"

#include <algorithm>
#include <array>

#include "app/spot_destination.h"
#include "common/text.h"
#include "common/whole_number.h"

namespace quorvane::app {
namespace {

const QString kKiss = QStringLiteral("kiss");
const QString kKissSerial = QStringLiteral("kiss-serial");

std::string local_text(const QString& value) {
    return value.toLocal8Bit().toStdString();
}

// True for an empty text too, so parse_kiss_device() checks for that itself.
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c); });
}

bool is_speed(std::string_view text) {
    const std::optional<unsigned long> value = parse_whole_number<unsigned long>(text);
    return value && *value >= 1 && *value <= 0x7fffffffUL;
}

// The first option of those that choose where packets come from, other than `option`.
QString other_source_given(const QCommandLineParser& parser, const QString& option) {
    static const std::array kSources{kKiss, kKissSerial, QStringLiteral("server"),
                                     QStringLiteral("client")};
    for (const QString& other : kSources) {
        if (other != option && parser.isSet(other))
            return other;
    }
    return {};
}

}  // namespace

std::optional<KissAddress> parse_kiss_address(std::string_view text) {
    // The same forms as a spot host, with the KISS port as default.
    std::optional<HostPort> split = split_host_port(text);
    if (!split)
        return std::nullopt;
    // The port goes on as text: a number split off is written in decimal, and a missing one
    // becomes the default.
    return KissAddress{std::move(split->host),
                       split->port ? std::to_string(*split->port) : std::string(kDefaultKissPort)};
}

// "/dev/ttyUSB0:9600" gives the device and 9600, and "/dev/ttyUSB0:0" gives nothing.
// "/dev/ttyUSB0:1.0" is a device name as a whole, at the default speed, since "1.0" is not all
// digits.
std::optional<KissDevice> parse_kiss_device(std::string_view text) {
    text = trim_blanks(text);
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view speed = text.substr(colon + 1);
        if (is_speed(speed)) {
            // A text such as ":9600" has a speed but names no device.
            if (colon == 0)
                return std::nullopt;
            return KissDevice{std::string(text.substr(0, colon)), std::string(speed)};
        }
        if (!speed.empty() && all_digits(speed))
            return std::nullopt;  // a speed of 0, or too large
    }
    if (text.empty())
        return std::nullopt;
    return KissDevice{std::string(text), std::string(kDefaultKissBaud)};
}

// The help takes its defaults from the constants the parsers fall back to, so the two cannot
// differ.
void add_kiss_options(QCommandLineParser& parser) {
    parser.addOption({kKiss,
                      QStringLiteral("Receive from a KISS TNC over TCP, such as Dire Wolf's KISS "
                                     "port (this run; default port %1).")
                          .arg(QLatin1String(kDefaultKissPort.data(),
                                             static_cast<qsizetype>(kDefaultKissPort.size()))),
                      QStringLiteral("HOST[:PORT]")});
    parser.addOption({kKissSerial,
                      QStringLiteral("Receive from a KISS TNC on a serial device such as "
                                     "/dev/ttyUSB0 (this run; default %1 baud).")
                          .arg(QLatin1String(kDefaultKissBaud.data(),
                                             static_cast<qsizetype>(kDefaultKissBaud.size()))),
                      QStringLiteral("DEVICE[:BAUD]")});
}

Result<void> read_kiss_options(const QCommandLineParser& parser, OptionOverrides& overrides) {
    // Both options are checked before either value is read. With --kiss and --server given, the
    // error names --kiss first, then --server.
    for (const QString& option : {kKiss, kKissSerial}) {
        if (!parser.isSet(option))
            continue;
        if (const QString other = other_source_given(parser, option); !other.isEmpty())
            return Failure{"--" + local_text(option) + " and --" + local_text(other) +
                           " exclude each other"};
    }
    if (parser.isSet(kKiss)) {
        const std::string value = local_text(parser.value(kKiss));
        const std::optional<KissAddress> address = parse_kiss_address(value);
        if (!address)
            return Failure{"--kiss wants HOST or HOST:PORT (port 1 to 65535), not '" + value + "'"};
        // kiss is on for both kinds of TNC and kiss_serial tells them apart, so each branch sets
        // both; server is turned off so that it does not stay on beside them.
        overrides.set(&Options::kiss, true);
        overrides.set(&Options::kiss_serial, false);
        overrides.set(&Options::kiss_host, address->host);
        overrides.set(&Options::kiss_port, address->port);
        overrides.set(&Options::server, false);
    }
    // At most one of the two branches runs, since the check above has refused both together.
    if (parser.isSet(kKissSerial)) {
        const std::string value = local_text(parser.value(kKissSerial));
        const std::optional<KissDevice> device = parse_kiss_device(value);
        if (!device)
            return Failure{"--kiss-serial wants DEVICE or DEVICE:BAUD (a speed above 0), not '" +
                           value + "'"};
        overrides.set(&Options::kiss, true);
        overrides.set(&Options::kiss_serial, true);
        overrides.set(&Options::kiss_device, device->device);
        overrides.set(&Options::kiss_baud, device->baud);
        overrides.set(&Options::server, false);
    }
    return {};
}

}  // namespace quorvane::app
