// The port that quorvane-cli monitor, started in server mode on port 0, says it took.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace quorvane::test {

inline constexpr std::string_view kToldPort = "quorvane-cli: the APRS server listens on port ";

// The port told in what the program wrote to standard error so far; 0 when not told (yet).
inline std::uint16_t told_server_port(std::string_view standard_error) {
    const std::size_t at = standard_error.find(kToldPort);
    if (at == std::string_view::npos)
        return 0;
    const std::string_view rest = standard_error.substr(at + kToldPort.size());
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    return error == std::errc() && end != rest.data() + rest.size() && *end == '\n' ? port : 0;
}

}  // namespace quorvane::test
