// One program at a time on a data folder: the lock the window and the monitor take for their
// run, and what a second one is told.
#include "app/data_folder_lock.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>
#include <chrono>
#include <filesystem>

#include "app/station_fixture.h"
#include "support/child_process.h"

namespace quorvane::test {
namespace {

struct DataFolderClaim : StationFixture {
    std::string lock_path = folder + "/quorvane.lock";

    DataFolderClaim() { config.data_folder = folder; }

    std::unique_ptr<app::Station> station_with(RecordingPrompt& its_prompt) {
        return std::make_unique<app::Station>(config, its_prompt, clock);
    }
};

// This test process, as a lock file names its holder.
std::string this_process() {
    return QCoreApplication::applicationName().toStdString() + ", process " +
           std::to_string(QCoreApplication::applicationPid()) + " on host " +
           QSysInfo::machineHostName().toStdString();
}

std::string in_use_text(const std::string& folder, const std::string& holder) {
    return "Another Quorvane program is using the data folder " + folder + ": " + holder +
           ". Stop it first, or start this one with a data folder of its own (--data-dir DIR).";
}

// A process id that was in use a moment ago and is free now.
qint64 ended_process_id() {
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    if (!ended.waitForStarted(10000))
        return 0;
    const qint64 pid = ended.processId();
    ended.waitForFinished(10000);
    return pid;
}

// The lock file this process would write, with its process id (first line) replaced, and for
// another machine its host name (third) and machine id (fourth).
std::string lock_file_of(const std::string& folder, qint64 pid, const char* other_host = nullptr) {
    std::string real;
    {
        app::DataFolderLock lock(folder);
        if (lock.take() != app::DataFolderLock::Outcome::kTaken)
            return {};
        real = read_file(folder + "/quorvane.lock");
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < real.size();) {
        const std::size_t end = real.find('\n', start);
        lines.push_back(real.substr(start, end - start));
        start = end == std::string::npos ? real.size() : end + 1;
    }
    if (lines.size() < 4)
        return {};
    lines[0] = std::to_string(pid);
    if (other_host != nullptr) {
        lines[2] = other_host;
        lines[3] = "0123456789abcdef0123456789abcdef";
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_F(DataFolderClaim, SecondProgramOnTheFolderIsRefusedAndToldWhoHoldsIt) {
    auto first = station_with(prompt);
    ASSERT_TRUE(first->claim_data_folder());
    EXPECT_TRUE(std::filesystem::exists(lock_path));
    EXPECT_TRUE(prompt.shown.empty());
    // However long the holder has been running.
    std::filesystem::last_write_time(
        lock_path, std::filesystem::last_write_time(lock_path) - std::chrono::hours(24 * 90));

    RecordingPrompt second_prompt;
    auto second = station_with(second_prompt);
    EXPECT_FALSE(second->claim_data_folder());
    ASSERT_EQ(second_prompt.shown.size(), 1u);
    EXPECT_EQ(second_prompt.shown[0].kind, "error");
    EXPECT_EQ(second_prompt.shown[0].title, "Quorvane");
    EXPECT_EQ(second_prompt.shown[0].text, in_use_text(folder, this_process()));

    // The first one's end lets go of the folder.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(lock_path));
    RecordingPrompt third_prompt;
    EXPECT_TRUE(station_with(third_prompt)->claim_data_folder());
    EXPECT_TRUE(third_prompt.shown.empty());
}

TEST_F(DataFolderClaim, LockOfAnEndedProcessIsTakenOver) {
    const qint64 ended = ended_process_id();
    ASSERT_NE(ended, 0);
    const std::string left_behind = lock_file_of(folder, ended);
    ASSERT_FALSE(left_behind.empty());
    ASSERT_TRUE(write_file(lock_path, left_behind));

    auto station = station_with(prompt);
    EXPECT_TRUE(station->claim_data_folder());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_TRUE(read_file(lock_path).starts_with(
        std::to_string(QCoreApplication::applicationPid()) + "\n"));
}

// A folder shared over the network: whether a holder on another machine still runs cannot be
// known here, so its lock stands, however old.
TEST_F(DataFolderClaim, LockOfAnotherHostIsNeverTakenOver) {
    const std::string elsewhere = lock_file_of(folder, 4242, "radiobox.example");
    ASSERT_FALSE(elsewhere.empty());
    ASSERT_TRUE(write_file(lock_path, elsewhere));
    // However long ago it was taken: a monitor there may have been running for months.
    std::filesystem::last_write_time(
        lock_path, std::filesystem::last_write_time(lock_path) - std::chrono::hours(24 * 90));

    auto station = station_with(prompt);
    EXPECT_FALSE(station->claim_data_folder());
    ASSERT_EQ(prompt.shown.size(), 1u);
    // Should that program have ended there, the user is told how to clear its lock.
    EXPECT_EQ(prompt.shown[0].text,
              in_use_text(folder, QCoreApplication::applicationName().toStdString() +
                                      ", process 4242 on host radiobox.example") +
                  " If that program is no longer running, delete " + lock_path +
                  " and start this one again.");
    EXPECT_EQ(read_file(lock_path), elsewhere);
}

// A lock file that no running program holds is taken over whatever it holds: cut short by a
// full disk, emptied, or written by something else.
TEST_F(DataFolderClaim, EmptyOrGarbledLockFileIsTakenOver) {
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    for (const std::string& left :
         {std::string(), std::string("\n"), std::string("garbage"),
          std::string("12ab\nquorvane\nhost\n"), std::string("-5\nquorvane\nhost\n"),
          std::string("\0\0\0\0", 4)}) {
        SCOPED_TRACE(::testing::PrintToString(left));
        ASSERT_TRUE(write_file(lock_path, left));
        RecordingPrompt its_prompt;
        auto station = station_with(its_prompt);
        EXPECT_TRUE(station->claim_data_folder());
        EXPECT_TRUE(its_prompt.shown.empty());
        EXPECT_TRUE(read_file(lock_path).starts_with(
            std::to_string(QCoreApplication::applicationPid()) + "\n"));
    }
}

// A folder that cannot be written (another user's, a frozen setup) still keeps a second program
// out, and the user is told what will not be kept. Modes do not stop root, so the child drops
// to nobody where it runs as root.
TEST_F(DataFolderClaim, ReadOnlyFolderIsLockedAndTheUserToldWhatIsNotKept) {
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_TRUE(write_file(config_path, config_text()));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(config_path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    constexpr int kCannotDropRoot = 10;
    const int status = in_child([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return kCannotDropRoot;
        RecordingPrompt its_prompt;
        auto station = station_with(its_prompt);
        if (!station->claim_data_folder())
            return 1;
        if (its_prompt.shown.size() != 1 || its_prompt.shown[0].kind != "inform" ||
            its_prompt.shown[0].text !=
                "The data folder " + folder +
                    " cannot be written (Permission denied). Nothing Quorvane learns or changes "
                    "in this run is kept there: not config.ini (the options and the learned "
                    "stations), not Trace.txt, not the reception history.") {
            return 2;
        }
        if (std::filesystem::exists(lock_path))
            return 3;
        RecordingPrompt second_prompt;
        auto second = station_with(second_prompt);
        if (second->claim_data_folder() || second_prompt.shown.size() != 1)
            return 4;
        return second_prompt.shown[0].text == in_use_text(folder, "a program that cannot be told")
                   ? 0
                   : 5;
    });
    ::chmod(folder.c_str(), 0755);
    if (status == kCannotDropRoot)
        GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(status, 0);
}

// The lock on the folder holds whatever the rights: as root too, in a folder without write bits.
TEST_F(DataFolderClaim, LockHoldsInAFolderWithoutWriteBits) {
    using Outcome = app::DataFolderLock::Outcome;
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    app::DataFolderLock first(folder);
    EXPECT_EQ(first.take(), Outcome::kTaken);
    app::DataFolderLock second(folder);
    EXPECT_EQ(second.take(50), Outcome::kHeldByAnother);
    ::chmod(folder.c_str(), 0755);
}

TEST_F(DataFolderClaim, MissingFolderIsMadeForTheOwnerOnly) {
    folder = dir.path() + "/new/Quorvane";
    config.data_folder = folder;
    auto station = station_with(prompt);
    EXPECT_TRUE(station->claim_data_folder());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(folder + "/quorvane.lock"));
}

// Where no folder can be made, nothing is saved either: the start goes on and tells about the
// folder itself.
TEST_F(DataFolderClaim, FolderThatCannotBeMadeDoesNotStopTheStart) {
    ASSERT_TRUE(write_file(dir.file("a-file"), "not a folder"));
    config.data_folder = dir.file("a-file") + "/Quorvane";
    auto station = station_with(prompt);
    EXPECT_TRUE(station->claim_data_folder());
    EXPECT_TRUE(prompt.shown.empty());
    station->start();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("cannot be created"), std::string::npos);
}

TEST_F(DataFolderClaim, TakingWaitsForTheHolderOnlyAsLongAsAsked) {
    using Outcome = app::DataFolderLock::Outcome;
    auto holder = std::make_unique<app::DataFolderLock>(folder);
    ASSERT_EQ(holder->take(), Outcome::kTaken);
    app::DataFolderLock waiting(folder);
    EXPECT_EQ(waiting.take(50), Outcome::kHeldByAnother);
    EXPECT_EQ(waiting.holder_text(), this_process());
    holder.reset();
    EXPECT_EQ(waiting.take(), Outcome::kTaken);
}

}  // namespace
}  // namespace quorvane::test
