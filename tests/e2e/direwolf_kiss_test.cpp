// Dire Wolf as the user's KISS TNC over TCP, read by `quorvane-cli monitor --kiss` on
// 127.0.0.1: packet lines become AFSK audio, Dire Wolf decodes them from its standard input and
// hands every frame to its KISS client at once, and the spots that come out over UDP are exactly
// those of the far stations heard directly. Dire Wolf is then restarted, and the monitor
// connects to it again by itself.
#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <string>
#include <vector>

#include "e2e/direwolf_run.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// A digipeater near Paris whose locator an earlier night taught: when it is the station heard,
// it is the one spotted, not the sender.
const std::string kFarDigiLocator = "JN18DU";

// Also Madrid, heard through the far digipeater: the digipeater is spotted.
const std::vector<std::string> kHeard =
    heard_with({"EA4XYZ>APRS,F5DIG*,WIDE2-1:!4024.00N/00342.00W-Madrid via far digi"});
const std::vector<std::string> kExpectedSpots = far_spots_with({spot("F5DIG", kFarDigiLocator)});
// Heard after Dire Wolf's restart.
const std::string kHeardAfterRestart = "G4ABC>APRS,WIDE2-1:!5130.00N/00008.00W-London";
const std::string kSpotAfterRestart = spot("G4ABC", "IO91WM");

// The whole run, waits and stops included, ends within this time, whatever goes wrong.
constexpr int kRunBudgetMs = 60000;
// The monitor's wait before it connects again, shortened for the test.
constexpr int kRetryMs = 500;
// Dire Wolf must be given its KISS port: ports tried when others take them first.
constexpr int kPortAttempts = 5;

std::string direwolf_config(quint16 kiss_port) {
    return direwolf_audio_config(kOwnCall + "-10") + "AGWPORT 0\n" +  // the KISS port only
           "KISSPORT " + std::to_string(kiss_port) + "\n";
}

class DireWolfKiss : public DireWolfRun {
  protected:
    DireWolfKiss() : DireWolfRun(kRunBudgetMs) {}

    void SetUp() override {
        DireWolfRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            write_file(folder + "/config.ini",
                       "[OPTIONS]\r\nServer=0\r\n[STATIONS]\r\nF5DIG=" + kFarDigiLocator + "\r\n"));
    }

    // Dire Wolf listening on the KISS port. Dire Wolf refuses a port above 49151, and below
    // 32768 the port also lies outside the kernel's range for the local ports of connections:
    // the test picks one, and at the first start picks another when a program took it first.
    void start_direwolf(bool may_move_port) {
        for (int attempt = 1;; ++attempt) {
            if (kiss_port == 0)
                kiss_port = free_tcp_port_below(32768);
            ASSERT_NE(kiss_port, 0);
            DireWolfRun::start_direwolf(direwolf_config(kiss_port));
            const std::string ready = "Ready to accept KISS TCP client application 0 on port " +
                                      std::to_string(kiss_port);
            const std::string taken = "Bind failed";
            ASSERT_TRUE(wait_until(
                [&] {
                    return direwolf_out.find(ready) != std::string::npos ||
                           direwolf_out.find(taken) != std::string::npos;
                },
                kStartTimeoutMs))
                << direwolf_out;
            if (direwolf_out.find(ready) != std::string::npos)
                return;
            ASSERT_TRUE(may_move_port && attempt < kPortAttempts) << direwolf_out;
            stop(direwolf);
            kiss_port = 0;
        }
    }
    void start_cli() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_TEST_TIMING", "retry_ms=" + QString::number(kRetryMs));
        DireWolfRun::start_cli({"monitor", "--kiss", "127.0.0.1:" + QString::number(kiss_port)},
                               environment);
    }

    quint16 kiss_port = 0;
};

TEST_F(DireWolfKiss, SpotsExactlyTheFarStationsHeardDirectlyAndComesBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start_direwolf(true));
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
    ASSERT_NO_FATAL_FAILURE(start_direwolf(false));  // the monitor reaches it on the same port
    ASSERT_TRUE(wait_for_output(connected, 2, kStartTimeoutMs + kRetryMs)) << cli_out << cli_err;
    play({kHeardAfterRestart});
    ASSERT_TRUE(
        wait_until([&] { return datagrams.size() > kExpectedSpots.size(); }, kForwardTimeoutMs))
        << cli_out << direwolf_out;
    EXPECT_EQ(datagrams.back(), kSpotAfterRestart);
    end_direwolf();
    stop_cli();
    EXPECT_EQ(datagrams.size(), kExpectedSpots.size() + 1) << cli_out;
}

}  // namespace
}  // namespace quorvane::test
