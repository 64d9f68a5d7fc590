// quorvane-cli monitor as a process in server mode: the test plays the device on 127.0.0.1,
// receives the spot datagram, and stops the program with SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "common/callsign.h"
#include "history/history.h"
#include "kiss/ax25_builder.h"
#include "link/pty_tnc.h"
#include "support/app_version.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

using ::quorvane::test::ax25_ui_frame;
using ::quorvane::test::kiss_frame;

struct MonitorProcess : ::testing::Test {
    TempDir dir;
    std::string folder = dir.file("data");
    QProcess process;
    std::string out, err;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig));
    }
    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    void start(QStringList more) {
        QStringList all{"monitor", "--data-dir", QString::fromStdString(folder)};
        process.start(cli_program(), all + more);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Connects `device` to the monitor's server on `port` and logs in with a valid passcode.
    void log_in_device(QTcpSocket& device, quint16 port) {
        ASSERT_TRUE(wait_for(
            [&] {
                if (device.state() == QAbstractSocket::UnconnectedState)
                    device.connectToHost(QHostAddress::LocalHost, port);
                return device.state() == QAbstractSocket::ConnectedState;
            },
            10000));
        const std::string login =
            "user DL9DEV pass " + std::to_string(aprs_passcode("DL9DEV")) + " vers test 1.0\r\n";
        device.write(login.c_str());
        std::string received;
        ASSERT_TRUE(wait_for(
            [&] {
                received += device.readAll().toStdString();
                return received.find("# logresp DL9DEV verified") != std::string::npos;
            },
            10000))
            << received;
    }
    // SIGTERM, after which the monitor must leave normally with status 0.
    void terminate() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        collect(process, out, err);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << err;
    }
};

TEST_F(MonitorProcess, DeviceLogsInSendsADxPacketAndTheSpotArrives) {
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    start({"--server", "--port", "0", "--spot-host",
           "127.0.0.1:" + QString::number(collector.localPort())});
    const quint16 port = wait_for_told_port(process, out, err);
    ASSERT_NE(port, 0) << out << err;

    QTcpSocket device;
    log_in_device(device, port);
    if (HasFatalFailure())
        return;

    device.write("DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\r\n");
    ASSERT_TRUE(wait_for([&] { return collector.hasPendingDatagrams(); }, 10000));
    EXPECT_EQ(collector.receiveDatagram().data().toStdString(),
              "APRS|OWN1|JN58TD|144800|DL1AAA|FN39XB|" + app_version());

    terminate();
    if (HasFatalFailure())
        return;
    for (const char* expected :
         {"raw: Starting server. Waiting for connections.\n",
          "raw: DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n",
          "best: Best DX: ", "dx: ", " - DL1AAA in FN39XB. ", "spots: 1 spots sent since ",
          "spot: ", "raw: Stoping server.\n"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    // The config is left as it was: the command-line values were for this run only.
    EXPECT_EQ(read_file(folder + "/config.ini").substr(0, kOwnConfig.size()), kOwnConfig);
}

// A serial TNC (a pseudo-terminal the test writes to) is read through --kiss-serial, with the
// config.ini's client mode set aside for the run; unplugged and plugged back, it is read again.
TEST_F(MonitorProcess, KissSerialTncIsReadAndOpenedAgainAfterBeingUnplugged) {
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    PtyTnc tnc(dir.file("tnc"));
    ASSERT_TRUE(tnc.plug_in());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_TEST_TIMING", "retry_ms=300");
    process.setProcessEnvironment(environment);
    start({"--kiss-serial", QString::fromStdString(tnc.path()) + ":4800", "--spot-host",
           "127.0.0.1:" + QString::number(collector.localPort())});
    auto output_has = [&](const std::string& part, std::size_t times = 1) {
        return wait_for(
            [&] {
                collect(process, out, err);
                std::size_t n = 0;
                for (auto at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
                    ++n;
                return n >= times;
            },
            10000);
    };
    auto heard = [&](const std::string& header, const std::string& info) {
        return tnc.write(kiss_frame(ax25_ui_frame(header, info)));
    };
    ASSERT_TRUE(output_has("raw: Connected to the KISS TNC.\n")) << out << err;
    EXPECT_NE(out.find("raw: Opening the KISS TNC " + tnc.path() + " at 4800 baud\n"),
              std::string::npos)
        << out;
    ASSERT_TRUE(heard("DL1AAA>APRS,WIDE1-1", "!4903.50N/07201.75W-Test"));
    ASSERT_TRUE(wait_for([&] { return collector.hasPendingDatagrams(); }, 10000)) << out;
    EXPECT_EQ(collector.receiveDatagram().data().toStdString(),
              "APRS|OWN1|JN58TD|144800|DL1AAA|FN39XB|" + app_version());

    tnc.unplug();
    ASSERT_TRUE(output_has("raw: ** Retrying connection in 1 minute\n")) << out;
    ASSERT_TRUE(tnc.plug_in());
    ASSERT_TRUE(output_has("raw: Connected to the KISS TNC.\n", 2)) << out << err;
    ASSERT_TRUE(heard("DL2BBB>APRS,DB0XYZ*,WIDE2-1", "!4903.50N/07201.75W-Via digi"));
    ASSERT_TRUE(heard("DL3CCC>APRS", "!4903.50N/07201.75W-Direct"));
    ASSERT_TRUE(wait_for([&] { return collector.hasPendingDatagrams(); }, 10000)) << out;
    EXPECT_EQ(collector.receiveDatagram().data().toStdString(),
              "APRS|OWN1|JN58TD|144800|DL3CCC|FN39XB|" + app_version());

    terminate();
    if (HasFatalFailure())
        return;
    EXPECT_NE(out.find("raw: DL2BBB>APRS,DB0XYZ*,WIDE2-1:!4903.50N/07201.75W-Via digi\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("raw: Disconnected from the KISS TNC.\n"), std::string::npos) << out;
    EXPECT_FALSE(collector.hasPendingDatagrams());
    EXPECT_EQ(read_file(folder + "/config.ini").substr(0, kOwnConfig.size()), kOwnConfig);
}

// The history is written at most once an hour here (the test timing): only the signal's stop
// can have written what was heard.
TEST_F(MonitorProcess, SigtermWritesEveryReceptionHeardBeforeItIntoTheHistory) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVANE_TEST_TIMING"),
                       QStringLiteral("history_commit_ms=3600000"));
    process.setProcessEnvironment(environment);
    start({"--server", "--port", "0", "--spot-host", "127.0.0.1:9"});
    const quint16 port = wait_for_told_port(process, out, err);
    ASSERT_NE(port, 0) << out << err;

    QTcpSocket device;
    log_in_device(device, port);
    if (HasFatalFailure())
        return;
    device.write(
        "DL1NEAR>APRS,WIDE1-1:!4903.50N/01201.75E-near\r\n"
        "DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-far\r\n"
        "DL2BBB>APRS,WIDE1-1:!4003.50N/07401.75W-farther\r\n");
    // Handed on in order: the last DX line shown means all three were taken in.
    ASSERT_TRUE(wait_for(
        [&] {
            collect(process, out, err);
            return out.find(" - DL2BBB in ") != std::string::npos;
        },
        10000))
        << out << err;
    const std::string history_path = folder + "/history.sqlite";
    {
        history::History reader(history_path, nullptr);
        ASSERT_TRUE(reader.working());
        EXPECT_TRUE(reader.best_per_station().value().empty());  // nothing written yet
    }

    terminate();
    if (HasFatalFailure())
        return;
    history::History reader(history_path, nullptr);
    const auto stations = reader.best_per_station();
    ASSERT_TRUE(stations.ok()) << stations.failure();
    std::vector<std::string> heard;
    for (const auto& station : stations.value())
        heard.push_back(station.farthest.callsign + (station.farthest.spotted ? "*" : ""));
    EXPECT_EQ(heard, (std::vector<std::string>{"DL2BBB*", "DL1AAA*", "DL1NEAR"}))  // farthest first
        << ::testing::PrintToString(heard);
}

// What a service manager is told not to restart for: a bad callsign, locator or frequency.
TEST_F(MonitorProcess, RefusedStartEndsWithStatusTwo) {
    const struct {
        QStringList options;
        const char* told;
    } cases[] = {
        {{"--callsign", "AB"}, "You must enter a valid callsign"},
        {{"--locator", "JN58"}, "You must enter a valid locator"},
        {{"--qrg", "fast"}, "You must enter a valid frequency"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        out.clear();
        err.clear();
        start(QStringList{"--server", "--port", "0"} + c.options);
        ASSERT_TRUE(process.waitForFinished(20000));
        collect(process, out, err);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
    }
}

// A KISS port out of range in a hand-edited config.ini is refused by its name, before anything
// says it is connecting.
TEST_F(MonitorProcess, AKissPortOutOfRangeInConfigIniIsRefused) {
    ASSERT_TRUE(write_file(folder + "/config.ini",
                           kOwnConfig + "KissMode=1\r\nKissHost=127.0.0.1\r\nKissPort=70000\r\n"));
    start({"--spot-host", "127.0.0.1:9"});
    ASSERT_TRUE(process.waitForFinished(20000));
    collect(process, out, err);
    EXPECT_EQ(process.exitCode(), 2) << out << err;
    EXPECT_NE(err.find("KISS TNC: The KISS TNC port must be a whole number from 1 to 65535, not "
                       "\"70000\"."),
              std::string::npos)
        << err;
    EXPECT_EQ(out.find("Connecting"), std::string::npos) << out;
}

// A frequency in no amateur band (kHz typed for MHz) is a warning on standard error and in the
// trace; monitoring goes on with the frequency as given.
TEST_F(MonitorProcess, AFrequencyInNoAmateurBandIsAWarningAndMonitoringGoesOn) {
    std::string traced_config = kOwnConfig;
    traced_config.replace(traced_config.find("Trace=0"), 7, "Trace=1");
    ASSERT_TRUE(write_file(folder + "/config.ini", traced_config));
    start({"--server", "--port", "0", "--qrg", "144800", "--spot-host", "127.0.0.1:9"});
    ASSERT_NE(wait_for_told_port(process, out, err), 0) << out << err;
    terminate();
    const std::string doubt =
        "The frequency 144800 MHz is in no amateur band (from 1.8 MHz to 250 GHz): the spots "
        "would carry it as 144800000 kHz.";
    EXPECT_NE(err.find("Quorvane: warning: " + doubt + "\n"), std::string::npos) << err;
    const std::string trace = read_file(folder + "/Trace.txt");
    EXPECT_NE(trace.find("** " + doubt + " **"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Start monitoring. Callsign=OWN1 Locator=JN58TD QRG=144800"),
              std::string::npos)
        << trace;
}

TEST_F(MonitorProcess, LinkGivenUpEndsWithStatusOneForTheServiceManager) {
    // An empty server address is refused by the resolver at once: no packet leaves the machine.
    start({"--client", "--host", "", "--port", "1448", "--callsign", "N0CALL", "--locator",
           "JN58TD", "--spot-host", "127.0.0.1:9"});
    ASSERT_TRUE(process.waitForFinished(20000));
    collect(process, out, err);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << out << err;
    EXPECT_NE(err.find("Winsock Error 11001 - Host not found"), std::string::npos) << err;
    EXPECT_NE(out.find("raw: Disconnected from server.\n"), std::string::npos) << out;
}

// The dashboard's address from the command line or config.ini: refused with status 2 when it
// does not read or cannot be listened on, so that a service manager does not restart it.
TEST_F(MonitorProcess, ADashboardThatCannotServeRefusesTheStart) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString busy = "127.0.0.1:" + QString::number(taken.serverPort());
    struct Case {
        const char* name;
        QStringList arguments;
        std::string config_line;
        std::string told;
    };
    const Case cases[] = {
        {"a host name", {"--http", "localhost:8073"}, "", "--http wants [ADDRESS:]PORT"},
        {"no port", {"--http", "127.0.0.1:"}, "", "--http wants [ADDRESS:]PORT"},
        {"config.ini", {}, "HttpListen=everywhere\r\n", "HttpListen wants [ADDRESS:]PORT"},
        {"a port in use",
         {"--http", busy},
         "",
         "the dashboard cannot listen on " + busy.toStdString() + ": "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig + c.config_line));
        const Finished run =
            run_cli(QStringList{"monitor", "--data-dir", QString::fromStdString(folder), "--server",
                                "--port", "0", "--spot-host", "127.0.0.1:9"} +
                    c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.name << "\n" << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << c.name << "\n" << run.err;
    }
}

// HttpListen in config.ini serves the page; port 0 takes a free one, and the monitor says which
// (and which port its APRS server took).
TEST_F(MonitorProcess, HttpListenServesTheDashboardOnThePortItTells) {
    ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig + "HttpListen=127.0.0.1:0\r\n"));
    start({"--server", "--port", "0", "--spot-host", "127.0.0.1:9"});
    const quint16 server_port = wait_for_told_port(process, out, err);
    ASSERT_NE(server_port, 0) << err;
    std::smatch http;
    ASSERT_TRUE(wait_for(
        [&] {
            collect(process, out, err);
            return std::regex_search(err, http,
                                     std::regex("dashboard on http://127\\.0\\.0\\.1:(\\d+)/"));
        },
        10000))
        << err;
    QTcpSocket device;
    log_in_device(device, server_port);
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(std::stoi(http[1])));
    ASSERT_TRUE(browser.waitForConnected(5000));
    browser.write("GET /state.json HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::string page;
    ASSERT_TRUE(wait_for(
        [&] {
            page += browser.readAll().toStdString();
            return browser.state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    EXPECT_EQ(page.substr(0, 15), "HTTP/1.1 200 OK") << page;
    EXPECT_NE(page.find("Device logged in as DL9DEV, verified"), std::string::npos) << page;
    terminate();
}

}  // namespace
}  // namespace quorvane::test
