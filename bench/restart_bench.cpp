// The whole start of `quorvane-cli monitor` on a data folder whose history holds many stations
// spotted in the last minutes and many receptions after them (a flood of invented callsigns):
// the time from starting the process until it listens (server mode), and until it has
// connected to a KISS TNC on 127.0.0.1, each the median of several runs; the same on a folder
// without a history shows what any start costs. Goal: under 200 ms with 40,000 stations spotted
// and 1,000,000 receptions after them. On a machine shared with other work the wall time
// includes waiting for a core, so the processor time the monitor had until then is given too.
//
//   restart_bench [QUORVANE_CLI]
// Environment: STATIONS (default 40000), LATER (default 1000000), RUNS (default 5),
// TIMEOUT_S (default 600: a start that takes longer is reported as not done).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "history/history.h"
#include "process_cpu.h"

namespace {

using namespace quorvane;

long from_environment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : fallback;
}

LocalDateTime seconds_before(const LocalDateTime& now, long seconds) {
    return from_local_seconds(to_local_seconds(now) - std::chrono::seconds(seconds));
}

std::string station_callsign(long i) {
    return "FL" + std::to_string(i);
}

// Every station spotted between 10 and 6 minutes ago, then `later` receptions of them as DX
// (not spotted: each stays a recent spot) up to a second ago.
bool make_history(const std::string& path, long stations, long later) {
    const LocalDateTime now = SystemClock().now();
    history::History store(path, nullptr);
    for (long i = 0; i < stations; ++i) {
        store.add(history::Reception{seconds_before(now, 600 - i * 240 / stations),
                                     station_callsign(i), "IN80DJ", 1500, 230, true});
    }
    for (long j = 0; j < later; ++j) {
        store.add(history::Reception{seconds_before(now, 359 - j * 358 / later),
                                     station_callsign(j % stations), "IN80DJ", 1500, 230, false});
    }
    return store.commit() && store.written() == static_cast<std::uint64_t>(stations + later);
}

void write_config(const std::string& folder) {
    std::ofstream(folder + "/config.ini", std::ios::binary)
        << "[OPTIONS]\r\nServer=1\r\nMonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\n"
           "MyLocator=JN58TD\r\nMyQRG=144.800\r\n";
}

quint16 free_port() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// One start: wall and processor milliseconds until it was ready.
struct StartTime {
    double wall_ms = 0;
    double cpu_ms = 0;
};

bool wait_for(const std::function<bool()>& done, const QDeadlineTimer& deadline) {
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The time from starting the monitor until `ready` says so; nothing when it did not.
std::optional<StartTime> time_start(const std::string& cli, const QStringList& arguments,
                                    const std::function<bool()>& ready, long timeout_s) {
    QProcess monitor;
    monitor.setStandardOutputFile(QProcess::nullDevice());
    monitor.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    monitor.start(QString::fromStdString(cli), arguments);
    const bool done = wait_for(ready, QDeadlineTimer(timeout_s * 1000));
    const StartTime time{static_cast<double>(clock.nsecsElapsed()) / 1e6,
                         process_cpu_seconds(monitor.processId()) * 1000};
    monitor.terminate();
    if (!monitor.waitForFinished(60000))
        monitor.kill();
    monitor.waitForFinished(10000);
    if (!done)
        return std::nullopt;
    return time;
}

// Server mode: listening once a connection to its port goes through.
std::optional<StartTime> until_listening(const std::string& cli, const std::string& folder,
                                         long timeout_s) {
    const quint16 port = free_port();
    QTcpSocket probe;
    auto listening = [&] {
        probe.abort();
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(2);
    };
    return time_start(cli,
                      {"monitor", "--server", "--port", QString::number(port), "--data-dir",
                       QString::fromStdString(folder), "--spot-host", "127.0.0.1:9"},
                      listening, timeout_s);
}

// A KISS TNC over TCP: connected once the TNC takes the connection.
std::optional<StartTime> until_connected(const std::string& cli, const std::string& folder,
                                         long timeout_s) {
    QTcpServer tnc;
    if (!tnc.listen(QHostAddress::LocalHost, 0))
        return std::nullopt;
    return time_start(
        cli,
        {"monitor", "--kiss", "127.0.0.1:" + QString::number(tnc.serverPort()), "--data-dir",
         QString::fromStdString(folder), "--spot-host", "127.0.0.1:9"},
        [&tnc] { return tnc.hasPendingConnections(); }, timeout_s);
}

using Measure =
    std::function<std::optional<StartTime>(const std::string&, const std::string&, long)>;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const Measure& measure, const std::string& cli,
            const std::string& folder, long runs, long timeout_s) {
    std::vector<double> wall, cpu;
    for (long i = 0; i < runs; ++i) {
        const std::optional<StartTime> time = measure(cli, folder, timeout_s);
        if (!time) {
            std::printf("%-42s not done within %ld s\n", what, timeout_s);
            return;
        }
        wall.push_back(time->wall_ms);
        cpu.push_back(time->cpu_ms);
    }
    std::printf("%-42s median %7.1f ms wall (fastest %6.1f), %6.1f ms CPU; %ld runs\n", what,
                median(wall), *std::min_element(wall.begin(), wall.end()), median(cpu), runs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string cli = argc > 1 ? argv[1] : QUORVANE_CLI;
    const long stations = std::max(1L, from_environment("STATIONS", 40000));
    const long later = from_environment("LATER", 1000000);
    const long runs = std::max(1L, from_environment("RUNS", 5));
    const long timeout_s = from_environment("TIMEOUT_S", 600);

    QTemporaryDir bare_dir, kept_dir;
    const std::string bare = bare_dir.path().toStdString();
    const std::string kept = kept_dir.path().toStdString();
    write_config(bare);
    write_config(kept);
    QElapsedTimer making;
    making.start();
    if (!make_history(history::history_file_in(kept), stations, later)) {
        std::fprintf(stderr, "restart_bench: the history could not be made\n");
        return 1;
    }
    std::printf("quorvane-cli: %s\n", cli.c_str());
    std::printf(
        "history: %ld stations spotted 10 to 6 minutes ago, %ld receptions after them "
        "(made in %.1f s)\n\n",
        stations, later, static_cast<double>(making.elapsed()) / 1000);

    report("no history: start until listening", until_listening, cli, bare, runs, timeout_s);
    report("no history: start until connected (KISS)", until_connected, cli, bare, runs, timeout_s);
    report("history: start until listening", until_listening, cli, kept, runs, timeout_s);
    report("history: start until connected (KISS)", until_connected, cli, kept, runs, timeout_s);
    std::printf("\ngoal: under 200 ms with the history\n");
    return 0;
}
