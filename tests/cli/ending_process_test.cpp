// The window and quorvane-cli monitor as processes, ended by a signal (a service manager, a
// closed terminal, a logout) or by the loss of their display: what they learned and heard is on
// disk afterwards, and a restart does not spot the same stations again. The test plays the APRS
// server the program connects to and the spot service.
#include <gtest/gtest.h>
#include <signal.h>

#include <QNetworkDatagram>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "history/history.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// Heard directly (no q-construct in client mode), farther than 400 km from JN58TD.
const std::string kHeard =
    "DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-far\r\n"
    "DL2BBB>APRS,WIDE1-1:!4003.50N/07401.75W-farther\r\n";
const std::string kHeardLater = "DL3CCC>APRS,WIDE1-1:!4103.50N/07301.75W-new\r\n";

enum class Program { kMonitor, kWindow };

struct Ending {
    Program program;
    int signal;
    const char* name;
};

void PrintTo(const Ending& e, std::ostream* out) {
    *out << e.name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct EndedProgram : ::testing::Test {
    TempDir dir;
    std::string folder = dir.file("data");
    QTcpServer server;
    QUdpSocket spot_service;
    QProcess process;
    std::string out, err;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(spot_service.bind(QHostAddress::LocalHost, 0));
        std::string config =
            replaced(kOwnConfig, "IpPort=1448", "IpPort=" + std::to_string(server.serverPort()));
        config = replaced(config, "MonitorOnStarup=0", "MonitorOnStarup=1");
        config += "SpotHost=127.0.0.1:" + std::to_string(spot_service.localPort()) + "\r\n";
        ASSERT_TRUE(write_file(folder + "/config.ini", config));
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Nothing is written by the timers while the test runs: only the ending can write it.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_TEST_TIMING"),
                           QStringLiteral("history_commit_ms=3600000,learned_save_ms=3600000"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    void start(Program program, const QProcessEnvironment& environment) {
        out.clear();
        err.clear();
        process.setProcessEnvironment(environment);
        if (program == Program::kMonitor) {
            process.start(cli_program(), {"monitor", "--data-dir", QString::fromStdString(folder)});
        } else {
#ifdef QUORVANE_WINDOW_PROGRAM
            process.start(QStringLiteral(QUORVANE_WINDOW_PROGRAM),
                          {"--data-dir", QString::fromStdString(folder)});
#endif
        }
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The program's connection to the test's server.
    QTcpSocket* connection() {
        if (!wait_for([&] { return server.hasPendingConnections(); }, 20000))
            return nullptr;
        return server.nextPendingConnection();
    }

    // The callsigns of the next `count` spots that reach the spot service.
    std::vector<std::string> spots(std::size_t count) {
        std::vector<std::string> callsigns;
        wait_for(
            [&] {
                while (spot_service.hasPendingDatagrams()) {
                    const std::string datagram =
                        spot_service.receiveDatagram().data().toStdString();
                    // APRS|OWN1|JN58TD|144800|CALLSIGN|LOCATOR|VERSION
                    std::size_t at = 0;
                    for (int field = 0; field < 4 && at != std::string::npos; ++field)
                        at = datagram.find('|', at + 1);
                    const std::size_t end = datagram.find('|', at + 1);
                    callsigns.push_back(
                        at == std::string::npos ? datagram : datagram.substr(at + 1, end - at - 1));
                }
                return callsigns.size() >= count;
            },
            20000);
        return callsigns;
    }

    bool config_holds(const std::string& line) {
        return read_file(folder + "/config.ini").find(line) != std::string::npos;
    }

    // The stations the history holds, a spotted one with "*".
    std::vector<std::string> history_stations() {
        history::History reader(folder + "/history.sqlite", nullptr);
        std::vector<std::string> stations;
        const auto best = reader.best_per_station();
        if (!best.ok())
            return {"history not read: " + best.failure()};
        for (const auto& station : best.value())
            stations.push_back(station.farthest.callsign + (station.farthest.spotted ? "*" : ""));
        std::sort(stations.begin(), stations.end());
        return stations;
    }

    // Runs the program until it has spotted what it heard, ends it with `end`, and checks what
    // it left on disk; then starts it again and checks that it does not spot the same again.
    void hear_end_and_restart(Program program, const QProcessEnvironment& environment,
                              const std::function<void()>& end) {
        start(program, environment);
        QTcpSocket* link = connection();
        ASSERT_NE(link, nullptr) << process.readAllStandardError().toStdString();
        link->write(kHeard.c_str());
        ASSERT_EQ(spots(2), (std::vector<std::string>{"DL1AAA", "DL2BBB"}));
        EXPECT_FALSE(config_holds("DL1AAA=")) << "saved before the end";

        end();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(config_holds("DL1AAA=FN39XB\r\n")) << read_file(folder + "/config.ini");
        EXPECT_TRUE(config_holds("DL2BBB=FN20"));
        EXPECT_EQ(history_stations(), (std::vector<std::string>{"DL1AAA*", "DL2BBB*"}));

        // Within 15 minutes: the same stations are not spotted again, a new one is.
        start(program, this->environment());
        QTcpSocket* again = connection();
        ASSERT_NE(again, nullptr);
        again->write((kHeard + kHeardLater).c_str());
        EXPECT_EQ(spots(1), std::vector<std::string>{"DL3CCC"});
        // The new station was heard last: a spot of the others would have come before its own
        // (loopback keeps the order), and nothing comes after it.
        run_pending_events();
        EXPECT_FALSE(spot_service.hasPendingDatagrams());
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(20000));
    }
};

struct SignalEnding : EndedProgram, ::testing::WithParamInterface<Ending> {};

TEST_P(SignalEnding, WritesEverythingHeldAndTheRestartDoesNotSpotAgain) {
    const Ending& ending = GetParam();
#ifndef QUORVANE_WINDOW_PROGRAM
    if (ending.program == Program::kWindow)
        GTEST_SKIP() << "the window is not built";
#endif
    hear_end_and_restart(ending.program, environment(), [&] {
        ::kill(static_cast<pid_t>(process.processId()), ending.signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        collect(process, out, err);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(process.exitCode(), 0) << err;
    });
}

INSTANTIATE_TEST_SUITE_P(Cli, SignalEnding,
                         ::testing::Values(Ending{Program::kMonitor, SIGTERM, "monitor_sigterm"},
                                           Ending{Program::kMonitor, SIGINT, "monitor_sigint"},
                                           Ending{Program::kMonitor, SIGHUP, "monitor_sighup"},
                                           Ending{Program::kWindow, SIGTERM, "window_sigterm"},
                                           Ending{Program::kWindow, SIGINT, "window_sigint"},
                                           Ending{Program::kWindow, SIGHUP, "window_sighup"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The X server goes away under the window (a logout, a crashed display): Qt ends the program at
// once, and what it held is written all the same.
TEST_F(EndedProgram, WindowWritesEverythingHeldWhenItsDisplayGoesAway) {
#ifndef QUORVANE_WINDOW_PROGRAM
    GTEST_SKIP() << "the window is not built";
#else
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no Xvfb here (scripts/install-deps.sh installs it)";
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    // Qt's xcb platform leaves a small leak of libdbus behind at every exit.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" QUORVANE_XCB_LEAKS_FILE));
    hear_end_and_restart(Program::kWindow, environment, [&] {
        ASSERT_TRUE(display.end());
        ASSERT_TRUE(process.waitForFinished(20000));
        collect(process, out, err);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_NE(err.find("X11 connection broke"), std::string::npos) << err;
    });
#endif
}

}  // namespace
}  // namespace quorvane::test
