// Qt helpers for tests that talk to real sockets and processes: a free port and bounded waits on
// the event loop.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <functional>

namespace quorvane::test {

// A TCP port on 127.0.0.1 that nothing listens on right now; 0 when none could be had.
inline quint16 free_tcp_port() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Runs the event loop until `done` holds or `timeout_ms` passes; true when it held.
inline bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void run_for(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

}  // namespace quorvane::test
