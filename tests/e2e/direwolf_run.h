// What the Dire Wolf tests share: Dire Wolf and quorvane-cli as child processes, a UDP collector
// standing in for the spot service, and waits that keep the whole run within its budget.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QUdpSocket>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::test {

inline const std::string kOwnCall = "N0CALL";
inline const std::string kOwnLocator = "JN58TD";  // Munich

inline constexpr int kStartTimeoutMs = 5000;
inline constexpr int kForwardTimeoutMs = 10000;
inline constexpr int kStopTimeoutMs = 5000;

// The DX pane line of a status report of F1ABC (Paris) heard again too soon for a new spot:
// when it is the last packet played, everything before it went all the way through.
inline const std::string kStatusReception =
    " - F1ABC in JN18EU. 685 km. (425 miles) away from JN58TD (T<15)\n";

// The spot datagram of `call` in `locator` as heard by the own station on 144.800 MHz.
std::string spot(const std::string& call, const std::string& locator);

// What a test plays, in this order: a near digipeater (13 km) heard directly, Hamburg heard
// only through it (the digipeater is the station heard), far stations heard directly
// (uncompressed Paris, compressed Rome, Mic-E Copenhagen), Berlin relayed by a station that
// answered to the WIDE1 alias without its call (nobody known was heard), then `more`, and last
// a status report of Paris, heard again too soon for a new spot (see kStatusReception).
std::vector<std::string> heard_with(const std::vector<std::string>& more = {});

// The spots of the far stations heard directly among those lines, in order.
std::vector<std::string> far_spots_with(const std::vector<std::string>& more = {});

// How often `part` stands in `text`.
std::size_t count_of(const std::string& text, const std::string& part);

// The start of a Dire Wolf configuration: 1200 baud audio read from standard input.
std::string direwolf_audio_config(const std::string& mycall);

// Ends a process the test started: SIGTERM to its pid, SIGKILL when it does not go in time.
void stop(QProcess& process);

// A run of Dire Wolf beside quorvane-cli; skipped where Dire Wolf is not installed.
class DireWolfRun : public ::testing::Test {
  protected:
    // Every wait is cut short so that the whole run, stops included, ends within `budget_ms`.
    explicit DireWolfRun(int budget_ms) : budget_ms_(budget_ms) {}

    void SetUp() override;
    void TearDown() override;

    // A wait of up to `wanted_ms`, cut short so that the run keeps to its budget.
    int within_budget(int wanted_ms) const;
    // Reads what came in so far: the programs' output and the spot datagrams.
    void poll();
    bool wait_until(const std::function<bool()>& done, int timeout_ms);
    // Until `part` stands `times` times in quorvane-cli's output.
    bool wait_for_output(const std::string& part, std::size_t times, int timeout_ms);

    // Starts Dire Wolf with `config`; its standard input is a pipe the test holds open until
    // the packets are through, as Dire Wolf ends when its audio ends.
    void start_direwolf(const std::string& config);
    // `lines` as audio into Dire Wolf.
    void play(const std::vector<std::string>& lines);
    // Closes Dire Wolf's audio, so that it leaves.
    void end_direwolf();
    // Starts quorvane-cli with `arguments` and the own station's options.
    void start_cli(QStringList arguments, const QProcessEnvironment& environment =
                                              QProcessEnvironment::systemEnvironment());
    // SIGTERM to quorvane-cli, which must leave normally with status 0.
    void stop_cli();

    TempDir dir;
    std::string folder = dir.file("data");
    QString direwolf_program;
    QString gen_packets_program;
    QProcess cli;
    QProcess direwolf;
    std::string cli_out, cli_err, direwolf_out;
    QUdpSocket collector;
    std::vector<std::string> datagrams;

  private:
    int budget_ms_;
    QElapsedTimer run_clock_;
};

}  // namespace quorvane::test
