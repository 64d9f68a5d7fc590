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
#include "support/child_process.h"

namespace quorvane::history::test {
namespace {

using quorvane::test::in_child;
using quorvane::test::read_file;
using quorvane::test::write_file;

// The first layout, with two receptions.
constexpr const char* kVersion1File = R"sql(
CREATE TABLE receptions(time TEXT NOT NULL, callsign TEXT NOT NULL, locator TEXT NOT NULL,
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, dx INTEGER NOT NULL);
INSERT INTO receptions VALUES('2026-12-15 10:20:00', 'X1', 'JN03AA', 450, 95, 1),
    ('2026-12-15 11:00:00', 'L1', 'JN12KQ', 120, 200, 0);
PRAGMA user_version = 1;
)sql";

// The second layout, with one reception and its summaries.
constexpr const char* kVersion2File = R"sql(
PRAGMA application_id = 1364611656;
PRAGMA user_version = 2;
CREATE TABLE callsigns(id INTEGER PRIMARY KEY, callsign BLOB NOT NULL UNIQUE);
CREATE TABLE locators(id INTEGER PRIMARY KEY, locator BLOB NOT NULL UNIQUE);
CREATE TABLE receptions(id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL, locator_id INTEGER NOT NULL,
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, spotted INTEGER NOT NULL);
CREATE INDEX receptions_by_time ON receptions(time);
CREATE TABLE hour_sectors(hour INTEGER NOT NULL, sector INTEGER NOT NULL, km INTEGER NOT NULL,
    time INTEGER NOT NULL, reception_id INTEGER NOT NULL, PRIMARY KEY(hour, sector))
    WITHOUT ROWID;
CREATE TABLE hours(hour INTEGER PRIMARY KEY, km INTEGER NOT NULL, time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL, dx_stations INTEGER NOT NULL);
CREATE TABLE hour_dx(hour INTEGER NOT NULL, callsign_id INTEGER NOT NULL,
    PRIMARY KEY(hour, callsign_id)) WITHOUT ROWID;
CREATE TABLE day_stations(day INTEGER NOT NULL, callsign_id INTEGER NOT NULL,
    receptions INTEGER NOT NULL, km INTEGER NOT NULL, time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL, PRIMARY KEY(day, callsign_id)) WITHOUT ROWID;
INSERT INTO callsigns VALUES(1, 'X1');
INSERT INTO locators VALUES(1, 'JN03AA');
INSERT INTO receptions VALUES(1, 1797330000, 1, 1, 460, 95, 1);
INSERT INTO hour_sectors VALUES(499258, 9, 460, 1797330000, 1);
INSERT INTO hours VALUES(499258, 460, 1797330000, 1, 1);
INSERT INTO hour_dx VALUES(499258, 1);
INSERT INTO day_stations VALUES(20802, 1, 1, 460, 1797330000, 1);
)sql";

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

std::string exported(const History& history) {
    std::ostringstream csv;
    const auto rows = history.export_csv(csv);
    EXPECT_TRUE(rows.ok()) << *rows.failure;
    return csv.str();
}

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
        std::string csv;  // after the header
    } cases[] = {
        {"zero-length file", [&] { ASSERT_TRUE(write_file(path(), "")); }, ""},
        {"first layout", [&] { make_with(kVersion1File); },
         "2026-12-15T10:20:00,X1,JN03AA,450,95,1,0\r\n"
         "2026-12-15T11:00:00,L1,JN12KQ,120,200,0,0\r\n"},
        {"second layout", [&] { make_with(kVersion2File); },
         "2026-12-15T10:20:00,X1,JN03AA,460,95,1,1\r\n"},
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
            EXPECT_EQ(exported(history), "time,callsign,locator,km,bearing,dx,spotted\r\n" + c.csv);
            EXPECT_EQ(history.coverage().rows[9].has_value(), !c.csv.empty());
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
        return stations.ok() && stations.rows.size() == 1 &&
                       stations.rows[0].farthest.callsign == "EA3XYZ"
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
         " was written by a newer version of Quorvane (layout 99; this version knows up to 3) "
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
