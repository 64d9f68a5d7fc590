// Qt helpers for tests that talk to real sockets and processes: a free port, a bounded wait.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <functional>

namespace quorvane::test {

// A TCP port on 127.0.0.1 that nothing listens on right now; 0 when none could be had.
inline quint16 free_tcp_port() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Runs the event loop until `done` or the time is up; false when the time ran out.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace quorvane::test
