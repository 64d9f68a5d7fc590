// Where the dashboard listens: "[ADDRESS:]PORT", the address 127.0.0.1 unless one is named.
#pragma once

#include <QHostAddress>

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::web {

struct ListenAddress {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;  // 0: a free port
};

// "8073", "0.0.0.0:8073", "192.0.2.1:0", "[::1]:8073". None when it does not read: an address
// that is not an IP address (no host names: the choice of interface is the user's), a port that
// is not a whole number from 0 to 65535.
std::optional<ListenAddress> parse_listen_address(std::string_view text);

// "127.0.0.1:8073", "[::1]:8073": how the monitor tells where it listens.
std::string listen_address_text(const QHostAddress& address, quint16 port);

// The sentence the error messages use for a value that does not read.
inline constexpr std::string_view kListenAddressForm =
    "[ADDRESS:]PORT, such as 8073, 127.0.0.1:8073, 0.0.0.0:8073 or [::1]:8073 (port 0 to 65535)";

}  // namespace quorvane::web
