/*
 * Reads a listening address from text and writes one back in the same form. The text is a
 * bracketed IPv6 address with a port, an IPv4 address with a port, or a port alone, which leaves
 * the default address in place.
 */
#include "web/listen_address.h"

#include <QString>

#include <charconv>

namespace quorvane::web {
namespace {

std::optional<quint16> port_of(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading blank; "80x" stops before the end, and 70000 fits the
    // unsigned but not a port.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

std::optional<QHostAddress> address_of(std::string_view text) {
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))))
        return std::nullopt;
    return address;
}

}  // namespace

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
    ListenAddress listen;
    std::string_view port_text = text;
    if (!text.empty() && text.front() == '[') {
        // In "[::1]:8073" the bracket closes at 4, so the address is "::1" and the port text
        // starts at 6.
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto address = address_of(text.substr(1, close - 1));
        if (!address || address->protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        listen.address = *address;
        port_text = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        const auto address = address_of(text.substr(0, colon));
        // An IPv6 address without brackets is refused here, as its last colon could belong to the
        // address.
        if (!address || address->protocol() != QAbstractSocket::IPv4Protocol)
            return std::nullopt;
        listen.address = *address;
        port_text = text.substr(colon + 1);
    }
    const std::optional<quint16> port = port_of(port_text);
    if (!port)
        return std::nullopt;
    listen.port = *port;
    return listen;
}

std::string listen_address_text(const QHostAddress& address, quint16 port) {
    const std::string host = address.toString().toStdString();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace quorvane::web
