/*
 * Plays APRS packets as audio into a real Dire Wolf and watches what quorvane-cli prints and which
 * spots it sends. SetUp binds the collector before a test can call start_cli, which passes the
 * collector's port on. wait_until polls before it checks, so a condition can look straight at
 * cli_out, direwolf_out and datagrams. The free functions build the lines played and the spots
 * expected for them, so the two have to be changed together.
 */
#include "e2e/direwolf_run.h"

#include <signal.h>

#include <QNetworkDatagram>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#include "cli/cli_process.h"
#include "e2e/packet_audio.h"
#include "support/app_version.h"
#include "support/event_loop.h"

namespace quorvane::test {

// The frequency is in kHz here, while start_cli gives the same one in MHz: 144.800 there is 144800
// in the datagram.
std::string spot(const std::string& call, const std::string& locator) {
    return "APRS|" + kOwnCall + "|" + kOwnLocator + "|144800|" + call + "|" + locator + "|" +
           app_version();
}

std::vector<std::string> heard_with(const std::vector<std::string>& more) {
    std::vector<std::string> heard = {
        "DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#Near digi",
        "DL1FAR>APRS,DB0NER*,WIDE2-1:!5333.00N/00959.00E-Hamburg via digi",
        "F1ABC>APRS,WIDE1-1,WIDE2-1:!4851.00N/00221.00E-Paris",
        "I2XYZ>APRS,WIDE2-1:!/9>&JQ[ja>  !Rome compressed",
        "OZ1MIC>UUTP50,WIDE2-1:`(>0l1?>/Mic-E",
        "DL2WID>APRS,WIDE1*,WIDE2-1:!5231.00N/01324.00E-Berlin via alias",
    };
    heard.insert(heard.end(), more.begin(), more.end());
    heard.push_back("F1ABC>APRS,WIDE2-1:>Status on 2 m");
    return heard;
}

std::vector<std::string> far_spots_with(const std::vector<std::string>& more) {
    std::vector<std::string> spots = {spot("F1ABC", "JN18EU"), spot("I2XYZ", "JN61FV"),
                                      spot("OZ1MIC", "JO65GQ")};
    spots.insert(spots.end(), more.begin(), more.end());
    return spots;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Steps on by one character, not by the length of `part`, so overlapping places count: "aa"
    // stands twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string direwolf_audio_config(const std::string& mycall) {
    // The rate must be the one gen_packets is given, hence the shared constant. The text ends with
    // a newline, so a test can append further lines.
    return "ADEVICE stdin null\nARATE " + std::to_string(kAudioRate) +
           "\nACHANNELS 1\nMODEM 1200\nMYCALL " + mycall + "\n";
}

void stop(QProcess& process) {
    // Qt gives pid 0 for a process that is not running, and kill() with 0 would signal the test's
    // own process group. TearDown also comes here after a skipped SetUp, with nothing started.
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

void DireWolfRun::SetUp() {
    run_clock_.start();
    direwolf_program = QStandardPaths::findExecutable("direwolf");
    gen_packets_program = QStandardPaths::findExecutable("gen_packets");
    if (direwolf_program.isEmpty() || gen_packets_program.isEmpty())
        GTEST_SKIP() << "direwolf and gen_packets are not installed (Debian package direwolf); "
                        "the Dire Wolf tests are skipped";
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    std::filesystem::create_directories(folder);
}

void DireWolfRun::TearDown() {
    stop(direwolf);
    stop(cli);
}

int DireWolfRun::within_budget(int wanted_ms) const {
    // With a budget of 60000 ms and 57000 ms gone, a wanted 5000 ms becomes 3000; with 61000 ms
    // gone, the -1000 left becomes 0. `wanted_ms` must not be negative, as clamp needs its lower
    // bound not above the upper.
    const qint64 left = budget_ms_ - run_clock_.elapsed();
    return static_cast<int>(std::clamp<qint64>(left, 0, wanted_ms));
}

void DireWolfRun::poll() {
    if (cli.isOpen())
        collect(cli, cli_out, cli_err);
    if (direwolf.isOpen())
        direwolf_out += direwolf.readAllStandardOutput().toStdString();
    while (collector.hasPendingDatagrams())
        datagrams.push_back(collector.receiveDatagram().data().toStdString());
}

bool DireWolfRun::wait_until(const std::function<bool()>& done, int timeout_ms) {
    return wait_for(
        [&] {
            poll();
            return done();
        },
        within_budget(timeout_ms));
}

bool DireWolfRun::wait_for_output(const std::string& part, std::size_t times, int timeout_ms) {
    // Counts in everything printed so far, so a second wait for the same text needs a higher
    // `times`.
    return wait_until([&] { return count_of(cli_out, part) >= times; }, timeout_ms);
}

void DireWolfRun::start_direwolf(const std::string& config) {
    const std::string config_file = dir.file("direwolf.conf");
    ASSERT_TRUE(write_file(config_file, config));
    direwolf_out.clear();
    direwolf.setWorkingDirectory(QString::fromStdString(dir.path()));
    direwolf.setProcessChannelMode(QProcess::MergedChannels);
    direwolf.start(direwolf_program, {"-c", QString::fromStdString(config_file), "-t", "0"});
    ASSERT_TRUE(direwolf.waitForStarted(within_budget(kStartTimeoutMs)));
}

void DireWolfRun::play(const std::vector<std::string>& lines) {
    const Result<std::string> audio = afsk_audio(gen_packets_program, lines);
    ASSERT_TRUE(audio.ok()) << audio.failure();
    direwolf.write(audio->data(), static_cast<qint64>(audio->size()));
    // An empty write buffer means that the pipe took the audio, not that Dire Wolf has decoded it,
    // so a test still has to wait for the result. The polling meanwhile also drains Dire Wolf's
    // output.
    ASSERT_TRUE(wait_until([&] { return direwolf.bytesToWrite() == 0; }, kForwardTimeoutMs));
}

void DireWolfRun::end_direwolf() {
    direwolf.closeWriteChannel();
    EXPECT_TRUE(direwolf.waitForFinished(within_budget(kStopTimeoutMs))) << direwolf_out;
    // What the program wrote just before it ended is still buffered in the QProcess and is picked
    // up here.
    poll();
}

void DireWolfRun::start_cli(QStringList arguments, const QProcessEnvironment& environment) {
    arguments << "--data-dir" << QString::fromStdString(folder) << "--spot-host"
              << "127.0.0.1:" + QString::number(collector.localPort()) << "--callsign"
              << QString::fromStdString(kOwnCall) << "--locator"
              << QString::fromStdString(kOwnLocator) << "--qrg"
              << "144.800";
    cli.setProcessEnvironment(environment);
    cli.start(cli_program(), arguments);
    ASSERT_TRUE(cli.waitForStarted(within_budget(kStartTimeoutMs)));
}

void DireWolfRun::stop_cli() {
    ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
    ASSERT_TRUE(cli.waitForFinished(within_budget(kStopTimeoutMs)));
    poll();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli_err;
}

}  // namespace quorvane::test
