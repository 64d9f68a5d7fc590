// Where spot datagrams go: the command line's --spot-host, the SpotHost option, or the build's
// default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/options.h"

namespace quorvane::app {

// A host and the port the text names, if it names one.
struct HostPort {
    std::string host;
    std::optional<std::uint16_t> port;
};

// "HOST", "HOST:PORT", "[V6ADDRESS]" or "[V6ADDRESS]:PORT"; nothing when the text is none of
// these (an empty host, a port that is not 1 to 65535).
std::optional<HostPort> split_host_port(std::string_view text);

// The same, on kSpotPort when the text names no port.
std::optional<SpotDestination> parse_spot_destination(std::string_view text);

// The build's default collector (the QUORVANE_SPOT_HOST cache variable) on kSpotPort.
SpotDestination default_spot_destination();

// The command line wins over the SpotHost option, which wins over the build's default. An
// option value that does not parse is passed over.
SpotDestination choose_spot_destination(const std::optional<SpotDestination>& command_line,
                                        std::string_view spot_host_option);

// The host as it goes into a URL: IPv6 addresses in brackets.
std::string url_host(const std::string& host);

}  // namespace quorvane::app
