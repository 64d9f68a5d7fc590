/*
 * Scans the addresses in their given order and stops at the first IPv4 one.
 */
#include "link/preferred_address.h"

namespace quorvane::link {

std::optional<QHostAddress> preferred_address(const QList<QHostAddress>& addresses) {
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    // front() needs a non-empty list.
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.front();
}

}  // namespace quorvane::link
