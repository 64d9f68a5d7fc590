// Two programs on one data folder, as processes: a running monitor (or window) keeps a second
// monitor from starting and a replay from saving; a killed monitor's lock is taken over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSysInfo>

#include <filesystem>
#include <string>

#include "cli/cli_process.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// A packet whose position the replay learns as a station locator.
const std::string kPositionLog = "DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n";

struct FolderLockProcess : ::testing::Test {
    TempDir dir;
    std::string folder = dir.file("data");
    std::string lock_path = folder + "/quorvane.lock";
    QProcess holder;
    std::string out, err;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig));
    }
    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(5000);
        }
    }
    // A monitor in server mode that has taken the folder and is listening.
    void start_monitor(QProcess& process) {
        process.start(cli_program(), {"monitor", "--data-dir", QString::fromStdString(folder),
                                      "--server", "--port", "0"});
        ASSERT_TRUE(process.waitForStarted(10000));
        std::string started;
        ASSERT_TRUE(wait_for(
            [&] {
                started += process.readAllStandardOutput().toStdString();
                return started.find("raw: Starting server.") != std::string::npos;
            },
            20000))
            << started << process.readAllStandardError().toStdString();
    }
    std::string monitor_holder_text() const {
        return "quorvane-cli, process " + std::to_string(holder.processId()) + " on host " +
               QSysInfo::machineHostName().toStdString();
    }
    Finished second_monitor() {
        return run_cli(
            {"monitor", "--data-dir", QString::fromStdString(folder), "--server", "--port", "0"});
    }
    Finished replay() {
        return run_cli({"replay", "--quiet", "--data-dir", QString::fromStdString(folder), "-"},
                       kPositionLog);
    }
    bool station_learned() {
        return read_file(folder + "/config.ini").find("DL1AAA=") != std::string::npos;
    }
};

TEST_F(FolderLockProcess, RunningMonitorRefusesASecondOneAndKeepsAReplayFromSaving) {
    start_monitor(holder);
    EXPECT_TRUE(std::filesystem::exists(lock_path));

    const Finished second = second_monitor();
    EXPECT_EQ(second.exit_code, 2) << second.err;
    EXPECT_NE(second.err.find("Another Quorvane program is using the data folder " + folder + ": " +
                              monitor_holder_text() + ". Stop it first"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out.find("raw: Starting server."), std::string::npos) << second.out;

    // The replay does its work but leaves config.ini to the monitor.
    const Finished refused = replay();
    EXPECT_EQ(refused.exit_code, 1) << refused.err;
    EXPECT_NE(refused.err.find("quorvane-cli: config.ini is not saved: the data folder " + folder +
                               " is in use by " + monitor_holder_text() + "\n"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("Stations heard directly: 1"), std::string::npos) << refused.err;
    EXPECT_FALSE(station_learned());

    // Its history is read beside it, but pruned only once it has let go of the folder.
    const QStringList prune{"history",  "prune",     "--data-dir", QString::fromStdString(folder),
                            "--before", "2026-12-16"};
    const Finished busy = run_cli(prune);
    EXPECT_EQ(busy.exit_code, 1) << busy.err;
    EXPECT_EQ(busy.err, "quorvane-cli: the data folder " + folder + " is in use by " +
                            monitor_holder_text() + "; stop it before pruning its history\n");
    const Finished read =
        run_cli({"history", "best", "--data-dir", QString::fromStdString(folder)});
    EXPECT_EQ(read.exit_code, 0) << read.err;

    ::kill(static_cast<pid_t>(holder.processId()), SIGTERM);
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(lock_path));

    const Finished saved = replay();
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.err.find("not saved"), std::string::npos) << saved.err;
    EXPECT_TRUE(station_learned());
    const Finished pruned = run_cli(prune);
    EXPECT_EQ(pruned.exit_code, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "Deleted 0 receptions before 2026-12-16T00:00:00.\n");
}

TEST_F(FolderLockProcess, LockOfAKilledMonitorIsTakenOver) {
    start_monitor(holder);
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(std::filesystem::exists(lock_path));  // left behind

    QProcess next;
    start_monitor(next);
    ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(20000));
    EXPECT_EQ(next.exitCode(), 0);
}

// A data folder nobody may write into (another user's, a frozen setup): a monitor there still
// keeps a second one out, whoever runs either, and tells what it will not keep. Where the tests
// run as root, the first monitor runs as nobody, so that the folder's modes hold for it.
TEST_F(FolderLockProcess, ReadOnlyFolderStillKeepsASecondMonitorOut) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder + "/config.ini").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    holder.setChildProcessModifier([] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
    });
    holder.start(cli_program(), {"monitor", "--data-dir", QString::fromStdString(folder),
                                 "--server", "--port", "0"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    std::string started, told;
    ASSERT_TRUE(wait_for(
        [&] {
            collect(holder, started, told);
            return started.find("raw: Starting server.") != std::string::npos;
        },
        20000))
        << started << told;

    const Finished second = second_monitor();
    EXPECT_EQ(second.exit_code, 2) << second.err;
    EXPECT_NE(second.err.find("Another Quorvane program is using the data folder " + folder),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out.find("raw: Starting server."), std::string::npos) << second.out;

    EXPECT_FALSE(std::filesystem::exists(lock_path)) << "the folder took a file";
    EXPECT_NE(told.find("The data folder " + folder +
                        " cannot be written (Permission denied). Nothing Quorvane learns or "
                        "changes in this run is kept there: not config.ini (the options and the "
                        "learned stations), not Trace.txt, not the reception history."),
              std::string::npos)
        << told;
    ::kill(static_cast<pid_t>(holder.processId()), SIGTERM);
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(holder.exitCode(), 0);
    ::chmod(folder.c_str(), 0755);
}

#ifdef QUORVANE_WINDOW_PROGRAM
// What xdotool printed for `arguments` on `display`, with its exit code (-1 when it did not end
// in time).
struct XdotoolRun {
    int exit_code = -1;
    std::string out;
};

XdotoolRun xdotool(const QString& display, const QStringList& arguments) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("xdotool"), arguments);
    XdotoolRun result;
    if (!run.waitForFinished(20000)) {
        run.kill();
        run.waitForFinished(5000);
        return result;
    }
    result.exit_code = run.exitCode();
    result.out = run.readAllStandardOutput().trimmed().toStdString();
    return result;
}

// The window on a folder a monitor holds: a message box says so, and once it is read the window
// ends with status 2, without having opened its main window. Under Xvfb, where the test can
// press the box's button.
TEST_F(FolderLockProcess, WindowOnAHeldFolderSaysSoAndEndsWithStatusTwo) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool here (scripts/install-deps.sh installs it)";
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no Xvfb here (scripts/install-deps.sh installs it)";
    start_monitor(holder);

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    // Qt's xcb platform leaves a small leak of libdbus behind at every exit.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" QUORVANE_XCB_LEAKS_FILE));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(QUORVANE_WINDOW_PROGRAM),
                 {"--data-dir", QString::fromStdString(folder)});
    ASSERT_TRUE(window.waitForStarted(10000));

    // The box bears the program's name; the main window would bear its version too.
    const XdotoolRun box =
        xdotool(display.name(), {"search", "--sync", "--onlyvisible", "--name", "^Quorvane$"});
    ASSERT_EQ(box.exit_code, 0) << "no message box came up";
    EXPECT_EQ(window.state(), QProcess::Running) << "it ended before the message was read";
    EXPECT_EQ(xdotool(display.name(), {"search", "--onlyvisible", "--name", "^Quorvane - "}).out,
              "")
        << "the main window opened";
    xdotool(display.name(), {"key", "--window", QString::fromStdString(box.out), "Return"});
    ASSERT_TRUE(window.waitForFinished(20000)) << "still running after the message was read";
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 2) << window.readAllStandardError().toStdString();
    EXPECT_EQ(holder.state(), QProcess::Running);
    EXPECT_TRUE(std::filesystem::exists(lock_path));
}

TEST_F(FolderLockProcess, OpenWindowKeepsTheMonitorFromStarting) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral(QUORVANE_WINDOW_PROGRAM),
                 {"--data-dir", QString::fromStdString(folder)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(lock_path); }, 20000));

    const Finished monitor = second_monitor();
    EXPECT_EQ(monitor.exit_code, 2) << monitor.err;
    EXPECT_NE(
        monitor.err.find(": quorvane, process " + std::to_string(holder.processId()) + " on host "),
        std::string::npos)
        << monitor.err;
}
#endif

}  // namespace
}  // namespace quorvane::test
