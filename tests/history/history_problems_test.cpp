// A history file that cannot be written (locked, read-only, moved, full, damaged, newer, not
// a history) is told once, in plain words; the store then records nothing and nothing crashes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "support/child_process.h"

namespace quorvane::history::test {
namespace {

using quorvane::test::in_child;
using quorvane::test::read_file;
using quorvane::test::write_file;

constexpr HistoryTiming kShortWait{50};

std::string stopped(const std::string& cause) {
    return cause + " Receptions are not recorded for the rest of this run.";
}

class HistoryProblems : public HistoryFixture {
  protected:
    // Once stopped: told exactly once, adds refused, commits fail quietly, the queue stays empty.
    void expect_stopped_quietly(History& history, ProblemKind kind) {
        ASSERT_EQ(problems.told.size(), 1u);
        EXPECT_EQ(problems.told[0].kind, kind) << problems.told[0].text;
        EXPECT_FALSE(history.working());
        EXPECT_EQ(history.add(heard("EA3XYZ", 450, 30, 12, 0)), Refusal::kNotRecording);
        EXPECT_EQ(history.queued(), 0u);
        EXPECT_FALSE(history.commit());
        EXPECT_EQ(problems.told.size(), 1u);
    }
};

// Another program's write transaction (sqlite3 in a terminal, a backup) holds the file: what
// comes in is held, a full queue too, and written once the file is free again.
TEST_F(HistoryProblems, ALockHeldByAnotherProgramHoldsTheReceptionsUntilItIsFree) {
    History history(path(), problems.observer(), kShortWait);
    history.add(heard("EA3XYZ", 450, 30, 10, 0));
    ASSERT_TRUE(history.commit());

    OtherConnection other(path());
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE")) << other.last_error();
    history.add(heard("F4ABC", 500, 30, 11, 0));
    EXPECT_FALSE(history.commit());
    EXPECT_TRUE(history.waiting_for_lock());
    EXPECT_TRUE(history.working());
    EXPECT_EQ(history.queued(), 1u);
    for (std::size_t i = 0; i < History::kQueueCapacity; ++i)  // more than add() writes itself
        EXPECT_EQ(history.add(heard("DL" + std::to_string(i), 300, 90, 12, 0)), std::nullopt);
    EXPECT_EQ(history.queued(), History::kQueueCapacity + 1);
    EXPECT_EQ(history.best_per_station().value().size(), 1u);  // what was written can be read
    EXPECT_TRUE(problems.told.empty());

    ASSERT_TRUE(other.execute("COMMIT")) << other.last_error();
    EXPECT_TRUE(history.commit());
    EXPECT_FALSE(history.waiting_for_lock());
    EXPECT_EQ(history.queued(), 0u);
    EXPECT_EQ(rows_on_disk(), static_cast<std::int64_t>(History::kQueueCapacity) + 2);
    EXPECT_EQ(history.not_kept_while_locked(), 0u);
    EXPECT_TRUE(problems.told.empty());
}

// Past what memory may hold, receptions are refused and counted; the rest is written.
// A lock of a minute at a busy station's rate must lose nothing.
static_assert(HistoryTiming{}.most_held >= 100000);

TEST_F(HistoryProblems, WhileLockedNoMoreIsHeldThanTheBoundAndWhatIsNotIsCounted) {
    // Fewer than the program holds, but past two full queues, each tried against the lock.
    const HistoryTiming timing{kShortWait.busy_wait_ms, 2 * History::kQueueCapacity + 7};
    History history(path(), problems.observer(), timing);
    OtherConnection other(path());
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE")) << other.last_error();
    for (std::size_t i = 0; i < timing.most_held; ++i)
        ASSERT_EQ(history.add(heard("DL" + std::to_string(i), 300, 90, 10, 0)), std::nullopt);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(history.add(heard("F4ABC", 500, 30, 11, i)), Refusal::kLockedAndFull);
    EXPECT_EQ(history.not_kept_while_locked(), 3u);
    EXPECT_TRUE(history.working());

    ASSERT_TRUE(other.execute("COMMIT")) << other.last_error();
    EXPECT_TRUE(history.commit());
    EXPECT_EQ(rows_on_disk(), static_cast<std::int64_t>(timing.most_held));
    EXPECT_EQ(history.add(heard("F4ABC", 500, 30, 11, 5)), std::nullopt);
    EXPECT_TRUE(problems.told.empty());
}

TEST_F(HistoryProblems, ALockHeldWhileAnOldLayoutWaitsForItsMigrationLeavesItAsItWas) {
    {
        OtherConnection maker(path());
        ASSERT_TRUE(
            maker.execute("CREATE TABLE receptions(time TEXT NOT NULL, callsign TEXT "
                          "NOT NULL, locator TEXT NOT NULL, km INTEGER NOT NULL, "
                          "bearing INTEGER NOT NULL, dx INTEGER NOT NULL); "
                          "PRAGMA user_version = 1;"));
    }
    OtherConnection other(path());
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE")) << other.last_error();
    History history(path(), problems.observer(), kShortWait);
    expect_stopped_quietly(history, ProblemKind::kLocked);
    ASSERT_TRUE(other.execute("COMMIT"));
    EXPECT_EQ(other.integer("PRAGMA user_version"), 1);
}

// SQLite would go on writing into the file it has open: into a deleted file, or into the one
// moved away instead of the copy put in its place.
TEST_F(HistoryProblems, AFileMovedOrDeletedWhileRunningIsToldOnceAndKeepsWhatItHad) {
    struct Case {
        std::string name;
        bool copy_put_back;
    };
    for (const Case& c : {Case{"moved away", false}, Case{"replaced by a copy", true}}) {
        SCOPED_TRACE(c.name);
        ProblemLog told;
        const std::string moved = dir.file("moved.db");
        {
            History history(path(), told.observer());
            history.add(heard("EA3XYZ", 450, 30, 10, 0));
            ASSERT_TRUE(history.commit());
            std::filesystem::rename(path(), moved);
            if (c.copy_put_back)
                std::filesystem::copy_file(moved, path());

            history.add(heard("F4ABC", 500, 30, 11, 0));
            EXPECT_FALSE(history.commit());
            EXPECT_FALSE(history.working());
            EXPECT_EQ(history.add(heard("F4ABC", 500, 30, 11, 0)), Refusal::kNotRecording);
        }
        ASSERT_EQ(told.told.size(), 1u);
        EXPECT_EQ(told.told[0].kind, ProblemKind::kMoved);
        EXPECT_EQ(told.told[0].text, stopped("The reception history " + path() +
                                             " was moved or deleted while in use."));
        OtherConnection other(moved);
        EXPECT_EQ(other.integer("SELECT count(*) FROM receptions"), 1);
        EXPECT_EQ(std::filesystem::exists(path()), c.copy_put_back);
        std::filesystem::remove(path());
    }
}

TEST_F(HistoryProblems, AReadOnlyFileIsToldAtOpeningAndLeftAsItWas) {
    {
        History history(path(), problems.observer());
        history.add(heard("EA3XYZ", 450, 30, 10, 0));
    }
    const std::string before = read_file(path());
    // Readable by all, writable by none; root ignores modes, so the child drops to nobody.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    constexpr int kCannotDropRoot = 3;
    const int status = in_child([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return kCannotDropRoot;
        ProblemLog told;
        History history(path(), told.observer());
        history.add(heard("F4ABC", 500, 30, 11, 0));
        history.commit();
        const bool once = told.told.size() == 1 && told.told[0].kind == ProblemKind::kReadOnly;
        return once && !history.working() ? 0 : 1;
    });
    if (status == kCannotDropRoot)
        GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(status, 0) << "not told once as read-only, or it crashed";
    EXPECT_EQ(read_file(path()), before);
}

// A file size limit makes a write fail part way (root included): within a large batch (SQLite
// then passes on the system's EFBIG), or at the commit of a small one as a monitor makes them
// (SQLite then says only "disk I/O error"). Either way the user is told of the limit.
TEST_F(HistoryProblems, AFileSizeLimitIsToldAsSuchOnceAndTheFileStopsGrowing) {
    for (const int batch : {5000, 20}) {
        SCOPED_TRACE("receptions per commit: " + std::to_string(batch));
        std::filesystem::remove(path());
        { History made(path(), problems.observer()); }
        const int status = in_child([&] {
            ProblemLog told;
            History history(path(), told.observer());
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            int added = 0;
            bool committed = true;
            while (committed && added < 100'000) {
                for (const int end = added + batch; added < end; ++added)
                    history.add(heard("DL" + std::to_string(added), added % 900, added % 360, 10,
                                      added % 60));
                committed = history.commit();
            }
            if (committed || told.told.size() != 1 ||
                told.told[0].kind != ProblemKind::kSizeLimit ||
                told.told[0].text != stopped("The reception history " + path() +
                                             " has reached the file-size limit (ulimit -f).")) {
                return 1;
            }
            const auto size = std::filesystem::file_size(path() + "-wal");
            for (int i = 0; i < 5000; ++i)
                history.add(heard("DL" + std::to_string(i), i % 900, i % 360, 11, i % 60));
            history.commit();
            return told.told.size() == 1 && std::filesystem::file_size(path() + "-wal") == size ? 0
                                                                                                : 4;
        });
        EXPECT_EQ(status, 0) << "not told once as the limit, it grew on, or it crashed";
    }
}

// Another program wrote to the file (so this one reads it afresh), then its pages were
// overwritten.
TEST_F(HistoryProblems, AFileDamagedWhileRunningIsToldOnceWithoutACrash) {
    History history(path(), problems.observer());
    history.add(heard("EA3XYZ", 450, 30, 10, 0));
    ASSERT_TRUE(history.commit());
    {
        OtherConnection other(path());
        ASSERT_TRUE(
            other.execute("DELETE FROM receptions WHERE km < 0; PRAGMA user_version = 2; "
                          "PRAGMA wal_checkpoint(TRUNCATE);"))
            << other.last_error();
    }
    const auto size = std::filesystem::file_size(path());
    ASSERT_TRUE(write_file(path(), std::string(size, '\x5a')));

    history.add(heard("F4ABC", 500, 30, 11, 0));
    EXPECT_FALSE(history.commit());
    ASSERT_EQ(problems.told.size(), 1u);
    EXPECT_EQ(problems.told[0].text, stopped("The reception history " + path() + " is damaged."));
    expect_stopped_quietly(history, ProblemKind::kDamaged);
    EXPECT_FALSE(history.coverage().ok());
}

TEST_F(HistoryProblems, FilesThisProgramMustNotWriteAreToldAtOpeningAndLeftUntouched) {
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> make;
        ProblemKind kind;
        std::string cause;  // after the path
    };
    auto with_sql = [](const std::string& sql) {
        return [sql](const std::string& path) {
            OtherConnection maker(path);
            ASSERT_TRUE(maker.execute(sql)) << maker.last_error();
        };
    };
    const Case cases[] = {
        {"newer layout",
         with_sql("PRAGMA application_id = 1364611656; PRAGMA user_version = 6; "
                  "CREATE TABLE receptions(x);"),
         ProblemKind::kTooNew,
         " was written by a newer version of Quorvane (layout 6; this version knows up to 5) "
         "and is left untouched."},
        {"another program's database", with_sql("CREATE TABLE notes(text TEXT);"),
         ProblemKind::kNotAHistory, " is not a Quorvane reception history."},
        {"another application id", with_sql("PRAGMA application_id = 42; PRAGMA user_version = 2;"),
         ProblemKind::kNotAHistory, " is not a Quorvane reception history."},
        {"not a database",
         [](const std::string& path) { ASSERT_TRUE(write_file(path, std::string(8192, 'Q'))); },
         ProblemKind::kDamaged, " is damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path());
        c.make(path());
        const std::string before = read_file(path());
        ProblemLog told;
        {
            History history(path(), told.observer());
            EXPECT_FALSE(history.working());
            EXPECT_EQ(history.add(heard("EA3XYZ", 450, 30, 10, 0)), Refusal::kNotRecording);
            EXPECT_FALSE(history.commit());
            EXPECT_FALSE(history.openings().ok());
        }
        ASSERT_EQ(told.told.size(), 1u);
        EXPECT_EQ(told.told[0].kind, c.kind);
        const std::string file = c.kind == ProblemKind::kNotAHistory
                                     ? "The file " + path()
                                     : "The reception history " + path();
        EXPECT_EQ(told.told[0].text, stopped(file + c.cause));
        EXPECT_EQ(read_file(path()), before);
    }
}

// The callsigns each answer names, by the answer's name: every query over the whole history
// and from 10:10 on the 15th (which reads that hour's receptions one by one).
std::map<std::string, std::set<std::string>> names_in_answers(const History& history) {
    std::map<std::string, std::set<std::string>> names;
    const std::pair<std::string, TimeRange> ranges[] = {{"", {}},
                                                        {" from 10:10", {at(15, 10, 10), {}}}};
    for (const auto& [suffix, range] : ranges) {
        const auto coverage = history.coverage(range);
        EXPECT_TRUE(coverage.ok()) << coverage.failure();
        for (const auto& farthest : coverage.value()) {
            if (farthest)
                names["coverage" + suffix].insert(farthest->callsign);
        }
        for (const auto& hour : history.openings(range).value())
            names["openings" + suffix].insert(hour.farthest.callsign);
        for (const auto& day : history.best_per_day(range).value())
            names["best per day" + suffix].insert(day.farthest.callsign);
        for (const auto& station : history.best_per_station(range).value())
            names["best per station" + suffix].insert(station.farthest.callsign);
        std::ostringstream csv;
        EXPECT_TRUE(history.export_csv(csv, range).ok());
        std::istringstream lines(csv.str());
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line))
            names["export" + suffix].insert(line.substr(20, line.find(',', 20) - 20));
    }
    for (const auto& spot : history.recent_spots({at(15, 0), std::nullopt}, 100).value())
        names["recent spots"].insert(spot.callsign);
    return names;
}

// Values that no reception or summary can have (a damaged or hand-edited file) are left out of
// the answers that would read them; no query trusts them, and none throws. A (900 km, sector 9,
// spotted) is the farthest of its hour and day; C (800 km, sector 0) of the next hour, B (300 km,
// sector 20, spotted) of the next day.
TEST_F(HistoryProblems, ValuesNoReceptionCanHaveAreLeftOutOfEveryAnswerThatReadsThem) {
    std::vector<std::string> every_answer;
    for (const char* suffix : {"", " from 10:10"}) {
        for (const char* query :
             {"coverage", "openings", "best per day", "best per station", "export"})
            every_answer.push_back(query + std::string(suffix));
    }
    // The restart's recent spots read only callsigns and the stations' last spots.
    std::vector<std::string> every_answer_and_spots = every_answer;
    every_answer_and_spots.push_back("recent spots");
    const std::string a_id = "(SELECT id FROM callsigns WHERE callsign = CAST('A' AS BLOB))";
    const auto on_a_in = [&](const std::string& table, const std::string& set) {
        return "UPDATE " + table + " SET " + set + " WHERE callsign_id = " + a_id;
    };
    const auto on_a = [&](const std::string& set) { return on_a_in("receptions", set); };
    const auto on_a_spot = [&](const std::string& set) { return on_a_in("last_spots", set); };
    const struct {
        std::string name;
        std::string sql;
        std::vector<std::string> without_a;  // the answers that leave A out
    } cases[] = {
        {"no damage", "SELECT 1", {}},
        {"sector 40", "UPDATE hour_sectors SET sector = 40 WHERE sector = 9", {"coverage"}},
        {"sector -1", "UPDATE hour_sectors SET sector = -1 WHERE sector = 9", {"coverage"}},
        {"bearing 400", on_a("bearing = 400"), every_answer},
        {"bearing 720", on_a("bearing = 720"), every_answer},
        {"bearing -1", on_a("bearing = -1"), every_answer},
        {"distance -3", on_a("km = -3"), every_answer},
        {"distance 4e12", on_a("km = 4000000000000"), every_answer},
        {"distance as text", on_a("km = 'far'"), every_answer},
        {"time out of all range", on_a("time = 9223372036854775807"), every_answer},
        {"callsign id 4e12", "UPDATE callsigns SET id = 4000000000000 WHERE id = " + a_id,
         every_answer_and_spots},
        {"callsign id -5", "UPDATE callsigns SET id = -5 WHERE id = " + a_id,
         every_answer_and_spots},
        {"reception naming callsign 4e12", on_a("callsign_id = 4000000000000"), every_answer},
        {"last spot out of all range",
         on_a_spot("spot_time = 9223372036854775807"),
         {"recent spots"}},
        {"last spot time as text", on_a_spot("spot_time = 'soon'"), {"recent spots"}},
        {"last spot in no place", on_a_spot("spot_id = -9223372036854775808"), {"recent spots"}},
        {"last spot's row as text", on_a_spot("spot_id = 'row'"), {"recent spots"}},
        {"last near reception as text", on_a_spot("near_id = 'row'"), {"recent spots"}},
        {"hour's DX count beyond any",
         "UPDATE hours SET dx_stations = 9223372036854775807 WHERE km = 900",
         {"openings", "best per day"}},
        {"hour's distance beyond any",
         "UPDATE hours SET km = 99999 WHERE km = 900",
         {"openings", "best per day"}},
        // Its days' summary and its block's: a range of whole blocks reads the latter alone.
        {"station's count beyond any",
         on_a_in("day_stations", "receptions = 9223372036854775807") + "; " +
             on_a_in("block_stations", "receptions = 9223372036854775807"),
         {"best per station"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path());
        {
            History made(path(), problems.observer());
            Reception a = heard("A", 900, 95, 10, 20);
            a.spotted = true;
            Reception b = heard("B", 450, 200, 9, 0, 0, 16);
            b.spotted = true;
            for (const Reception& reception : {a, heard("C", 800, 5, 11, 0), b})
                ASSERT_FALSE(made.add(reception).has_value());
            ASSERT_TRUE(made.commit());
        }
        {
            OtherConnection other(path());
            ASSERT_TRUE(other.execute(c.sql)) << other.last_error();
        }
        History history(path(), problems.observer());
        const auto names = names_in_answers(history);
        for (const std::string& answer : every_answer_and_spots) {
            const auto it = names.find(answer);
            const std::set<std::string> named =
                it == names.end() ? std::set<std::string>{} : it->second;
            EXPECT_TRUE(named.contains("B")) << answer;
            const bool left_out =
                std::find(c.without_a.begin(), c.without_a.end(), answer) != c.without_a.end();
            EXPECT_EQ(named.contains("A"), !left_out) << answer;
        }
    }
    EXPECT_TRUE(problems.told.empty()) << problems.told[0].text;
}

TEST_F(HistoryProblems, AMissingFolderIsToldAtOpening) {
    const std::string nowhere = dir.file("no-such-folder/history.db");
    History history(nowhere, problems.observer());
    ASSERT_EQ(problems.told.size(), 1u);
    EXPECT_EQ(problems.told[0].kind, ProblemKind::kCannotOpen);
    EXPECT_EQ(problems.told[0].text, stopped("The reception history " + nowhere +
                                             " cannot be opened (unable to open database file)."));
    EXPECT_FALSE(history.working());
}

}  // namespace
}  // namespace quorvane::history::test
