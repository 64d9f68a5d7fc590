/*
 * Runs a monitor process for the benchmarks and talks to it over local TCP. The constructor
 * launches the process, and start() must succeed before the device socket or the dashboard port is
 * used, since both ports are learned from the process's standard error. Waiting goes through
 * wait_for, which keeps Qt's event loop turning so that sockets and process output advance
 * meanwhile.
 */
#include "live_monitor.h"

#include "process_cpu.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvane::bench {
namespace {

// The device logs in as the own station's IGate, with the passcode of N0CALL.
constexpr const char* kLogin = "user N0CALL-10 pass 13023 vers bench 1.0\r\n";
constexpr int kStartMs = 20000;
// What a stream client keeps of what it read: enough for the newest events.
constexpr qsizetype kRecentBytes = 1 << 20;

}  // namespace

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. Each round handles events for at most about 5 ms before testing again.
bool wait_for(const std::function<bool()>& done, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

long peak_memory_kb(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The value follows the six characters of the label; stol skips the blanks before it and
        // stops at the unit, so "VmHWM:   5120 kB" gives 5120.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// A file that cannot be opened gives empty text and sets lines to 0.
std::string read_capture(const std::string& path, long& lines) {
    std::ifstream in(path, std::ios::binary);
    std::string text, line;
    lines = 0;
    while (std::getline(in, line)) {
        text += line + "\r\n";
        ++lines;
    }
    return text;
}

std::string own_config(const std::string& locator) {
    return "[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
           "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=" +
           locator + "\r\nMyQRG=144.800\r\n";
}

LiveMonitor::LiveMonitor(const std::string& cli, const std::string& folder, quint16 spot_port,
                         bool dashboard) {
    // Port 0 lets the system pick a free port, so start() has to read the real one from what the
    // monitor prints.
    QStringList arguments{"monitor",     "--server",
                          "--port",      "0",
                          "--listen",    "127.0.0.1",
                          "--data-dir",  QString::fromStdString(folder),
                          "--spot-host", "127.0.0.1:" + QString::number(spot_port)};
    if (dashboard)
        arguments << "--http"
                  << "127.0.0.1:0";
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QString::fromStdString(cli), arguments);
}

LiveMonitor::~LiveMonitor() {
    stop();
}

bool LiveMonitor::start() {
    const QRegularExpression server("listens on port (\\d+)");
    const QRegularExpression http("dashboard on http://127\\.0\\.0\\.1:(\\d+)/");
    const bool told = wait_for(
        [&] {
            // Output is gathered across calls, so a message that arrives in pieces can still
            // match.
            err_ += process_.readAllStandardError();
            const QString text = QString::fromUtf8(err_);
            if (auto m = server.match(text); m.hasMatch())
                server_port_ = static_cast<quint16>(m.captured(1).toUInt());
            if (auto m = http.match(text); m.hasMatch())
                http_port_ = static_cast<quint16>(m.captured(1).toUInt());
            // The dashboard port is awaited only if --http was passed; otherwise http_port_ stays
            // 0.
            return server_port_ != 0 &&
                   (http_port_ != 0 || !process_.arguments().contains("--http"));
        },
        kStartMs);
    if (!told) {
        std::fprintf(stderr, "the monitor did not start: %s\n", err_.constData());
        return false;
    }
    device_.connectToHost(QHostAddress::LocalHost, server_port_);
    if (!device_.waitForConnected(kStartMs))
        return false;
    device_.write(kLogin);
    return wait_for([&] { return device_.readAll().contains("logresp"); }, kStartMs);
}

void LiveMonitor::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    process_.waitForFinished(10000);
}

StreamClient::StreamClient(quint16 port, const char* target) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
        const QByteArray bytes = socket_.readAll();
        received_ += bytes.size();
        recent_ += bytes;
        // Past 1 MiB only the newest 512 KiB stay: 1,048,577 bytes lose the first 524,289. Cutting
        // to half spares a cut on every later read.
        if (recent_.size() > kRecentBytes)
            recent_.remove(0, recent_.size() - kRecentBytes / 2);
    });
    socket_.connectToHost(QHostAddress::LocalHost, port);
    socket_.waitForConnected(5000);
    socket_.write(QByteArray("GET ") + target + " HTTP/1.1\r\nHost: bench\r\n\r\n");
}

}  // namespace quorvane::bench
