// The real capture pushed through a live `quorvane-cli monitor --server` on 127.0.0.1, as fast as
// the socket takes it: lines per second and config.ini writes, once with nothing learned yet and
// once with every station known.
//
//   monitor_throughput_bench [QUORVANE_CLI [CAPTURE]]
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "process_cpu.h"

namespace {

constexpr int kPasses = 2;
// The receiver hands the last lines on once the link has been quiet this long (link_timing.h):
// a wait at the end of each pass, not time spent on the lines.
constexpr double kQuietSeconds = 0.2;
constexpr int kTimeoutMs = 600000;
// The device logs in as the own station's IGate, with the passcode of N0CALL.
constexpr const char* kLogin = "user N0CALL-10 pass 13023 vers bench 1.0\r\n";

bool wait_for(const std::function<bool()>& done, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

quint16 free_port() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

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

// Counts the times config.ini is replaced (each save renames a new file over it).
class ConfigWrites {
  public:
    explicit ConfigWrites(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~ConfigWrites() { ::close(fd_); }
    long take() {
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name) == "config.ini")
                    ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        const long count = count_;
        count_ = 0;
        return count;
    }

  private:
    int fd_;
    long count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string cli = argc > 1 ? argv[1] : QUORVANE_CLI;
    const std::string capture =
        argc > 2 ? argv[2] : std::string(QUORVANE_SHARED_DATA_DIR) + "/aprs-real.txt";
    long lines = 0;
    const std::string text = read_capture(capture, lines);
    if (lines == 0) {
        std::fprintf(stderr, "monitor_throughput_bench: no capture at %s\n", capture.c_str());
        return 0;
    }

    QTemporaryDir folder;
    const std::string data = folder.path().toStdString();
    std::ofstream(data + "/config.ini", std::ios::binary)
        << "[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
           "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=JO90MA\r\n"
           "MyQRG=144.800\r\n";
    ConfigWrites writes(data);
    QUdpSocket spots;
    spots.bind(QHostAddress::LocalHost, 0);
    const quint16 port = free_port();
    QProcess monitor;
    monitor.setStandardOutputFile(QProcess::nullDevice());
    monitor.start(
        QString::fromStdString(cli),
        {"monitor", "--server", "--port", QString::number(port), "--data-dir", folder.path(),
         "--spot-host", "127.0.0.1:" + QString::number(spots.localPort())});
    QTcpSocket device;
    const bool up = wait_for(
        [&] {
            if (device.state() == QAbstractSocket::UnconnectedState)
                device.connectToHost(QHostAddress::LocalHost, port);
            return device.state() == QAbstractSocket::ConnectedState;
        },
        10000);
    if (!up) {
        std::fprintf(stderr, "monitor_throughput_bench: the monitor did not listen\n");
        return 1;
    }
    device.write(kLogin);
    wait_for([&] { return device.readAll().contains("logresp"); }, 5000);
    writes.take();

    std::printf("%ld lines of %s through quorvane-cli monitor --server on 127.0.0.1\n", lines,
                capture.c_str());
    for (int pass = 1; pass <= kPasses; ++pass) {
        // The last line is a far station heard directly, new in each pass: its spot says that
        // every line before it was processed.
        const std::string marker = "ZZ9EN" + std::to_string(pass);
        const std::string last = marker + ">APRS,qAR,N0CALL-10:!4903.50N/07201.75W-\r\n";
        QElapsedTimer clock;
        clock.start();
        const double cpu_before = process_cpu_seconds(monitor.processId());
        device.write(text.data(), static_cast<qint64>(text.size()));
        device.write(last.data(), static_cast<qint64>(last.size()));
        const bool done = wait_for(
            [&] {
                device.readAll();
                while (spots.hasPendingDatagrams()) {
                    if (spots.receiveDatagram().data().contains(marker.c_str()))
                        return true;
                }
                return false;
            },
            kTimeoutMs);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double cpu = process_cpu_seconds(monitor.processId()) - cpu_before;
        if (!done) {
            std::fprintf(stderr, "monitor_throughput_bench: pass %d did not finish\n", pass);
            return 1;
        }
        std::printf(
            "pass %d (%s): %.0f lines/s (%.2f s; %.0f lines/s without the %.1f s quiet wait "
            "before the last lines), %.0f lines per second of the monitor's processor time "
            "(%.2f s), config.ini written %ld times\n",
            pass, pass == 1 ? "stations new" : "stations known", (lines + 1) / seconds, seconds,
            (lines + 1) / (seconds - kQuietSeconds), kQuietSeconds, (lines + 1) / cpu, cpu,
            writes.take());
    }
    monitor.terminate();
    monitor.waitForFinished(10000);
    std::printf("at the stop: config.ini written %ld times\n", writes.take());
    return 0;
}
