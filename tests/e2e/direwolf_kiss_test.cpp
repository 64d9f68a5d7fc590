// Dire Wolf as the user's KISS TNC over TCP, read by `quorvane-cli monitor --kiss` on
// 127.0.0.1: packet lines become AFSK audio, Dire Wolf decodes them from its standard input and
// hands every frame to its KISS client at once, and the spots that come out over UDP are exactly
// those of the far stations heard directly. Dire Wolf is then restarted, and the monitor
// connects to it again by itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "e2e/packet_audio.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

const std::string kOwnCall = "N0CALL";
const std::string kOwnLocator = "JN58TD";  // Munich
// A digipeater near Paris whose locator an earlier night taught: when it is the station heard,
// it is the one spotted, not the sender.
const std::string kFarDigiLocator = "JN18DU";

// What the receiver hears, in this order.
const std::vector<std::string> kHeard = {
    // A near digipeater (13 km), heard directly: no spot.
    "DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#Near digi",
    // Hamburg, heard only through that digipeater, which put its call in the path and set its
    // has-been-repeated bit: the digipeater is the station heard.
    "DL1FAR>APRS,DB0NER*,WIDE2-1:!5333.00N/00959.00E-Hamburg via digi",
    // Far stations heard directly: uncompressed (Paris), compressed (Rome), Mic-E (Copenhagen).
    "F1ABC>APRS,WIDE1-1,WIDE2-1:!4851.00N/00221.00E-Paris",
    "I2XYZ>APRS,WIDE2-1:!/9>&JQ[ja>  !Rome compressed",
    "OZ1MIC>UUTP50,WIDE2-1:`(>0l1?>/Mic-E",
    // Berlin, relayed by a station that answered to the WIDE1 alias without its call: nobody
    // known was heard.
    "DL2WID>APRS,WIDE1*,WIDE2-1:!5231.00N/01324.00E-Berlin via alias",
    // Madrid, heard through the far digipeater: the digipeater is spotted.
    "EA4XYZ>APRS,F5DIG*,WIDE2-1:!4024.00N/00342.00W-Madrid via far digi",
    // A status report of a far station already spotted: heard again, too soon for a new spot.
    "F1ABC>APRS,WIDE2-1:>Status on 2 m",
};
// Heard after Dire Wolf's restart.
const std::string kHeardAfterRestart = "G4ABC>APRS,WIDE2-1:!5130.00N/00008.00W-London";

std::string spot(const std::string& call, const std::string& locator) {
    return "APRS|" + kOwnCall + "|" + kOwnLocator + "|144800|" + call + "|" + locator + "|1.6.5";
}

const std::vector<std::string> kExpectedSpots = {
    spot("F1ABC", "JN18EU"),
    spot("I2XYZ", "JN61FV"),
    spot("OZ1MIC", "JO65GQ"),
    spot("F5DIG", kFarDigiLocator),
};
const std::string kSpotAfterRestart = spot("G4ABC", "IO91WM");

// The DX pane line of the status report, marked as too soon for a new spot: the last packet
// went all the way through.
const std::string kStatusReception =
    " - F1ABC in JN18EU. 685 km. (425 miles) away from JN58TD (T<15)\n";

constexpr int kStartTimeoutMs = 5000;
constexpr int kForwardTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
// The whole run, waits and stops included, ends within this time, whatever goes wrong.
constexpr int kRunBudgetMs = 60000;
// The monitor's wait before it connects again, shortened for the test.
constexpr int kRetryMs = 500;

// A TCP port that nothing listens on, from 20000 to 32767: Dire Wolf refuses a KISS port above
// 49151, and this range lies below the kernel's dynamic range (32768 up), from which the
// system gives connections their local ports. 0 when none is free.
quint16 free_port_for_direwolf() {
    constexpr int kFirst = 20000;
    constexpr int kCount = 12768;
    const int start = QRandomGenerator::global()->bounded(kCount);
    for (int i = 0; i < kCount; ++i) {
        const auto port = static_cast<quint16>(kFirst + (start + i) % kCount);
        QTcpServer probe;  // on every address, as Dire Wolf listens
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 0;
}

std::string direwolf_config(quint16 kiss_port) {
    std::string config;
    config += "ADEVICE stdin null\n";
    config += "ARATE " + std::to_string(kAudioRate) + "\n";
    config += "ACHANNELS 1\nMODEM 1200\n";
    config += "MYCALL " + kOwnCall + "-10\n";
    config += "AGWPORT 0\n";  // the KISS port only
    config += "KISSPORT " + std::to_string(kiss_port) + "\n";
    return config;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Ends a process the test started: SIGTERM to its pid, SIGKILL when it does not go in time.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

class DireWolfKiss : public ::testing::Test {
  protected:
    TempDir dir;
    std::string folder = dir.file("data");
    QElapsedTimer run_clock;
    QString direwolf_program;
    QString gen_packets_program;
    quint16 kiss_port = 0;
    QProcess cli;
    QProcess direwolf;
    std::string cli_out, cli_err, direwolf_out;
    QUdpSocket collector;
    std::vector<std::string> datagrams;

    void SetUp() override {
        run_clock.start();
        direwolf_program = QStandardPaths::findExecutable("direwolf");
        gen_packets_program = QStandardPaths::findExecutable("gen_packets");
        if (direwolf_program.isEmpty() || gen_packets_program.isEmpty())
            GTEST_SKIP() << "direwolf and gen_packets are not installed (Debian package "
                            "direwolf); the Dire Wolf KISS test is skipped";
        ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
        kiss_port = free_port_for_direwolf();
        ASSERT_NE(kiss_port, 0);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(
            write_file(folder + "/config.ini",
                       "[OPTIONS]\r\nServer=0\r\n[STATIONS]\r\nF5DIG=" + kFarDigiLocator + "\r\n"));
    }
    void TearDown() override {
        stop(direwolf);
        stop(cli);
    }

    // A wait of up to `wanted_ms`, cut short so that the run keeps to its budget.
    int within_budget(int wanted_ms) const {
        const qint64 left = kRunBudgetMs - run_clock.elapsed();
        return static_cast<int>(std::clamp<qint64>(left, 0, wanted_ms));
    }

    void poll() {
        if (cli.isOpen())
            collect(cli, cli_out, cli_err);
        if (direwolf.isOpen())
            direwolf_out += direwolf.readAllStandardOutput().toStdString();
        while (collector.hasPendingDatagrams())
            datagrams.push_back(collector.receiveDatagram().data().toStdString());
    }
    bool wait_until(const std::function<bool()>& done, int timeout_ms) {
        return wait_for(
            [&] {
                poll();
                return done();
            },
            within_budget(timeout_ms));
    }
    bool wait_for_output(const std::string& part, std::size_t times, int timeout_ms) {
        return wait_until([&] { return count_of(cli_out, part) >= times; }, timeout_ms);
    }

    void start_direwolf() {
        const std::string config = dir.file("direwolf.conf");
        ASSERT_TRUE(write_file(config, direwolf_config(kiss_port)));
        direwolf_out.clear();
        direwolf.setWorkingDirectory(QString::fromStdString(dir.path()));
        direwolf.setProcessChannelMode(QProcess::MergedChannels);
        // Its standard input is a pipe the test holds open until the packets are through:
        // Dire Wolf ends when its audio ends.
        direwolf.start(direwolf_program, {"-c", QString::fromStdString(config), "-t", "0"});
        ASSERT_TRUE(direwolf.waitForStarted(within_budget(kStartTimeoutMs)));
        const std::string ready =
            "Ready to accept KISS TCP client application 0 on port " + std::to_string(kiss_port);
        ASSERT_TRUE(wait_until([&] { return direwolf_out.find(ready) != std::string::npos; },
                               kStartTimeoutMs))
            << direwolf_out;
    }
    void start_cli() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_TEST_TIMING", "retry_ms=" + QString::number(kRetryMs));
        cli.setProcessEnvironment(environment);
        cli.start(cli_program(), {"monitor", "--kiss", "127.0.0.1:" + QString::number(kiss_port),
                                  "--data-dir", QString::fromStdString(folder), "--spot-host",
                                  "127.0.0.1:" + QString::number(collector.localPort()),
                                  "--callsign", QString::fromStdString(kOwnCall), "--locator",
                                  QString::fromStdString(kOwnLocator), "--qrg", "144.800"});
        ASSERT_TRUE(cli.waitForStarted(within_budget(kStartTimeoutMs)));
    }
    void play(const std::vector<std::string>& lines) {
        std::string error;
        const std::string audio = afsk_audio(gen_packets_program, lines, error);
        ASSERT_FALSE(audio.empty()) << error;
        direwolf.write(audio.data(), static_cast<qint64>(audio.size()));
        ASSERT_TRUE(wait_until([&] { return direwolf.bytesToWrite() == 0; }, kForwardTimeoutMs));
    }
    // Dire Wolf leaves when its audio ends; the monitor then waits to connect again.
    void end_direwolf() {
        direwolf.closeWriteChannel();
        EXPECT_TRUE(direwolf.waitForFinished(within_budget(kStopTimeoutMs))) << direwolf_out;
        poll();
    }
};

TEST_F(DireWolfKiss, SpotsExactlyTheFarStationsHeardDirectlyAndComesBackAfterARestart) {
    start_direwolf();
    start_cli();
    const std::string connected = "raw: Connected to the KISS TNC.\n";
    ASSERT_TRUE(wait_for_output(connected, 1, kStartTimeoutMs)) << cli_out << cli_err;
    EXPECT_NE(cli_out.find("raw: Connecting to the KISS TNC 127.0.0.1 port " +
                           std::to_string(kiss_port) + "\n"),
              std::string::npos)
        << cli_out;

    play(kHeard);
    ASSERT_TRUE(wait_for_output(kStatusReception, 1, kForwardTimeoutMs)) << cli_out << direwolf_out;
    EXPECT_EQ(datagrams, kExpectedSpots) << cli_out;
    // Each frame once, as its monitor line: the "*" where Dire Wolf's frame has the bit set.
    for (const std::string& heard : kHeard) {
        const std::string line = "raw: " + heard + "\n";
        EXPECT_EQ(count_of(cli_out, line), 1U) << line << "\n" << cli_out;
    }
    EXPECT_EQ(count_of(cli_out, kStatusReception), 1U) << cli_out;

    // Dire Wolf restarting: the monitor notices, waits, and connects to the new one.
    end_direwolf();
    ASSERT_TRUE(
        wait_for_output("raw: The KISS TNC closed the connection. Retry connection in 1 minute.\n",
                        1, kStopTimeoutMs))
        << cli_out;
    start_direwolf();
    ASSERT_TRUE(wait_for_output(connected, 2, kStartTimeoutMs + kRetryMs)) << cli_out << cli_err;
    play({kHeardAfterRestart});
    ASSERT_TRUE(
        wait_until([&] { return datagrams.size() > kExpectedSpots.size(); }, kForwardTimeoutMs))
        << cli_out << direwolf_out;
    EXPECT_EQ(datagrams.back(), kSpotAfterRestart);
    end_direwolf();

    ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
    ASSERT_TRUE(cli.waitForFinished(within_budget(kStopTimeoutMs)));
    poll();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli_err;
    EXPECT_EQ(datagrams.size(), kExpectedSpots.size() + 1) << cli_out;
}

}  // namespace
}  // namespace quorvane::test
