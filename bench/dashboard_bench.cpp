// The dashboard of a live `quorvane-cli monitor --server --http` on 127.0.0.1: how soon a line
// reaches a browser's stream, what a page load costs, and the monitor's peak memory over minutes
// of line traffic with 32 clients reading every update against none. A timed program, not a
// Google Benchmark: it plays the device and the browsers itself.
//
//   dashboard_bench [--soak-seconds S] [--rate LINES_PER_S] [QUORVANE_CLI [CAPTURE]]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "live_monitor.h"

namespace {

using namespace quorvane::bench;

constexpr int kClients = 32;
constexpr int kLatencySamples = 200;
constexpr int kLatencySpacingMs = 300;  // longer than the link's 200 ms quiet wait
constexpr int kPageLoads = 50;
constexpr int kWaitMs = 30000;

// Spots are not what is measured here: they are taken and dropped.
void drop_spots(QUdpSocket& spots) {
    // Called from the waits and from the soak loop, so the socket's receive queue is emptied as
    // the run goes on.
    while (spots.hasPendingDatagrams())
        spots.receiveDatagram();
}

// Takes its own copy, since sorting would otherwise reorder the caller's samples. No samples give
// 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank on indexes 0 to n-1, rounded to the closest. With 200 samples a share of 0.99
    // gives 0.99 * 199 + 0.5 = 197.51, so index 197; the median gives 100.0, the upper of the two
    // middle values.
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// One monitor with all it talks to. Members are destroyed in reverse order: the clients first,
// then the monitor, the spot socket, and last the folder, so the data folder outlives the monitor
// that works in it.
struct Run {
    QTemporaryDir folder;
    QUdpSocket spots;
    std::unique_ptr<LiveMonitor> monitor;
    std::vector<std::unique_ptr<StreamClient>> clients;

    // False if the monitor does not start or if one of the clients has no first state within
    // kWaitMs. With no clients the check holds at once.
    bool start(const std::string& cli, bool dashboard, int clients_count) {
        // The stream is a temporary, closed at the end of this statement, so the config is written
        // out before the monitor starts.
        std::ofstream(folder.path().toStdString() + "/config.ini", std::ios::binary)
            << own_config("JO90MA");
        // Port 0 lets the system choose; the bind has to come before localPort() is read for the
        // monitor's arguments.
        spots.bind(QHostAddress::LocalHost, 0);
        monitor = std::make_unique<LiveMonitor>(cli, folder.path().toStdString(), spots.localPort(),
                                                dashboard);
        if (!monitor->start())
            return false;
        for (int i = 0; i < clients_count; ++i)
            clients.push_back(std::make_unique<StreamClient>(monitor->http_port()));
        return wait_for(
            [&] {
                drop_spots(spots);
                for (const auto& client : clients) {
                    if (!client->saw("event: state"))
                        return false;
                }
                return true;
            },
            kWaitMs);
    }
};

// From the write of a line by the device to its update in a client's stream: the raw pane at
// once, the DX records after the link's quiet wait of 200 ms that ends each burst.
void measure_latency(const std::string& cli) {
    // All 32 clients stay open for the whole measurement, but only the one created last is timed;
    // the other 31 are there as load.
    Run run;
    if (!run.start(cli, true, kClients))
        return;
    std::vector<double> raw_ms, dx_ms;
    StreamClient& watched = *run.clients.back();
    for (int i = 0; i < kLatencySamples; ++i) {
        // Each sample has a callsign of its own, ZZ0LAT to ZZ199LAT, and none is contained in
        // another, so text from an earlier sample cannot pass for this one.
        const std::string call = "ZZ" + std::to_string(i) + "LAT";
        const std::string line = call + ">APRS,qAR,N0CALL-10:!4903.50N/07201.75W-\r\n";
        watched.forget();
        QElapsedTimer clock;
        clock.start();
        run.monitor->device().write(line.data(), static_cast<qint64>(line.size()));
        // Negative until the raw pane's text is first seen, so that later polls do not overwrite
        // the time.
        double raw = -1;
        const bool seen = wait_for(
            [&] {
                drop_spots(run.spots);
                // Checked before the DX text, so when one poll finds both, the raw time is still
                // taken, and it is never later than the DX time.
                if (raw < 0 && watched.saw(QByteArray::fromStdString(call + ">APRS")))
                    raw = clock.nsecsElapsed() / 1e6;
                return watched.saw(QByteArray::fromStdString(" - " + call + " in "));
            },
            kWaitMs);
        // One lost line ends the measurement without figures, as percentiles over fewer samples
        // would not be those announced.
        if (!seen) {
            std::printf("latency: sample %d never arrived\n", i);
            return;
        }
        dx_ms.push_back(clock.nsecsElapsed() / 1e6);
        raw_ms.push_back(raw);
        // A condition that never holds makes this a plain pause. It lets the link's quiet wait run
        // out, so each line is a burst of its own.
        wait_for([] { return false; }, kLatencySpacingMs);
    }
    std::printf(
        "latency, line written -> update read by a client (%d clients, %d lines):\n"
        "  raw packets pane: median %.2f ms, p99 %.2f ms\n"
        "  DX records (after the link's 200 ms quiet wait): median %.2f ms, p99 %.2f ms\n",
        kClients, kLatencySamples, percentile(raw_ms, 0.5), percentile(raw_ms, 0.99),
        percentile(dx_ms, 0.5), percentile(dx_ms, 0.99));
}

// One page load as a browser makes it: the page, its script and style on one connection, then
// the event stream up to its first state.
bool load_page(quint16 port, std::int64_t& bytes) {
    // The next request is written only once the previous answer is whole, so the bytes gathered in
    // `answer` belong to one file.
    QTcpSocket files;
    files.connectToHost(QHostAddress::LocalHost, port);
    if (!files.waitForConnected(kWaitMs))
        return false;
    bytes = 0;
    for (const char* path : {"/", "/app.js", "/style.css"}) {
        files.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: bench\r\n\r\n");
        QByteArray answer;
        qsizetype length = -1;
        const bool whole = wait_for(
            [&] {
                answer += files.readAll();
                const qsizetype head_end = answer.indexOf("\r\n\r\n");
                // Until the blank line after the headers is in, Content-Length may be cut short,
                // so nothing is parsed yet.
                if (head_end < 0)
                    return false;
                const qsizetype at = answer.indexOf("Content-Length: ");
                // 16 is the length of "Content-Length: "; the number runs from there to the line's
                // end. For a length of 512 the answer is whole at head_end + 4 + 512 bytes, the 4
                // being the blank line's CRLF pairs.
                length = answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toLongLong();
                return answer.size() >= head_end + 4 + length;
            },
            kWaitMs);
        if (!whole)
            return false;
        bytes += answer.size();
    }
    // Opened after the files, on a connection of its own, so the load time includes a second
    // connect.
    StreamClient stream(port);
    // The event's name can arrive ahead of its data, so the closing brace and the blank line that
    // ends an event are awaited too.
    const bool state =
        wait_for([&] { return stream.saw("event: state") && stream.saw("}\n\n"); }, kWaitMs);
    bytes += stream.received();
    return state;
}

// With the panes full, as after a while of traffic.
void measure_page_load(const std::string& cli, const std::string& capture) {
    Run run;
    if (!run.start(cli, true, 0))
        return;
    // Written behind the capture on the same connection: its DX record in the follower's stream
    // shows that the monitor has read through the whole capture.
    const std::string marker = "ZZ9PAGE>APRS,qAR,N0CALL-10:!4903.50N/07201.75W-\r\n";
    run.monitor->device().write((capture + marker).c_str());
    // Stays connected until the function returns, so the page loads are timed with one other
    // client on the stream.
    StreamClient follower(run.monitor->http_port());
    if (!wait_for([&] { return follower.saw(" - ZZ9PAGE in "); }, 600000))
        return;
    std::vector<double> ms;
    std::int64_t most_bytes = 0;
    for (int i = 0; i < kPageLoads; ++i) {
        std::int64_t bytes = 0;
        QElapsedTimer clock;
        clock.start();
        if (!load_page(run.monitor->http_port(), bytes)) {
            std::printf("page load %d failed\n", i);
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        most_bytes = std::max(most_bytes, bytes);
    }
    std::printf(
        "page load (HTML, script, style, first state with the panes full), %d loads: "
        "%lld bytes at most, median %.2f ms, p99 %.2f ms\n",
        kPageLoads, static_cast<long long>(most_bytes), percentile(ms, 0.5), percentile(ms, 0.99));
}

// Lines at `rate` per second for `seconds`, the capture over and over; the monitor's VmHWM.
long soak_peak_memory(const std::string& cli, const std::string& capture, bool dashboard,
                      int clients, int seconds, int rate) {
    // Each call starts a process of its own. VmHWM never falls during a process's life, so sharing
    // one would carry the first peak into the second figure.
    Run run;
    if (!run.start(cli, dashboard, clients))
        return 0;
    std::vector<std::string> lines;
    // Cuts after each CRLF and keeps it, as the lines are sent as they are: "ab\r\ncd\r\n" gives
    // "ab\r\n" and "cd\r\n". The loop relies on the capture ending in CRLF.
    for (std::size_t at = 0; at < capture.size();) {
        const std::size_t end = capture.find("\r\n", at);
        lines.push_back(capture.substr(at, end + 2 - at));
        at = end + 2;
    }
    QElapsedTimer clock;
    clock.start();
    std::size_t next = 0;
    std::int64_t sent = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        // The count owed since the start, not since the last turn, so a late turn is made up by a
        // larger burst. At 500 lines/s, 20 ms after the start, 10 lines are due.
        const std::int64_t due = clock.elapsed() * rate / 1000;
        std::string burst;
        for (; sent < due; ++sent)
            burst += lines[next++ % lines.size()];
        run.monitor->device().write(burst.data(), static_cast<qint64>(burst.size()));
        wait_for([] { return false; }, 20);
        drop_spots(run.spots);
    }
    // Gives the monitor a second to work off the last burst before its peak is read, which must
    // happen while the process is still there.
    wait_for([] { return false; }, 1000);
    const long peak = peak_memory_kb(run.monitor->pid());
    // -1 means no client looked at yet. The smallest count shows whether every client kept
    // reading; one that stalled would pull it down.
    std::int64_t least = -1;
    for (const auto& client : run.clients)
        least = least < 0 ? client->received() : std::min(least, client->received());
    std::printf("  %s, %d clients: %lld lines in %d s, VmHWM %ld kB%s\n",
                dashboard ? "dashboard" : "no dashboard", clients, static_cast<long long>(sent),
                seconds, peak,
                clients > 0
                    ? (", the slowest client read " + std::to_string(least) + " bytes").c_str()
                    : "");
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int soak_seconds = 300;
    int rate = 500;
    // Options come first, each with a value; the first argument without "--" ends them, and what
    // is left is the program and the capture.
    while (arguments.size() >= 2 && arguments.front().startsWith("--")) {
        if (arguments.front() == "--soak-seconds")
            soak_seconds = arguments.at(1).toInt();
        else if (arguments.front() == "--rate")
            rate = arguments.at(1).toInt();
        arguments = arguments.mid(2);
    }
    const std::string cli = arguments.size() > 0 ? arguments.at(0).toStdString() : QUORVANE_CLI;
    const std::string capture_path = arguments.size() > 1
                                         ? arguments.at(1).toStdString()
                                         : std::string(QUORVANE_SHARED_DATA_DIR) + "/aprs-real.txt";
    long lines = 0;
    const std::string capture = read_capture(capture_path, lines);
    // A missing capture is reported but ends with status 0, so it does not count as a failed run.
    if (lines == 0) {
        std::fprintf(stderr, "dashboard_bench: no capture at %s\n", capture_path.c_str());
        return 0;
    }
    measure_latency(cli);
    measure_page_load(cli, capture);
    if (soak_seconds > 0) {
        std::printf("peak memory over %d s of %d lines/s (the capture, over and over):\n",
                    soak_seconds, rate);
        const long without = soak_peak_memory(cli, capture, false, 0, soak_seconds, rate);
        const long with = soak_peak_memory(cli, capture, true, kClients, soak_seconds, rate);
        std::printf("  difference: %+ld kB\n", with - without);
    }
    return 0;
}
