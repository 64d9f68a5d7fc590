// quorvane-cli replay as a process: a small stamped log gives the expected trace and spot lines
// in order, config.ini is saved once, and refusals end with status 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "common/rounding.h"
#include "dx/locator.h"
#include "support/app_version.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// DL1AAA heard directly with a position, then without one 5 and 16 minutes later, a server
// comment, and a station relayed by DL1AAA.
const std::string kLog =
    "2026-12-15T10:00:00\tDL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
    "2026-12-15T10:05:00\tDL1AAA>APRS,WIDE1-1:>status\r\n"
    "2026-12-15 10:16:00.250\tDL1AAA>APRS,WIDE1-1:>status again\n"
    "2026-12-15T10:17:00\t# aprsc 2.1.4\n"
    "2026-12-15T10:18:00\tDL2BBB>APRS,DL1AAA*,WIDE2-1:>relayed";

// The expected distance comes from the locator and rounding functions themselves, so these tests
// check which locators are used and how the figure is printed, not the geometry. The rounded value
// is dereferenced unchecked and must therefore exist.
std::string km_text() {
    return std::to_string(*round_to_int16(dx::locator_distance_km("JN58TD", "FN39XB")));
}

// Counts the times config.ini was written in a folder, by inotify.
class ConfigWrites {
  public:
    // Counting starts here: a write made earlier, such as the one in SetUp, is not seen. The
    // non-blocking descriptor lets count() stop when no events are left instead of waiting for
    // more.
    explicit ConfigWrites(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Both ways of saving are caught: a file written in place and closed, and a finished
        // temporary file renamed to config.ini.
        inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~ConfigWrites() { close(fd_); }
    // Drains the events queued so far and adds them to the running total, so a second call returns
    // the earlier writes as well.
    int count() {
        // The bytes are read through inotify_event pointers below, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // The name is padded with NULs, which the std::string constructor drops by
                // stopping at the first one. An event without a name has len 0.
                if (event->len > 0 && std::string(event->name) == "config.ini")
                    ++count_;
                // Events vary in size: len counts the name with its padding, so this step lands
                // exactly on the next header.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

  private:
    int fd_ = -1;
    int count_ = 0;
};

struct ReplayProcess : ::testing::Test {
    // The two paths below are built from dir, so it must be declared first.
    TempDir dir;
    std::string folder = dir.file("data");
    std::string log_path = dir.file("night.log");

    void SetUp() override {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig));
        ASSERT_TRUE(write_file(log_path, kLog));
    }
    // Puts the command and the data folder ahead of the test's own arguments; an empty list gives
    // a replay without a file.
    QStringList args(QStringList more) {
        QStringList all{"replay", "--data-dir", QString::fromStdString(folder)};
        return all + more;
    }
};

// Each expected piece must come after the one before it.
void expect_in_order(const std::string& text, const std::vector<std::string>& pieces) {
    // The search resumes behind each match, so pieces cannot overlap, though other text may stand
    // between them. A failed ASSERT leaves only this helper, and the calling test goes on.
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << piece << "\n" << text;
        at = found + piece.size();
    }
}

TEST_F(ReplayProcess, StampedLogGivesTraceAndSpotsInOrderAndSavesOnce) {
    // Created after SetUp has written config.ini, so that only the program's own saves count.
    ConfigWrites writes(folder);
    const Finished run = run_cli(args({QString::fromStdString(log_path)}));
    ASSERT_FALSE(run.crashed);
    EXPECT_EQ(run.exit_code, 0) << run.err;

    const std::string km = km_text();
    // The locator follows from the logged position: 72°01.75' W is 107.97° east of the
    // antimeridian, giving F, 3 and X, and 49°03.50' N is 139.06° from the south pole, giving N, 9
    // and B.
    const std::string spot =
        "to KESTORY: OMID=OWN1,OMLOC=JN58TD,QRG=144800,TXID=DL1AAA,"
        "TXLOC=FN39XB,VER=" +
        app_version() + "\n";
    // The lapse runs from the last spot, not from the last reception: 10:16 gives 16 although the
    // station was heard at 10:05. Five minutes bring no spot, 16 bring the second. The relayed
    // packet at 10:18 credits DL1AAA, the station that was received, and its 1 minute 59.75
    // seconds show as 2.
    expect_in_order(
        run.out,
        {"Quorvane - V " + app_version() + "\n",
         "15/12/2026 10:00:00.000     > From:DL1AAA Rpt= DTI=!\n",
         "15/12/2026 10:00:00.000       > Loc=FN39XB\n",
         "15/12/2026 10:00:00.000       > RcvdStation=DL1AAA LocRcvdStation=FN39XB Km=" + km + "\n",
         "15/12/2026 10:00:00.000     Sending spot 1 " + spot,
         "15/12/2026 10:00:00.000   >>> New Callsign DL1AAA to array. Ind=0, Loc=FN39XB >>>\n",
         "15/12/2026 10:05:00.000       > RcvdStation=DL1AAA LocRcvdStation=FN39XB Km=" + km + "\n",
         "15/12/2026 10:05:00.000   >>> Time lapse=5 for Callsign=DL1AAA since ",
         "15/12/2026 10:16:00.250   >>> Time lapse=16 for Callsign=DL1AAA since ",
         "15/12/2026 10:16:00.250     Sending spot 2 " + spot,
         "15/12/2026 10:17:00.000     > Not an APRS message\n",
         "15/12/2026 10:18:00.000     > From:DL2BBB Rpt=DL1AAA DTI=>\n",
         "15/12/2026 10:18:00.000   >>> Time lapse=2 for Callsign=DL1AAA since "});
    EXPECT_EQ(run.out.find("Sending spot 3"), std::string::npos);

    // The server comment counts as a line but not as a packet. DL2BBB came through a relay, so one
    // station was heard directly, while its packet still adds a DX reception for DL1AAA.
    expect_in_order(run.err, {"spots are not sent", "Lines read: 5\n", "Packets: 4\n",
                              "Stations heard directly: 1\n", "DX receptions: 4\n", "Spots: 2\n",
                              "Best DX: " + km + " km."});
    EXPECT_EQ(run.err.find("Best DX: Best DX"), std::string::npos);
    // The process has ended, so its writes are already queued as events and the count is final.
    EXPECT_EQ(writes.count(), 1);
    EXPECT_NE(read_file(folder + "/config.ini").find("DL1AAA=FN39XB"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "/Trace.txt"));  // tracing is off
}

// A line whose stamp has a stamp's shape but names no real time is skipped and counted, and the
// summary gives the first one's line number.
TEST_F(ReplayProcess, LinesWhoseStampIsNoRealTimeAreSkippedAndCounted) {
    const struct {
        const char* stamp;
        bool skipped;
    } stamps[] = {
        {"2026-12-15T10:00:00", false},   {"2026-02-31T10:00:00", true},
        {"2026-12-15T10:16:60", true},    {"2026-13-01 10:00:00", true},
        {"2024-02-29 10:00:00.5", false}, {"2026-12-15T24:00:00", true},
        {"2026-12-15 10:30:00", false},
    };
    std::string log;
    int line = 0, skipped = 0, first_skipped = 0;
    for (const auto& c : stamps) {
        ++line;
        log += std::string(c.stamp) + "\tDL1AAA>APRS,WIDE1-1:>status\n";
        // The increment runs only for skipped stamps, and its old value is 0 just once, so
        // first_skipped keeps the first line number.
        if (c.skipped && skipped++ == 0)
            first_skipped = line;
    }
    ASSERT_TRUE(write_file(log_path, log));
    const Finished run = run_cli(args({QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    expect_in_order(run.err, {"Lines read: " + std::to_string(line) + "\n",
                              "Packets: " + std::to_string(line - skipped) + "\n",
                              "Lines skipped because their time stamp is no real time: " +
                                  std::to_string(skipped) + " (the first is line " +
                                  std::to_string(first_skipped) + ")\n"});
    expect_in_order(run.out, {"15/12/2026 10:00:00.000 ", "29/02/2024 10:00:00.500 ",
                              "15/12/2026 10:30:00.000 "});
    // These dates would appear if a bad stamp were printed as it stands or rolled over: 31
    // February into 3 March, hour 24 into 16 December.
    for (const char* never : {"31/02/2026", "03/03/2026", "2026-13-01", "16/12/2026"})
        EXPECT_EQ(run.out.find(never), std::string::npos) << never;
}

TEST_F(ReplayProcess, SendSpotsSendsTheDatagramsToTheSpotHost) {
    QUdpSocket collector;
    // Port 0 lets the system pick a free one. The socket is bound before the run, so datagrams
    // sent meanwhile wait in its queue.
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    const Finished run = run_cli(args({"--quiet", "--send-spots", "--spot-host",
                                       "127.0.0.1:" + QString::number(collector.localPort()),
                                       QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("spots are not sent"), std::string::npos);
    std::vector<std::string> datagrams;
    QElapsedTimer timer;
    timer.start();
    // Delivery is awaited for up to five seconds. The inner loop takes everything pending, so a
    // surplus datagram already there would fail the comparison.
    while (datagrams.size() < 2 && timer.elapsed() < 5000) {
        if (!collector.waitForReadyRead(100))
            continue;
        while (collector.hasPendingDatagrams())
            datagrams.push_back(collector.receiveDatagram().data().toStdString());
    }
    // Both datagrams are equal because they carry neither a time nor a spot number.
    const std::string spot = "APRS|OWN1|JN58TD|144800|DL1AAA|FN39XB|" + app_version();
    EXPECT_EQ(datagrams, (std::vector<std::string>{spot, spot}));
}

// Spots that go out with a frequency in no amateur band: a warning, then the spots as given.
TEST_F(ReplayProcess, SendSpotsWithAFrequencyInNoAmateurBandWarnsAndGoesOn) {
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    // The option is taken in MHz and the spot carries kHz, so 144800 goes out as 144800000. The
    // warning leaves the exit status at 0.
    const Finished run = run_cli(args({"--quiet", "--send-spots", "--qrg", "144800", "--spot-host",
                                       "127.0.0.1:" + QString::number(collector.localPort()),
                                       QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("Quorvane: warning: The frequency 144800 MHz is in no amateur band "
                           "(from 1.8 MHz to 250 GHz): the spots would carry it as 144800000 "
                           "kHz.\n"),
              std::string::npos)
        << run.err;
    ASSERT_TRUE(collector.waitForReadyRead(5000));
    EXPECT_EQ(collector.receiveDatagram().data().toStdString(),
              "APRS|OWN1|JN58TD|144800000|DL1AAA|FN39XB|" + app_version());
}

TEST_F(ReplayProcess, QuietPrintsNoTraceAndTracingOnWritesTheFile) {
    std::string config = kOwnConfig;
    // The configuration must contain "Trace=0": otherwise find() gives npos and replace() throws.
    config.replace(config.find("Trace=0"), 7, "Trace=1");
    ASSERT_TRUE(write_file(folder + "/config.ini", config));
    const Finished run = run_cli(args({"--quiet", QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string trace = read_file(folder + "/Trace.txt");
    // The second spot is in the file although standard output stayed empty, so --quiet does not
    // silence the trace file.
    EXPECT_NE(trace.find("15/12/2026 10:16:00.250     Sending spot 2 "), std::string::npos);
}

TEST_F(ReplayProcess, InvalidOwnStationEndsWithTheStartMessage) {
    Finished run = run_cli(args({"--locator", "JN58T", QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("You must enter a valid locator/grid square, 6 characters long "
                           "(JM19HN, EM23LA...)"),
              std::string::npos)
        << run.err;
    // Without a summary, the refusal came before the log was replayed.
    EXPECT_EQ(run.err.find("Lines read"), std::string::npos);

    run = run_cli(args({"--callsign", "AB", QString::fromStdString(log_path)}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("You must enter a valid callsign"), std::string::npos) << run.err;
}

TEST_F(ReplayProcess, CommandLineMistakesEndWithStatusTwo) {
    // In turn: no file, an unknown option, a file that does not exist, and an unknown command.
    EXPECT_EQ(run_cli(args({})).exit_code, 2);
    EXPECT_EQ(run_cli(args({"--no-such", QString::fromStdString(log_path)})).exit_code, 2);
    EXPECT_EQ(run_cli(args({dir.file("missing.log").c_str()})).exit_code, 2);
    EXPECT_EQ(run_cli({"frobnicate"}).exit_code, 2);
}

TEST_F(ReplayProcess, HelpAndVersionInGnuForm) {
    const Finished version = run_cli({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(
        version.out.starts_with("quorvane-cli (Quorvane) " + app_version() + "\nCopyright (C) "))
        << version.out;
    EXPECT_NE(version.out.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos);
    const Finished help = run_cli({"replay", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quorvane-cli replay [OPTION]... FILE\n")) << help.out;
    EXPECT_NE(help.out.find("--send-spots"), std::string::npos);
    EXPECT_NE(help.out.find("--quiet"), std::string::npos);
}

TEST_F(ReplayProcess, StandardInputAndSigtermSaveWhatWasLearned) {
    QProcess process;
    // The input channel stays open after the write, so the program sees no end of input and the
    // signal is what ends it.
    process.start(cli_program(), args({"-"}));
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write("DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n");
    std::string out, err;
    QElapsedTimer timer;
    timer.start();
    // The signal must wait until the packet has been handled, which the printed locator shows;
    // sent sooner, it could arrive before there was anything to save.
    while (out.find("Loc=FN39XB") == std::string::npos && timer.elapsed() < 10000) {
        process.waitForReadyRead(200);
        collect(process, out, err);
    }
    ASSERT_NE(out.find("Loc=FN39XB"), std::string::npos) << out << err;
    // Nothing is saved yet, so the entry found later must have been written on the way out.
    EXPECT_EQ(read_file(folder + "/config.ini").find("DL1AAA"), std::string::npos);

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    collect(process, out, err);
    // Qt reports death by a signal as CrashExit: the program saves, prints its summary and still
    // ends by SIGTERM rather than with an exit status.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by its signal, as it should
    EXPECT_NE(read_file(folder + "/config.ini").find("DL1AAA=FN39XB"), std::string::npos);
    EXPECT_NE(err.find("Lines read: 1\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvane::test
