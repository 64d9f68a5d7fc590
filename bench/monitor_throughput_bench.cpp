// The real capture pushed through a live `quorvane-cli monitor --server` on 127.0.0.1, as fast as
// the socket takes it: lines per second and config.ini writes, once with nothing learned yet and
// once with every station known. With --sse-clients N, the monitor serves its dashboard and N
// clients of its event stream read every update meanwhile.
//
//   monitor_throughput_bench [--sse-clients N] [QUORVANE_CLI [CAPTURE]]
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "live_monitor.h"

#include "process_cpu.h"

namespace {

using namespace quorvane::bench;

constexpr int kPasses = 2;
// The receiver hands the last lines on once the link has been quiet this long (link_timing.h):
// a wait at the end of each pass, not time spent on the lines.
constexpr double kQuietSeconds = 0.2;
constexpr int kTimeoutMs = 600000;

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
    QStringList arguments = application.arguments().mid(1);
    int stream_clients = 0;
    if (arguments.size() >= 2 && arguments.front() == "--sse-clients") {
        stream_clients = arguments.at(1).toInt();
        arguments = arguments.mid(2);
    }
    const std::string cli = arguments.size() > 0 ? arguments.at(0).toStdString() : QUORVANE_CLI;
    const std::string capture = arguments.size() > 1
                                    ? arguments.at(1).toStdString()
                                    : std::string(QUORVANE_SHARED_DATA_DIR) + "/aprs-real.txt";
    long lines = 0;
    const std::string text = read_capture(capture, lines);
    if (lines == 0) {
        std::fprintf(stderr, "monitor_throughput_bench: no capture at %s\n", capture.c_str());
        return 0;
    }

    QTemporaryDir folder;
    const std::string data = folder.path().toStdString();
    std::ofstream(data + "/config.ini", std::ios::binary) << own_config("JO90MA");
    ConfigWrites writes(data);
    QUdpSocket spots;
    spots.bind(QHostAddress::LocalHost, 0);
    LiveMonitor monitor(cli, data, spots.localPort(), stream_clients > 0);
    if (!monitor.start()) {
        std::fprintf(stderr, "monitor_throughput_bench: the monitor did not listen\n");
        return 1;
    }
    QTcpSocket& device = monitor.device();
    std::vector<std::unique_ptr<StreamClient>> clients;
    for (int i = 0; i < stream_clients; ++i)
        clients.push_back(std::make_unique<StreamClient>(monitor.http_port()));
    writes.take();

    std::printf(
        "%ld lines of %s through quorvane-cli monitor --server on 127.0.0.1, %d clients "
        "of its dashboard's event stream\n",
        lines, capture.c_str(), stream_clients);
    for (int pass = 1; pass <= kPasses; ++pass) {
        // The last line is a far station heard directly, new in each pass: its spot says that
        // every line before it was processed.
        const std::string marker = "ZZ9EN" + std::to_string(pass);
        const std::string last = marker + ">APRS,qAR,N0CALL-10:!4903.50N/07201.75W-\r\n";
        QElapsedTimer clock;
        clock.start();
        const double cpu_before = process_cpu_seconds(monitor.pid());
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
        const double cpu = process_cpu_seconds(monitor.pid()) - cpu_before;
        if (!done) {
            std::fprintf(stderr, "monitor_throughput_bench: pass %d did not finish\n", pass);
            return 1;
        }
        // Every client had every update: the marker's DX line reached each.
        const bool all_read = wait_for(
            [&] {
                for (const auto& client : clients) {
                    if (!client->saw(QByteArray::fromStdString(" - " + marker + " in ")))
                        return false;
                }
                return true;
            },
            kTimeoutMs);
        std::printf(
            "pass %d (%s): %.0f lines/s (%.2f s; %.0f lines/s without the %.1f s quiet wait "
            "before the last lines), %.0f lines per second of the monitor's processor time "
            "(%.2f s), config.ini written %ld times%s\n",
            pass, pass == 1 ? "stations new" : "stations known", (lines + 1) / seconds, seconds,
            (lines + 1) / (seconds - kQuietSeconds), kQuietSeconds, (lines + 1) / cpu, cpu,
            writes.take(),
            clients.empty() ? ""
            : all_read      ? ", every client read every update"
                            : ", A CLIENT FELL BEHIND");
    }
    std::printf("peak memory of the monitor (VmHWM): %ld kB\n", peak_memory_kb(monitor.pid()));
    monitor.stop();
    std::printf("at the stop: config.ini written %ld times\n", writes.take());
    return 0;
}
