// A history opened for reading only, as the history commands open it: whatever its layout, and
// in a folder the user cannot write, it answers the queries and is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "history/history.h"
#include "history/history_fixture.h"
#include "history/old_layouts.h"
#include "support/child_process.h"

namespace quorvane::history::test {
namespace {

using quorvane::test::in_child;
using quorvane::test::read_file;
using quorvane::test::write_file;

// The file's bytes and modification time, and which of its companion files lie beside it.
struct FileState {
    std::string bytes;
    std::int64_t modified_ns = 0;
    std::string companions;

    static FileState of(const std::string& path) {
        FileState state{read_file(path), 0, {}};
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            state.modified_ns = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (std::filesystem::exists(path + suffix))
                state.companions += suffix;
        }
        return state;
    }
    bool operator==(const FileState&) const = default;
};

class HistoryReading : public HistoryFixture {
  protected:
    void make_with(const std::string& sql) {
        OtherConnection maker(path());
        ASSERT_TRUE(maker.execute(sql)) << maker.last_error();
    }
};

// Older layouts are read through a private copy brought up to date; the file keeps its layout,
// to be upgraded by the next recording. An empty file gets no layout.
TEST_F(HistoryReading, EveryLayoutIsAnsweredAndTheFileIsLeftAsItWas) {
    const struct {
        std::string name;
        std::function<void()> make;
        std::int64_t receptions;
    } cases[] = {
        {"zero-length file", [&] { ASSERT_TRUE(write_file(path(), "")); }, 0},
        {"first layout", [&] { make_with(kVersion1File); }, 5},
        {"second layout", [&] { make_with(kVersion2File); }, 3},
        {"third layout", [&] { make_with(kVersion3File); }, 5},
        {"fourth layout", [&] { make_with(kVersion4File); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path());
        c.make();
        const FileState before = FileState::of(path());
        {
            History history = History::for_reading(path());
            ASSERT_TRUE(history.readable()) << history.problem()->text;
            EXPECT_FALSE(history.working());
            std::ostringstream csv;
            EXPECT_EQ(history.export_csv(csv).value(), c.receptions);
            EXPECT_EQ(history.coverage().value()[9].has_value(), c.receptions > 0);
            EXPECT_EQ(history.best_per_station().value().empty(), c.receptions == 0);
            EXPECT_TRUE(history.recent_spots({}, 10).ok());
            EXPECT_EQ(history.add(heard("F4ABC", 500, 30, 11, 0)), Refusal::kNotRecording);
            EXPECT_FALSE(history.commit());
        }
        EXPECT_TRUE(FileState::of(path()) == before) << "the file or its companions changed";
    }
}

// A backup, or another user's station: readable, but its folder may not be written. Root
// ignores modes, so the child becomes nobody.
TEST_F(HistoryReading, AHistoryInAFolderThatCannotBeWrittenIsRead) {
    {
        History made(path(), problems.observer());
        made.add(heard("EA3XYZ", 450, 30, 10, 0));
    }
    const FileState before = FileState::of(path());
    ASSERT_EQ(before.companions, "");
    ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    constexpr int kCannotDropRoot = 3;
    const int status = in_child([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return kCannotDropRoot;
        const History history = History::for_reading(path());
        if (!history.readable())
            return 1;
        const auto stations = history.best_per_station();
        return stations.ok() && stations.value().size() == 1 &&
                       stations.value()[0].farthest.callsign == "EA3XYZ"
                   ? 0
                   : 2;
    });
    ::chmod(dir.path().c_str(), 0700);
    if (status == kCannotDropRoot)
        GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(status, 0) << "not readable, wrong answer, or it crashed";
    EXPECT_TRUE(FileState::of(path()) == before);
}

// What cannot be read is told as such; a reader never speaks of recording.
TEST_F(HistoryReading, WhatCannotBeReadIsToldWithoutWordsOfRecording) {
    const struct {
        std::string name;
        std::function<void()> make;
        ProblemKind kind;
        std::string text;  // after the path
    } cases[] = {
        {"newer layout",
         [&] {
             make_with(
                 "PRAGMA application_id = 1364611656; PRAGMA user_version = 99; "
                 "CREATE TABLE receptions(x);");
         },
         ProblemKind::kTooNew,
         " was written by a newer version of Quorvane (layout 99; this version knows up to 5) "
         "and is left untouched."},
        {"another program's database", [&] { make_with("CREATE TABLE notes(text TEXT);"); },
         ProblemKind::kNotAHistory, " is not a Quorvane reception history."},
        {"not a database", [&] { ASSERT_TRUE(write_file(path(), std::string(8192, 'Q'))); },
         ProblemKind::kDamaged, " is damaged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path());
        c.make();
        const FileState before = FileState::of(path());
        const History history = History::for_reading(path());
        EXPECT_FALSE(history.readable());
        ASSERT_TRUE(history.problem().has_value());
        EXPECT_EQ(history.problem()->kind, c.kind);
        const std::string file = c.kind == ProblemKind::kNotAHistory
                                     ? "The file " + path()
                                     : "The reception history " + path();
        EXPECT_EQ(history.problem()->text, file + c.text);
        EXPECT_FALSE(history.coverage().ok());
        EXPECT_TRUE(FileState::of(path()) == before);
    }
}

}  // namespace
}  // namespace quorvane::history::test
