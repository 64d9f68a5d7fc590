// Dire Wolf as the IGate of the user's own receiver, logged into `quorvane-cli monitor --server`
// on 127.0.0.1: packet lines become AFSK audio, Dire Wolf decodes them from its standard input
// and forwards them, and the spots that come out over UDP are exactly those of the far stations
// it heard directly. Once as a transmit-capable IGate (qAR) and once as a receive-only one (qAO).
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "e2e/packet_audio.h"
#include "link/link_test_support.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

using link::test::run_for;
using link::test::wait_for;

const std::string kOwnCall = "N0CALL";
const std::string kOwnLocator = "JN58TD";  // Munich
const std::string kIgateCall = "N0CALL-10";
const std::string kIgatePasscode = "13023";  // of N0CALL

// What the receiver hears, in this order. The digipeater's own position comes first so that
// Quorvane knows where it stands when the far station is heard through it.
const std::vector<std::string> kHeard = {
    // A near digipeater (13 km), heard directly: no spot.
    "DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#Near digi",
    // Hamburg, heard only through that digipeater: the digipeater is the station heard.
    "DL1FAR>APRS,DB0NER*,WIDE2-1:!5333.00N/00959.00E-Hamburg via digi",
    // Far stations heard directly: uncompressed (Paris), compressed (Rome), Mic-E (Copenhagen).
    "F1ABC>APRS,WIDE1-1,WIDE2-1:!4851.00N/00221.00E-Paris",
    "I2XYZ>APRS,WIDE2-1:!/9>&JQ[ja>  !Rome compressed",
    "OZ1MIC>UUTP50,WIDE2-1:`(>0l1?>/Mic-E",
    // Berlin, relayed by a station that answered to the WIDE1 alias: nobody known was heard.
    "DL2WID>APRS,WIDE1*,WIDE2-1:!5231.00N/01324.00E-Berlin via alias",
    // A status report of a far station already spotted: heard again, too soon for a new spot.
    "F1ABC>APRS,WIDE2-1:>Status on 2 m",
};

std::string spot(const std::string& call, const std::string& locator) {
    return "APRS|" + kOwnCall + "|" + kOwnLocator + "|144800|" + call + "|" + locator + "|1.6.5";
}

const std::vector<std::string> kExpectedSpots = {
    spot("F1ABC", "JN18EU"),
    spot("I2XYZ", "JN61FV"),
    spot("OZ1MIC", "JO65GQ"),
};

// The DX pane line of the status report, marked as too soon for a new spot: the last packet
// went all the way through.
const std::string kStatusReception =
    " - F1ABC in JN18EU. 685 km. (425 miles) away from JN58TD (T<15)\n";

struct IgateKind {
    const char* name;
    const char* q_construct;
    bool transmits;
};

void PrintTo(const IgateKind& kind, std::ostream* out) {
    *out << kind.q_construct;
}

// Dire Wolf drops what it decodes in the first 7 s after its login; a second more to be sure.
constexpr int kAfterLoginMs = 8000;
// Dire Wolf connects about 5 s after it starts and logs in 3 s later.
constexpr int kLoginTimeoutMs = 15000;
constexpr int kStartTimeoutMs = 5000;
constexpr int kForwardTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
// The whole run, waits and stops included, ends within this time, whatever goes wrong.
constexpr int kRunBudgetMs = 45000;

std::string direwolf_config(quint16 port, bool transmits) {
    std::string config;
    config += "ADEVICE stdin null\n";
    config += "ARATE " + std::to_string(kAudioRate) + "\n";
    config += "ACHANNELS 1\nMODEM 1200\n";
    config += "MYCALL " + kIgateCall + "\n";
    // No AGW or KISS listeners: the test talks to nothing but 127.0.0.1.
    config += "AGWPORT 0\nKISSPORT 0\n";
    config += "IGSERVER 127.0.0.1:" + std::to_string(port) + "\n";
    config += "IGLOGIN " + kIgateCall + " " + kIgatePasscode + "\n";
    if (transmits)
        config += "IGTXVIA 0 WIDE1-1\nIGTXLIMIT 1 1\n";
    return config;
}

// The line as the IGate forwards it: its q-construct and callsign after the path.
std::string forwarded(const std::string& heard, const IgateKind& kind) {
    const std::size_t colon = heard.find(':');
    return heard.substr(0, colon) + "," + kind.q_construct + "," + kIgateCall + heard.substr(colon);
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

class DireWolfIgate : public ::testing::TestWithParam<IgateKind> {
  protected:
    TempDir dir;
    QElapsedTimer run_clock;
    QString direwolf_program;
    QString gen_packets_program;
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
                            "direwolf); the Dire Wolf IGate test is skipped";
        ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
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

    // Reads what came in so far: the programs' output and the spot datagrams.
    void poll() {
        if (cli.isOpen())
            collect(cli, cli_out, cli_err);
        if (direwolf.isOpen())
            direwolf_out += direwolf.readAllStandardOutput().toStdString();
        while (collector.hasPendingDatagrams())
            datagrams.push_back(collector.receiveDatagram().data().toStdString());
    }
    bool wait_for_output(const std::string& part, int timeout_ms) {
        return wait_for(
            [&] {
                poll();
                return cli_out.find(part) != std::string::npos;
            },
            within_budget(timeout_ms));
    }

    void start_cli(quint16 port) {
        const std::string folder = dir.file("data");
        std::filesystem::create_directories(folder);
        cli.start(cli_program(), {"monitor", "--server", "--port", QString::number(port),
                                  "--data-dir", QString::fromStdString(folder), "--spot-host",
                                  "127.0.0.1:" + QString::number(collector.localPort()),
                                  "--callsign", QString::fromStdString(kOwnCall), "--locator",
                                  QString::fromStdString(kOwnLocator), "--qrg", "144.800"});
        ASSERT_TRUE(cli.waitForStarted(within_budget(kStartTimeoutMs)));
    }
    void start_direwolf(quint16 port, bool transmits) {
        const std::string config = dir.file("direwolf.conf");
        ASSERT_TRUE(write_file(config, direwolf_config(port, transmits)));
        direwolf.setWorkingDirectory(QString::fromStdString(dir.path()));
        direwolf.setProcessChannelMode(QProcess::MergedChannels);
        // Its standard input is a pipe the test holds open until the packets are through:
        // Dire Wolf ends when its audio ends.
        direwolf.start(direwolf_program, {"-c", QString::fromStdString(config), "-t", "0"});
        ASSERT_TRUE(direwolf.waitForStarted(within_budget(kStartTimeoutMs)));
    }
    void play(const std::string& audio) {
        direwolf.write(audio.data(), static_cast<qint64>(audio.size()));
        ASSERT_TRUE(wait_for([&] { return direwolf.bytesToWrite() == 0; },
                             within_budget(kForwardTimeoutMs)));
    }
    // Dire Wolf leaves when its audio ends; Quorvane then listens again until SIGTERM.
    void stop_both() {
        direwolf.closeWriteChannel();
        EXPECT_TRUE(direwolf.waitForFinished(within_budget(kStopTimeoutMs))) << direwolf_out;
        EXPECT_TRUE(
            wait_for_output("raw: Disconnected. Waiting for reconnection.\n", kStopTimeoutMs))
            << cli_out;
        ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
        ASSERT_TRUE(cli.waitForFinished(kStopTimeoutMs));
        poll();
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 0) << cli_err;
    }
};

TEST_P(DireWolfIgate, SpotsExactlyTheFarStationsHeardDirectly) {
    const IgateKind& kind = GetParam();
    std::string error;
    const std::string audio = afsk_audio(gen_packets_program, kHeard, error);
    ASSERT_FALSE(audio.empty()) << error;

    // Dire Wolf takes IGSERVER ports from 1024 to 49151 only.
    const quint16 port = free_tcp_port_below(49152);
    ASSERT_NE(port, 0);
    start_cli(port);
    ASSERT_TRUE(
        wait_for_output("raw: Starting server. Waiting for connections.\n", kStartTimeoutMs))
        << cli_out << cli_err;
    start_direwolf(port, kind.transmits);
    const std::string login = "raw: user " + kIgateCall + " pass ***** vers Dire-Wolf";
    ASSERT_TRUE(wait_for_output(login, kLoginTimeoutMs)) << cli_out << cli_err << direwolf_out;
    run_for(kAfterLoginMs);
    play(audio);
    ASSERT_TRUE(wait_for_output(kStatusReception, kForwardTimeoutMs)) << cli_out << direwolf_out;
    stop_both();

    EXPECT_EQ(datagrams, kExpectedSpots) << cli_out;
    for (const std::string& heard : kHeard) {
        const std::string line = "raw: " + forwarded(heard, kind) + "\n";
        EXPECT_EQ(count_of(cli_out, line), 1U) << line << "\n" << cli_out;
    }
    EXPECT_EQ(count_of(cli_out, kStatusReception), 1U) << cli_out;
    // Dire Wolf logs what the server says to it.
    EXPECT_NE(direwolf_out.find("[ig] # Quorvane 1.6.5\n"), std::string::npos) << direwolf_out;
    EXPECT_NE(direwolf_out.find("[ig] # logresp " + kIgateCall + " verified\n"), std::string::npos)
        << direwolf_out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DireWolfIgate,
                         ::testing::Values(IgateKind{"Transmitting", "qAR", true},
                                           IgateKind{"ReceiveOnly", "qAO", false}),
                         [](const ::testing::TestParamInfo<IgateKind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvane::test
