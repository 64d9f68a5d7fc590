// Qt helpers for tests that talk to real sockets and processes: a free port for a peer that must
// be given one, and bounded waits on the event loop.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <functional>

namespace quorvane::test {

// A free TCP port on 127.0.0.1 below `limit`, taken on purpose from outside the kernel's own
// range for free ports: a peer such as Dire Wolf refuses ports above 49151, and the kernel's
// range may lie wholly above that (49152 to 65535 on some hosts). Tried from a place that
// differs from run to run, so that tests running side by side seldom meet. 0 when none is free.
inline quint16 free_tcp_port_below(quint16 limit, quint16 lowest = 20000) {
    const auto span = static_cast<quint32>(limit - lowest);
    const auto start = static_cast<quint32>(QCoreApplication::applicationPid() * 7919u +
                                            QDateTime::currentMSecsSinceEpoch()) %
                       span;
    for (quint32 i = 0; i < span; ++i) {
        const auto port = static_cast<quint16>(lowest + (start + i) % span);
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 0;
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

// Runs what the event loop holds now: the events posted so far, and the sockets ready to be
// read. Nothing that comes later.
inline void run_pending_events() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
