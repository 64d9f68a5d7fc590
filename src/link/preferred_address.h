// Which of a host name's addresses the program talks to.
#pragma once

#include <optional>

#include <QHostAddress>
#include <QList>

namespace quorvane::link {

// The first IPv4 address, else the first one; none for an empty list. IPv4 first: the spot
// collector is reached over IPv4 wherever both are offered.
std::optional<QHostAddress> preferred_address(const QList<QHostAddress>& addresses);

}  // namespace quorvane::link
