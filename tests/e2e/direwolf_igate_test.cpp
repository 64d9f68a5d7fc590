// Dire Wolf as the IGate of the user's own receiver, logged into `quorvane-cli monitor --server`
// on 127.0.0.1: packet lines become AFSK audio, Dire Wolf decodes them from its standard input
// and forwards them, and the spots that come out over UDP are exactly those of the far stations
// it heard directly. Once as a transmit-capable IGate (qAR) and once as a receive-only one (qAO).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/direwolf_run.h"
#include "support/app_version.h"
#include "support/event_loop.h"

namespace quorvane::test {
namespace {

const std::string kIgateCall = "N0CALL-10";
const std::string kIgatePasscode = "13023";  // of N0CALL

// The digipeater's own position comes first, so that Quorvane knows where it stands when
// Hamburg is heard through it.
const std::vector<std::string> kHeard = heard_with();
const std::vector<std::string> kExpectedSpots = far_spots_with();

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
// The whole run, waits and stops included, ends within this time, whatever goes wrong.
constexpr int kRunBudgetMs = 45000;
// Dire Wolf must be given the server's port: ports tried when others take them first.
constexpr int kPortAttempts = 5;

std::string direwolf_config(quint16 port, bool transmits) {
    std::string config = direwolf_audio_config(kIgateCall);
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

class DireWolfIgate : public DireWolfRun, public ::testing::WithParamInterface<IgateKind> {
  protected:
    DireWolfIgate() : DireWolfRun(kRunBudgetMs) {}

    bool wait_for_output(const std::string& part, int timeout_ms) {
        return DireWolfRun::wait_for_output(part, 1, timeout_ms);
    }
    // quorvane-cli's server, and Dire Wolf logged into it. Dire Wolf takes IGSERVER ports from
    // 1024 to 49151 only, so the test picks the port, and picks another when a program took it
    // first (quorvane-cli then cannot listen, says so and ends).
    void start_logged_in(const IgateKind& kind) {
        const std::string started = "raw: Starting server. Waiting for connections.\n";
        const std::string login = "raw: user " + kIgateCall + " pass ***** vers Dire-Wolf";
        for (int attempt = 1;; ++attempt) {
            const quint16 port = free_tcp_port_below(49152);
            ASSERT_NE(port, 0);
            cli_out.clear();
            cli_err.clear();
            ASSERT_NO_FATAL_FAILURE(
                start_cli({"monitor", "--server", "--port", QString::number(port)}));
            ASSERT_TRUE(wait_for_output(started, kStartTimeoutMs)) << cli_out << cli_err;
            if (cli.state() != QProcess::NotRunning) {
                ASSERT_NO_FATAL_FAILURE(start_direwolf(direwolf_config(port, kind.transmits)));
                wait_until(
                    [&] {
                        return cli_out.find(login) != std::string::npos ||
                               cli.state() == QProcess::NotRunning;
                    },
                    kLoginTimeoutMs);
                if (cli_out.find(login) != std::string::npos)
                    return;
            }
            ASSERT_TRUE(cli.state() == QProcess::NotRunning ||
                        cli.waitForFinished(within_budget(kStopTimeoutMs)))
                << "no login: " << cli_out << cli_err << direwolf_out;
            poll();
            ASSERT_NE(cli_err.find("Error 10048 - Address in use"), std::string::npos) << cli_err;
            ASSERT_LT(attempt, kPortAttempts) << cli_err;
            stop(direwolf);
        }
    }
    // Dire Wolf leaves when its audio ends; Quorvane then listens again until SIGTERM.
    void stop_both() {
        end_direwolf();
        EXPECT_TRUE(
            wait_for_output("raw: Disconnected. Waiting for reconnection.\n", kStopTimeoutMs))
            << cli_out;
        stop_cli();
    }
};

TEST_P(DireWolfIgate, SpotsExactlyTheFarStationsHeardDirectly) {
    const IgateKind& kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_logged_in(kind));
    run_for(kAfterLoginMs);
    play(kHeard);
    ASSERT_TRUE(wait_for_output(kStatusReception, kForwardTimeoutMs)) << cli_out << direwolf_out;
    stop_both();

    EXPECT_EQ(datagrams, kExpectedSpots) << cli_out;
    for (const std::string& heard : kHeard) {
        const std::string line = "raw: " + forwarded(heard, kind) + "\n";
        EXPECT_EQ(count_of(cli_out, line), 1U) << line << "\n" << cli_out;
    }
    EXPECT_EQ(count_of(cli_out, kStatusReception), 1U) << cli_out;
    // Dire Wolf logs what the server says to it.
    EXPECT_NE(direwolf_out.find("[ig] # Quorvane " + app_version() + "\n"), std::string::npos)
        << direwolf_out;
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
