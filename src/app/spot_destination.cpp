/*
 * Turns a text such as the SpotHost option into a host and port, and chooses which of three
 * sources applies. The split does the parsing, and a text without a port then gets the usual one.
 * The option is parsed only when the command line gave no destination. A text that does not parse
 * yields an empty optional, so the caller can fall back. The URL form puts back the brackets that
 * the split took off.
 */
#include "app/spot_destination.h"

#include "common/text.h"
#include "common/whole_number.h"

namespace quorvane::app {
namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    const std::optional<unsigned> value = parse_whole_number<unsigned>(text);
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::optional<HostPort> split_host_port(std::string_view text) {
    text = trim_blanks(text);
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[a:b]:7000" close is 4, so the host is "a:b" and the rest is ":7000". Brackets with
        // nothing after them leave the port unnamed.
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
            if (port.empty())
                return std::nullopt;
        }
    } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        // A bare IPv6 address has several colons and no port.
        if (text.find(':', colon + 1) == std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
        }
    }
    if (host.empty())
        return std::nullopt;
    HostPort split{std::string(host), std::nullopt};
    // An empty port here means that none was named: "radio:" and "[a:b]:" have already been
    // refused.
    if (!port.empty()) {
        split.port = parse_port(port);
        if (!split.port)
            return std::nullopt;
    }
    return split;
}

std::optional<SpotDestination> parse_spot_destination(std::string_view text) {
    std::optional<HostPort> split = split_host_port(text);
    if (!split)
        return std::nullopt;
    SpotDestination destination;
    destination.host = std::move(split->host);
    if (split->port)
        destination.port = *split->port;
    return destination;
}

SpotDestination default_spot_destination() {
    return SpotDestination{QUORVANE_SPOT_HOST, kSpotPort};
}

SpotDestination choose_spot_destination(const std::optional<SpotDestination>& command_line,
                                        std::string_view spot_host_option) {
    if (command_line)
        return *command_line;
    if (std::optional<SpotDestination> from_option = parse_spot_destination(spot_host_option)) {
        return *from_option;
    }
    return default_spot_destination();
}

std::string url_host(const std::string& host) {
    // A host comes here without its port, so a colon marks an IPv6 address. One already in
    // brackets would get a second pair.
    if (host.find(':') != std::string::npos)
        return "[" + host + "]";
    return host;
}

}  // namespace quorvane::app
