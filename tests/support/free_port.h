// A TCP port on 127.0.0.1 that nothing listens on right now.
#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace quorvane::test {

// 0 when no port could be had.
inline quint16 free_tcp_port() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

}  // namespace quorvane::test
