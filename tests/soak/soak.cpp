// Soak run of quorvane-cli monitor in server mode: a device played on 127.0.0.1 sends a long
// mix of real traffic, DX packets whose spots are predicted, garbage, over-long lines, NUL
// bytes, lines cut across chunks and bursts, and reconnects along the way. At the end the
// program must be alive, every predicted spot must have arrived once and as predicted, the
// resident memory must not have grown by more than 20 % from the 20 % mark of the run (the
// warm-up before it fills what a running station keeps: its stations, the history's caches),
// and config.ini must parse and hold every station learned from the DX packets. In a long run
// (a million lines or more) memory may grow by at most 1 MB from that mark and never reach
// 30 MB. The growth since line 10,000 is reported too.
//
//   quorvane_soak --cli PATH [--lines N] [--reconnects R] [--seed S] [--data KEPT_FOLDER]
//                 [--memory-report-only]
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/callsign.h"
#include "settings/ini_document.h"
#include "settings/settings.h"
#include "soak_device.h"
#include "soak_traffic.h"
#include "support/app_version.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "support/test_environment.h"
#include "support/told_port.h"

namespace quorvane::soak {
namespace {

constexpr std::string_view kOwnCallsign = "N0CALL";
constexpr std::string_view kOwnLocator = "JN58TD";
constexpr std::string_view kDeviceCallsign = "N0CALL-10";
constexpr std::uint64_t kMemoryBaselineLines = 10000;
constexpr double kMemoryGrowthAllowed = 0.20;
constexpr std::uint64_t kLongRunLines = 1000000;
constexpr long kLateGrowthAllowedKb = 1024;  // from the 20 % mark, in a long run
constexpr long kPeakAllowedKb = 30 * 1024;
constexpr int kSpotWaitMs = 60000;
// The device stays at most this many DX packets (a few thousand lines) ahead of the program, so
// that the line counts (the memory baseline, the reconnections, lines per second) are of lines
// the program has read, not of lines waiting in the kernel's buffers.
constexpr std::size_t kMostDxAhead = 10;
// One DX packet in 200 lines, but about a thousand in a long run: each is a new station that
// config.ini and the DX table keep for good (some 350 bytes each), and the memory rule is
// there to find leaks, not to count stations.
constexpr std::uint64_t kFewestLinesPerDx = 200;
constexpr std::uint64_t kMostDx = 1000;

struct Settings {
    std::string cli;
    std::uint64_t lines = 20000;
    int reconnects = 10;
    unsigned seed = 1;
    std::string data_folder;  // kept afterwards, with the trace switched on (for a diagnosis)
    // A sanitizer build's allocator pads every block and keeps freed ones in quarantine, so its
    // resident memory says little about the program's: the figures are shown, not checked.
    bool memory_report_only = false;
};

struct Figures {
    std::vector<std::pair<std::uint64_t, long>> rss_series;  // (lines, kB) at each reconnection
    std::uint64_t lines = 0;
    double seconds = 0;
    std::uint64_t bytes = 0;
    long rss_baseline_kb = 0;
    std::uint64_t late_baseline_lines = 0;  // the 20 % mark
    long rss_late_baseline_kb = 0;
    long rss_end_kb = 0;
    long rss_peak_kb = 0;
    std::size_t predicted = 0;
    std::size_t received_predicted = 0;
    std::size_t other_spots = 0;
};

int failures = 0;

void check(bool ok, const std::string& what) {
    if (ok)
        return;
    ++failures;
    std::fprintf(stderr, "SOAK FAILED: %s\n", what.c_str());
}

std::optional<Settings> parse_arguments(const QStringList& arguments) {
    Settings s;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (a == "--cli" && has_value) {
            s.cli = arguments[++i].toStdString();
        } else if (a == "--lines" && has_value) {
            s.lines = arguments[++i].toULongLong();
        } else if (a == "--reconnects" && has_value) {
            s.reconnects = arguments[++i].toInt();
        } else if (a == "--memory-report-only") {
            s.memory_report_only = true;
        } else if (a == "--data" && has_value) {
            s.data_folder = arguments[++i].toStdString();
        } else if (a == "--seed" && has_value) {
            s.seed = arguments[++i].toUInt();
        } else {
            return std::nullopt;
        }
    }
    if (s.cli.empty() || s.lines < kMemoryBaselineLines + 1)
        return std::nullopt;
    return s;
}

std::string first_config(bool trace) {
    return "[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
           "MonitorOnStarup=0\r\nTrace=" +
           std::string(trace ? "1" : "0") + "\r\nMyStationId=" + std::string(kOwnCallsign) +
           "\r\nMyLocator=" + std::string(kOwnLocator) + "\r\nMyQRG=144.800\r\n";
}

// A memory figure of a process in kB from /proc (VmRSS: resident now, VmHWM: the peak of it);
// 0 when it cannot be read.
long status_kb(qint64 pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

long resident_kb(qint64 pid) {
    return status_kb(pid, "VmRSS:");
}

std::string expected_datagram(const std::string& callsign) {
    return "APRS|" + std::string(kOwnCallsign) + "|" + std::string(kOwnLocator) + "|144800|" +
           callsign + "|" + std::string(kDxLocator) + "|" + test::app_version();
}

// Collects spot datagrams: per callsign of a predicted spot, every datagram seen.
class Collector {
  public:
    bool bind() {
        if (!socket_.bind(QHostAddress::LocalHost, 0))
            return false;
        // Room for the bursts of spots a 64 KiB block of real traffic gives (the kernel may
        // grant less; the soak reads the socket whenever it waits, too).
        socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
        return true;
    }
    quint16 port() const { return socket_.localPort(); }
    void drain() {
        while (socket_.hasPendingDatagrams()) {
            const std::string datagram = socket_.receiveDatagram().data().toStdString();
            const std::string callsign = field(datagram, 4);
            if (is_dx_callsign(callsign)) {
                seen_[callsign].push_back(datagram);
            } else {
                ++others_;
            }
        }
    }
    // Waits until `count` predicted callsigns have been seen, or the time is up.
    bool wait_for(std::size_t count, int timeout_ms) {
        QElapsedTimer timer;
        timer.start();
        while (seen_.size() < count && timer.elapsed() < timeout_ms) {
            socket_.waitForReadyRead(100);
            drain();
        }
        return seen_.size() >= count;
    }
    const std::map<std::string, std::vector<std::string>>& seen() const { return seen_; }
    std::size_t others() const { return others_; }

  private:
    static std::string field(const std::string& text, int wanted) {
        std::size_t start = 0;
        for (int i = 0; i < wanted; ++i) {
            start = text.find('|', start);
            if (start == std::string::npos)
                return {};
            ++start;
        }
        return text.substr(start, text.find('|', start) - start);
    }
    QUdpSocket socket_;
    std::map<std::string, std::vector<std::string>> seen_;
    std::size_t others_ = 0;
};

// The first predicted callsign without a spot (its DX packet carries its line number).
std::string first_missing(const Collector& collector, const std::vector<std::string>& predicted) {
    for (const std::string& callsign : predicted) {
        if (!collector.seen().contains(callsign))
            return callsign;
    }
    return "none";
}

void check_spots(const Collector& collector, const std::vector<std::string>& predicted,
                 Figures& figures) {
    figures.predicted = predicted.size();
    for (const std::string& callsign : predicted) {
        const auto found = collector.seen().find(callsign);
        if (found == collector.seen().end()) {
            check(false, "no spot for " + callsign);
            continue;
        }
        ++figures.received_predicted;
        check(found->second.size() == 1, "spot for " + callsign + " arrived " +
                                             std::to_string(found->second.size()) + " times");
        check(found->second.front() == expected_datagram(callsign),
              "spot for " + callsign + " reads " + found->second.front());
    }
    check(collector.seen().size() == predicted.size(),
          std::to_string(collector.seen().size()) + " callsigns of DX packets spotted, " +
              std::to_string(predicted.size()) + " predicted");
    figures.other_spots = collector.others();
}

void check_config(const std::string& folder, const std::vector<std::string>& predicted) {
    std::ifstream in(folder + "/config.ini", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string once = settings::IniDocument::parse(bytes).serialize();
    check(once == bytes, "config.ini is not as the program writes it (CR LF lines)");
    settings::Settings store(folder);
    check(store.read_option("MyStationId", "?") == kOwnCallsign, "MyStationId lost");
    check(store.read_option("MyLocator", "?") == kOwnLocator, "MyLocator lost");
    std::size_t missing = 0;
    for (const std::string& callsign : predicted) {
        if (store.lookup_station_locator(callsign) != kDxLocator)
            ++missing;
    }
    check(missing == 0, std::to_string(missing) + " learned stations missing from config.ini");
}

// A station that has run for months knows its neighbours: config.ini already holds the stations
// of the real traffic before monitoring starts, learned by a replay of it. The memory then
// measures what the long run adds (the DX packets' new stations, the DX table), not the first
// sight of 17,000 stations, and the lines per second are of a station in its steady state.
bool warm_up(const std::string& cli, const std::string& folder, const std::string& real_file) {
    QProcess replay;
    replay.setStandardOutputFile(QProcess::nullDevice());
    replay.start(QString::fromStdString(cli),
                 {"replay", "--quiet", "--data-dir", QString::fromStdString(folder),
                  QString::fromStdString(real_file)});
    const bool ok = replay.waitForFinished(300000) && replay.exitStatus() == QProcess::NormalExit &&
                    replay.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "soak: the warm-up replay failed: %s\n",
                     replay.readAllStandardError().constData());
    return ok;
}

int run(const Settings& s) {
    test::TempDir dir;
    const std::string folder = s.data_folder.empty() ? dir.file("data") : s.data_folder;
    QDir().mkpath(QString::fromStdString(folder));
    std::ofstream(folder + "/config.ini", std::ios::binary) << first_config(!s.data_folder.empty());

    const std::optional<std::string> real_file = test::shared_data_file("aprs-real.txt");
    if (real_file && !warm_up(s.cli, folder, *real_file))
        return 1;

    Collector collector;
    if (!collector.bind()) {
        std::fprintf(stderr, "soak: no loopback ports\n");
        return 1;
    }
    QProcess program;
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QString::fromStdString(dir.file("stderr.txt")));
    // A small quarantine, so that a sanitizer build's memory figures mean what they say.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=8");
    program.setProcessEnvironment(environment);
    program.start(
        QString::fromStdString(s.cli),
        {"monitor", "--server", "--port", "0", "--data-dir", QString::fromStdString(folder),
         "--spot-host", "127.0.0.1:" + QString::number(collector.port())});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "soak: %s does not start\n", s.cli.c_str());
        return 1;
    }
    const qint64 pid = program.processId();
    // The program takes a free port and tells which.
    quint16 port = 0;
    test::wait_for(
        [&] {
            port = test::told_server_port(test::read_file(dir.file("stderr.txt")));
            return port != 0 || program.state() == QProcess::NotRunning;
        },
        20000);
    if (port == 0) {
        std::fprintf(stderr, "soak: %s told no server port: %s\n", s.cli.c_str(),
                     test::read_file(dir.file("stderr.txt")).c_str());
        return 1;
    }

    Traffic traffic(s.seed, real_file,
                    std::max<std::uint64_t>(kFewestLinesPerDx, s.lines / kMostDx));
    Device device(port, std::string(kDeviceCallsign), aprs_passcode(kDeviceCallsign), s.seed);
    device.set_while_waiting([&collector] { collector.drain(); });
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    check(device.connect_and_log_in(), "the first login was not verified");
    const std::uint64_t reconnect_every = s.lines / (s.reconnects + 1);
    const std::uint64_t late_mark = std::max(kMemoryBaselineLines, s.lines / 5);
    std::uint64_t sent = 0;
    while (sent < s.lines && failures == 0) {
        if (traffic.predicted().size() > collector.seen().size() + kMostDxAhead)
            collector.wait_for(traffic.predicted().size() - kMostDxAhead, kSpotWaitMs);
        const std::uint64_t batch = std::min<std::uint64_t>(traffic.batch_size(), s.lines - sent);
        const std::uint64_t before = sent;
        std::string bytes;
        for (std::uint64_t i = 0; i < batch; ++i, ++sent)
            bytes += traffic.next_line();
        figures.bytes += bytes.size();
        device.send(bytes, traffic.cut_style());
        collector.drain();
        const bool baseline = before < kMemoryBaselineLines && sent >= kMemoryBaselineLines;
        const bool late_baseline = before < late_mark && sent >= late_mark;
        const bool reconnect = sent / reconnect_every != before / reconnect_every &&
                               sent < s.lines && device.reconnects() < s.reconnects;
        if (baseline || late_baseline || reconnect) {
            // Everything sent so far has been read once the marker's spot is here.
            device.send(traffic.marker_line(), CutStyle::kBurst);
            ++sent;
            device.settle();
            if (!collector.wait_for(traffic.predicted().size(), kSpotWaitMs))
                check(false, "spots missing after " + std::to_string(sent) +
                                 " lines: " + first_missing(collector, traffic.predicted()));
        }
        if (baseline)
            figures.rss_baseline_kb = resident_kb(pid);
        if (late_baseline) {
            figures.late_baseline_lines = sent;
            figures.rss_late_baseline_kb = resident_kb(pid);
        }
        if (reconnect) {
            figures.rss_series.emplace_back(sent, resident_kb(pid));
            check(device.reconnect(), "a login after a reconnection was not verified");
        }
        check(program.state() == QProcess::Running, "quorvane-cli ended during the run");
    }
    device.send(traffic.marker_line(), CutStyle::kBurst);
    ++sent;
    device.settle();
    collector.wait_for(traffic.predicted().size(), kSpotWaitMs);
    QThread::msleep(1000);  // a spot sent twice would come now
    collector.drain();
    figures.seconds = clock.elapsed() / 1000.0;
    figures.lines = sent;

    check(program.state() == QProcess::Running, "quorvane-cli is not alive at the end");
    figures.rss_end_kb = resident_kb(pid);
    figures.rss_peak_kb = status_kb(pid, "VmHWM:");
    check(figures.rss_baseline_kb > 0 && figures.rss_late_baseline_kb > 0 && figures.rss_end_kb > 0,
          "no resident memory figures");
    check(s.memory_report_only ||
              figures.rss_end_kb <= figures.rss_late_baseline_kb * (1 + kMemoryGrowthAllowed),
          "resident memory grew more than 20 % from the 20 % mark");
    const bool long_run = s.lines >= kLongRunLines && !s.memory_report_only;
    check(!long_run || figures.rss_end_kb - figures.rss_late_baseline_kb <= kLateGrowthAllowedKb,
          "resident memory grew more than 1 MB from the 20 % mark");
    check(!long_run || figures.rss_peak_kb < kPeakAllowedKb, "resident memory reached 30 MB");
    device.disconnect();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    check(program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit &&
              program.exitCode() == 0,
          "quorvane-cli did not end with status 0 on SIGTERM");
    check_spots(collector, traffic.predicted(), figures);
    check_config(folder, traffic.predicted());

    std::printf(
        "soak: %llu lines (%.1f MB) in %.1f s: %.0f lines/s; %d reconnects; "
        "%s\n",
        static_cast<unsigned long long>(s.lines), figures.bytes / 1e6, figures.seconds,
        s.lines / figures.seconds, device.reconnects(), traffic.summary().c_str());
    std::printf("soak: spots predicted %zu, received %zu (other spots from real traffic %zu)\n",
                figures.predicted, figures.received_predicted, figures.other_spots);
    const auto percent = [](long from, long to) { return from ? 100.0 * (to - from) / from : 0.0; };
    std::printf("soak: resident memory after %llu lines %ld kB, at the end %ld kB (%+.1f %%)\n",
                static_cast<unsigned long long>(kMemoryBaselineLines), figures.rss_baseline_kb,
                figures.rss_end_kb, percent(figures.rss_baseline_kb, figures.rss_end_kb));
    std::printf(
        "soak: resident memory at the 20 %% mark (%llu lines) %ld kB, growth to the end %+ld kB "
        "(%+.1f %%); peak %ld kB%s\n",
        static_cast<unsigned long long>(figures.late_baseline_lines), figures.rss_late_baseline_kb,
        figures.rss_end_kb - figures.rss_late_baseline_kb,
        percent(figures.rss_late_baseline_kb, figures.rss_end_kb), figures.rss_peak_kb,
        s.memory_report_only      ? " [not checked: sanitizer build]"
        : s.lines < kLongRunLines ? " [1 MB and 30 MB checked in runs of a million lines or more]"
                                  : "");
    std::printf("soak: resident memory (lines: kB):");
    const std::size_t step = std::max<std::size_t>(1, figures.rss_series.size() / 10);
    for (std::size_t i = 0; i < figures.rss_series.size(); i += step) {
        std::printf(" %llu: %ld", static_cast<unsigned long long>(figures.rss_series[i].first),
                    figures.rss_series[i].second);
    }
    std::printf("\n");
    if (failures != 0) {
        std::ifstream err(dir.file("stderr.txt"));
        std::fprintf(stderr, "quorvane-cli standard error:\n%s\n",
                     std::string(std::istreambuf_iterator<char>(err), {}).c_str());
    }
    std::printf("soak: %s\n", failures == 0 ? "PASSED" : "FAILED");
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quorvane::soak

int main(int argc, char** argv) {
    quorvane::test::pin_environment();
    QCoreApplication app(argc, argv);
    const auto settings = quorvane::soak::parse_arguments(QCoreApplication::arguments());
    if (!settings) {
        std::fprintf(stderr,
                     "usage: quorvane_soak --cli PATH [--lines N (> 10000)] [--reconnects R] "
                     "[--seed S]\n");
        return 2;
    }
    return quorvane::soak::run(*settings);
}
