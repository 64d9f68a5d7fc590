// quorvane-cli history and replay --history as processes: the tables, the export, the charts
// and the pruning of a small hand-made history whose answers are known; a replay's receptions
// with the log's own times.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "history/history.h"
#include "history/sqlite_db.h"
#include "support/immutable.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// Runs the history commands and the replay as processes on small databases whose answers can be
// worked out by hand, and compares exit status, output text and files on disk. heard() builds the
// receptions that the HistoryCommands fixture commits before each of its tests, closing its store
// before the program opens the file. The ReplayHistory tests have no fixture: they write a log,
// replay it into a history and check the summary, mostly reading the rows back through the export
// command. Status 2 means a refused command line or start, status 1 a history that cannot be read
// or an output that cannot be written.
history::Reception heard(int day, int hour, int minute, const char* callsign, const char* locator,
                         int km, int bearing, bool spotted = false) {
    return {{2026, 12, day, hour, minute, 0, 0}, callsign, locator, km, bearing, spotted};
}

// Two days at JN58TD: a near station twice, a DX twice in one hour (spotted once), a farther
// DX in the same hour, and the next morning the farthest of all and another near one.
const std::vector<history::Reception> kReceptions{
    heard(15, 10, 5, "DL1NEAR", "JN59AB", 120, 45),
    heard(15, 10, 20, "F5DX", "JN08AA", 850, 265, true),
    heard(15, 10, 40, "F5DX", "JN08AB", 870, 266),
    heard(15, 10, 50, "G4FAR", "IO91AA", 1200, 300, true),
    heard(15, 11, 10, "DL1NEAR", "JN59AC", 130, 44),
    heard(16, 9, 0, "EA4XYZ", "IN80DJ", 1870, 231, true),
    heard(16, 9, 30, "OK1AB", "JN79AA", 380, 120),
};

// The data folder is a subfolder of dir, so that tests can put outputs, links and other databases
// beside it, apart from what the program keeps.
struct HistoryCommands : ::testing::Test {
    TempDir dir;
    // Members are initialised in the order of their declaration, and each of these builds on the
    // one above it: dir, then folder, then path.
    std::string folder = dir.file("data");
    std::string path = folder + "/history.sqlite";

    void SetUp() override {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(write_file(folder + "/config.ini", kOwnConfig));
        history::History store(path, nullptr);
        for (const history::Reception& reception : kReceptions)
            ASSERT_FALSE(store.add(reception).has_value());
        ASSERT_TRUE(store.commit());
    }
    // The data folder goes after the caller's arguments, so an empty list still becomes "history
    // --data-dir ...", a call without a command. Tests that name their own folder or none use
    // run_cli directly.
    Finished history(QStringList arguments) {
        arguments.prepend(QStringLiteral("history"));
        arguments << "--data-dir" << QString::fromStdString(folder);
        return run_cli(arguments);
    }
};

TEST_F(HistoryCommands, CoverageGivesTheFarthestOfEachSector) {
    const Finished all = history({"coverage"});
    ASSERT_EQ(all.exit_code, 0) << all.err;
    std::istringstream lines(all.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // One heading and 36 sectors of 10 degrees. A bearing's row is bearing / 10 + 1: 44 lands in
    // row 5, 231 in row 24.
    ASSERT_EQ(rows.size(), 37u) << all.out;
    EXPECT_EQ(rows[0], "Bearing    km  Callsign  Locator  Heard");
    EXPECT_EQ(rows[1], "0-9         -");
    // DL1NEAR was heard at bearings 45 and 44, both in this sector, and the later 130 km beats the
    // earlier 120. In the same way 870 km beats 850 in row 27.
    EXPECT_EQ(rows[5], "40-49     130  DL1NEAR   JN59AC   2026-12-15T11:10:00");
    EXPECT_EQ(rows[13], "120-129   380  OK1AB     JN79AA   2026-12-16T09:30:00");
    EXPECT_EQ(rows[24], "230-239  1870  EA4XYZ    IN80DJ   2026-12-16T09:00:00");
    EXPECT_EQ(rows[27], "260-269   870  F5DX      JN08AB   2026-12-15T10:40:00");
    EXPECT_EQ(rows[31], "300-309  1200  G4FAR     IO91AA   2026-12-15T10:50:00");
    EXPECT_EQ(rows[36], "350-359     -");
    int heard_sectors = 0;
    // A silent sector shows a lone dash, either between spaces or at the end of the row. The dash
    // inside a range such as "40-49" has digits on both sides and does not match. The seven
    // receptions fill five sectors, since DL1NEAR and F5DX each fill one twice.
    for (std::size_t i = 1; i < rows.size(); ++i)
        heard_sectors += rows[i].find(" - ") == std::string::npos && !rows[i].ends_with("-");
    EXPECT_EQ(heard_sectors, 5);

    // The second day alone, and the first up to 10:30.
    const Finished second_day = history({"coverage", "--since", "2026-12-16"});
    EXPECT_EQ(second_day.out.find("DL1NEAR"), std::string::npos);
    EXPECT_NE(second_day.out.find("EA4XYZ"), std::string::npos);
    // The limit cuts off F5DX's 870 km at 10:40 and G4FAR at 10:50, so the earlier and nearer
    // receptions win their sectors. With no four-digit distance left the km column is one
    // character narrower than above, which is why the spacing differs.
    const Finished morning = history({"coverage", "--until", "2026-12-15T10:30"});
    EXPECT_NE(morning.out.find("\n40-49    120  DL1NEAR   JN59AB   2026-12-15T10:05:00\n"),
              std::string::npos)
        << morning.out;
    EXPECT_NE(morning.out.find("\n260-269  850  F5DX      JN08AA   2026-12-15T10:20:00\n"),
              std::string::npos)
        << morning.out;
    EXPECT_EQ(morning.out.find("G4FAR"), std::string::npos);
}

TEST_F(HistoryCommands, OpeningsGiveEachHoursFarthestAndItsDxStations) {
    const Finished done = history({"openings", "--svg", QString::fromStdString(dir.file("o.svg"))});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    // Only hours with a reception get a row. The last column counts stations, not receptions: at
    // 10:00 F5DX was heard twice but counts once, and with G4FAR that makes 2. At 09:00 OK1AB's
    // 380 km is no DX, which leaves EA4XYZ alone.
    EXPECT_EQ(done.out,
              "Hour                km  Callsign  Locator  DX stations\n"
              "2026-12-15T10:00  1200  G4FAR     IO91AA             2\n"
              "2026-12-15T11:00   130  DL1NEAR   JN59AC             0\n"
              "2026-12-16T09:00  1870  EA4XYZ    IN80DJ             1\n");
    const std::string svg = read_file(dir.file("o.svg"));
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 100);
    EXPECT_NE(svg.find("Openings"), std::string::npos);
}

TEST_F(HistoryCommands, BestGivesEachDayAndEachStation) {
    const Finished done = history({"best"});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    // The station table runs from the farthest to the nearest. Distance, locator and time come
    // from the station's farthest reception, while the last column counts all of them: DL1NEAR
    // shows 130 km at 11:10 and 2 receptions.
    EXPECT_EQ(done.out,
              "Best DX per day\n"
              "Day           km  Callsign  Locator  At\n"
              "2026-12-15  1200  G4FAR     IO91AA   10:50:00\n"
              "2026-12-16  1870  EA4XYZ    IN80DJ   09:00:00\n"
              "\n"
              "Best DX per station\n"
              "Callsign    km  Locator  Heard                Receptions\n"
              "EA4XYZ    1870  IN80DJ   2026-12-16T09:00:00           1\n"
              "G4FAR     1200  IO91AA   2026-12-15T10:50:00           1\n"
              "F5DX       870  JN08AB   2026-12-15T10:40:00           2\n"
              "OK1AB      380  JN79AA   2026-12-16T09:30:00           1\n"
              "DL1NEAR    130  JN59AC   2026-12-15T11:10:00           2\n");
    // A bare date after --until takes in that whole day: G4FAR at 10:50 must still be there, which
    // a limit at midnight would have cut off.
    const Finished first_day = history({"best", "--until", "2026-12-15"});
    EXPECT_EQ(first_day.out.find("2026-12-16"), std::string::npos) << first_day.out;
    EXPECT_NE(first_day.out.find("2026-12-15  1200  G4FAR"), std::string::npos) << first_day.out;
}

TEST_F(HistoryCommands, ExportWritesEveryReceptionAsCsvToStandardOutputOrAFile) {
    // Rows come in order of time and end in CR LF. The dx column is not among the values heard()
    // is given: 850 km and more come out as 1 here, 380 km and less as 0.
    const std::string expected =
        "time,callsign,locator,km,bearing,dx,spotted\r\n"
        "2026-12-15T10:05:00,DL1NEAR,JN59AB,120,45,0,0\r\n"
        "2026-12-15T10:20:00,F5DX,JN08AA,850,265,1,1\r\n"
        "2026-12-15T10:40:00,F5DX,JN08AB,870,266,1,0\r\n"
        "2026-12-15T10:50:00,G4FAR,IO91AA,1200,300,1,1\r\n"
        "2026-12-15T11:10:00,DL1NEAR,JN59AC,130,44,0,0\r\n"
        "2026-12-16T09:00:00,EA4XYZ,IN80DJ,1870,231,1,1\r\n"
        "2026-12-16T09:30:00,OK1AB,JN79AA,380,120,0,0\r\n";
    const Finished out = history({"export", "--csv"});
    ASSERT_EQ(out.exit_code, 0) << out.err;
    EXPECT_EQ(out.out, expected);
    // With -o the rows go to the file and standard output stays empty; the bytes are the same
    // either way.
    const Finished file = history({"export", "-o", QString::fromStdString(dir.file("all.csv"))});
    ASSERT_EQ(file.exit_code, 0) << file.err;
    EXPECT_TRUE(file.out.empty());
    EXPECT_EQ(read_file(dir.file("all.csv")), expected);

    // Another file by name; the data folder's is not needed then.
    std::filesystem::rename(path, dir.file("moved.sqlite"));
    // No --data-dir is given here, so the history can only be found through --history. EA4XYZ was
    // heard at exactly 09:00 and is exported: --since includes its own moment.
    const Finished named =
        run_cli({"history", "export", "--history", QString::fromStdString(dir.file("moved.sqlite")),
                 "--since", "2026-12-16T09:00"});
    ASSERT_EQ(named.exit_code, 0) << named.err;
    EXPECT_EQ(named.out,
              "time,callsign,locator,km,bearing,dx,spotted\r\n"
              "2026-12-16T09:00:00,EA4XYZ,IN80DJ,1870,231,1,1\r\n"
              "2026-12-16T09:30:00,OK1AB,JN79AA,380,120,0,0\r\n");
}

TEST_F(HistoryCommands, PruneDeletesWhatCameBeforeTheDate) {
    // A bare date after --before means its first moment, so the five receptions of the 15th go and
    // both of the 16th stay.
    const Finished pruned = history({"prune", "--before", "2026-12-16"});
    ASSERT_EQ(pruned.exit_code, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "Deleted 5 receptions before 2026-12-16T00:00:00.\n");
    const Finished left = history({"best"});
    EXPECT_EQ(left.out.find("2026-12-15"), std::string::npos) << left.out;
    EXPECT_NE(left.out.find("EA4XYZ"), std::string::npos) << left.out;
    // This counts on the first pruning: only EA4XYZ at 09:00 is left to delete. OK1AB was heard at
    // exactly 09:30 and stays, since --before leaves out its own moment.
    EXPECT_EQ(history({"prune", "--before", "2026-12-16T09:30"}).out,
              "Deleted 1 receptions before 2026-12-16T09:30:00.\n");
}

TEST_F(HistoryCommands, MistakesAndMissingFilesAreRefused) {
    // Dates are checked against the calendar and the clock, so 30 February and hour 25 are refused
    // like a plain word. In the case with both limits the bare date is midnight of the 16th, later
    // than noon on the 15th. The last case also carries the fixture's --data-dir, and --history
    // takes precedence over it.
    const struct {
        QStringList arguments;
        int status;
        const char* said;
    } cases[] = {
        {{}, 2, "history needs a command"},
        {{"graph"}, 2, "unknown history command 'graph'"},
        {{"best", "--since", "2026-02-30"}, 2, "--since wants a date or a time"},
        {{"best", "--until", "yesterday"}, 2, "--until wants a date or a time"},
        {{"best", "--since", "2026-12-16", "--until", "2026-12-15T12:00"},
         2,
         "--since must come before --until"},
        {{"prune"}, 2, "prune needs --before WHEN"},
        {{"prune", "--before", "2026-12-16T25:00"}, 2, "--before wants a date or a time"},
        {{"coverage", "--map", "map.gif"}, 2, "--map needs a file name ending in .svg or .png"},
        {{"best", "--history", "/nonexistent/h.sqlite"},
         1,
         "there is no reception history /nonexistent/h.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished done = history(c.arguments);
        EXPECT_EQ(done.exit_code, c.status);
        EXPECT_NE(done.err.find(c.said), std::string::npos) << done.err;
        // An error goes to standard error alone, so that a script reading the output never takes a
        // message for data.
        EXPECT_TRUE(done.out.empty()) << done.out;
    }
    // A file that is no history is told, and left as it was.
    ASSERT_TRUE(write_file(dir.file("notes.txt"), "not a database at all, just some text\n"));
    const Finished foreign =
        history({"best", "--history", QString::fromStdString(dir.file("notes.txt"))});
    EXPECT_EQ(foreign.exit_code, 1);
    EXPECT_NE(foreign.err.find("is damaged"), std::string::npos) << foreign.err;
    EXPECT_EQ(read_file(dir.file("notes.txt")), "not a database at all, just some text\n");
}

// The reading commands open the history for reading alone: a history in a folder nobody may
// write is read (root included: the folder is made immutable), an empty file gets no layout,
// and a file of the first layout is read without being upgraded.
TEST_F(HistoryCommands, ReadingCommandsLeaveTheHistoryAsItWas) {
    // SQLite takes a file of zero bytes for a valid empty database, so opening it succeeds and
    // only the table is absent. The command has to cope with that without creating one.
    ASSERT_TRUE(write_file(dir.file("empty.sqlite"), ""));
    {
        // The inner block closes this connection before the program reads the file. The table has
        // no column for spotted receptions, and user_version is the number SQLite keeps in the
        // file header for the application, here marking the first layout.
        history::Database first(dir.file("first.sqlite"), true);
        first.execute(
            "CREATE TABLE receptions(time TEXT NOT NULL, callsign TEXT NOT NULL, locator TEXT "
            "NOT NULL, km INTEGER NOT NULL, bearing INTEGER NOT NULL, dx INTEGER NOT NULL);"
            "INSERT INTO receptions VALUES('2026-12-15 10:20:00', 'X1', 'JN03AA', 450, 95, 1);"
            "PRAGMA user_version = 1;");
    }
    // Frozen after SetUp has written the folder. Being a local object it goes before the fixture's
    // TempDir, which has to remove the folder.
    Immutable frozen(folder);
    // For the empty file the expected piece is only the heading of the first table: no receptions
    // is an answer with status 0, not an error.
    const struct {
        std::string name;
        QStringList file;  // how the history is named
        std::string path;
        std::string best;  // a piece of what `best` prints
    } cases[] = {
        {"a folder nobody may write",
         {"--data-dir", QString::fromStdString(folder)},
         path,
         "EA4XYZ    1870  IN80DJ"},
        {"an empty file",
         {"--history", QString::fromStdString(dir.file("empty.sqlite"))},
         dir.file("empty.sqlite"),
         "Best DX per day\nDay "},
        {"the first layout",
         {"--history", QString::fromStdString(dir.file("first.sqlite"))},
         dir.file("first.sqlite"),
         "X1        450  JN03AA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first case depends on the immutable folder. Where that cannot be set, the other
        // two still run.
        if (c.path == path && !frozen.on()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": chattr +i is not available here\n";
            continue;
        }
        // Taken once before the four commands and compared after them, so a change made by any one
        // of them shows.
        const std::string before = read_file(c.path);
        for (const char* command : {"coverage", "openings", "best", "export"}) {
            SCOPED_TRACE(command);
            const Finished done = run_cli(QStringList{"history", command} + c.file);
            EXPECT_EQ(done.exit_code, 0) << done.err;
            // Nothing may be said on standard error either: an empty or older history is read
            // without a warning.
            EXPECT_EQ(done.err, "");
            if (std::string(command) == "best") {
                EXPECT_NE(done.out.find(c.best), std::string::npos) << done.out;
            }
        }
        EXPECT_EQ(read_file(c.path), before);
        // SQLite may create -wal and -shm files even for a connection that only reads, when the
        // database is in WAL mode. Unchanged bytes in the main file alone would not show that.
        for (const char* companion : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(c.path + companion)) << companion;
    }
}

// A typing mistake must not destroy what the program keeps: an output that is the history
// (or its -wal or -shm, there or not yet), config.ini or the lock is refused before anything is
// written, however the path names it.
TEST_F(HistoryCommands, OutputsThatAreTheProgramsOwnFilesAreRefused) {
    const std::string other = dir.file("other.sqlite");
    std::filesystem::copy_file(path, other);
    // Both links end in .svg because --map refuses other endings before it would get to this
    // check. The symbolic link has to be followed to its target, while the hard link is a second
    // name for the same file, which no comparison of paths can reveal.
    std::filesystem::create_symlink(path, dir.file("link.svg"));
    std::filesystem::create_hard_link(folder + "/config.ini", dir.file("hard.svg"));
    const QString data = QString::fromStdString(folder);
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    // The message names the protected file itself, not the path as typed: the roundabout
    // "/../data/./" spelling and both links must be told by their real target. The last two cases
    // show that --history adds a file to the protected ones: the named history is refused, and so
    // is the data folder's own.
    const struct {
        QStringList arguments;
        std::string kept;  // what the message names
    } cases[] = {
        {{"export", "--data-dir", data, "-o", q(path)}, "the reception history " + path},
        {{"export", "--data-dir", data, "--output", q(folder + "/../data/./history.sqlite")},
         "the reception history " + path},
        {{"openings", "--data-dir", data, "--svg", q(path)}, "the reception history " + path},
        {{"openings", "--data-dir", data, "--png", q(path + "-wal")},
         "the reception history's log " + path + "-wal"},
        {{"export", "--data-dir", data, "-o", q(path + "-shm")},
         "the reception history's shared memory " + path + "-shm"},
        {{"export", "--data-dir", data, "-o", q(folder + "/config.ini")},
         "config.ini " + folder + "/config.ini"},
        {{"export", "--data-dir", data, "-o", q(folder + "/quorvane.lock")},
         "the data folder's lock " + folder + "/quorvane.lock"},
        {{"coverage", "--data-dir", data, "--map", q(dir.file("link.svg"))},
         "the reception history " + path},
        {{"coverage", "--data-dir", data, "--map", q(dir.file("hard.svg"))},
         "config.ini " + folder + "/config.ini"},
        {{"export", "--data-dir", data, "--history", q(other), "-o", q(other)},
         "the reception history " + other},
        {{"export", "--data-dir", data, "--history", q(other), "-o", q(path)},
         "the reception history " + path},
    };
    const std::string history_before = read_file(path);
    const std::string config_before = read_file(folder + "/config.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished done = run_cli(QStringList{"history"} + c.arguments);
        EXPECT_EQ(done.exit_code, 2);
        EXPECT_NE(done.err.find(" would overwrite " + c.kept + "; name another file"),
                  std::string::npos)
            << done.err;
        EXPECT_TRUE(done.out.empty()) << done.out;
        // Checked after each case, so that a file overwritten in one is not blamed on a later one.
        EXPECT_EQ(read_file(path), history_before);
        EXPECT_EQ(read_file(folder + "/config.ini"), config_before);
        // Neither file exists before the run. A refusal must not create them, whether by opening
        // the output or by opening the history.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(folder + "/quorvane.lock"));
    }
    // Beside them, any other file is written as usual.
    const Finished beside =
        run_cli({"history", "export", "--data-dir", data, "-o", q(folder + "/all.csv")});
    EXPECT_EQ(beside.exit_code, 0) << beside.err;
    EXPECT_TRUE(read_file(folder + "/all.csv").starts_with("time,callsign"));
}

// An export cut short (here by a file-size limit of 64 or 128 KiB, which the history's own
// 32 KiB -shm file stays within) leaves the file it was to replace whole.
TEST_F(HistoryCommands, AnExportThatFailsLeavesTheOldFileWhole) {
    {
        history::History store(path, nullptr);
        // One reception a minute from the 17th on, so no two share a time: i = 1500 is the 18th at
        // 01:00. A row takes 47 bytes, and 4000 of them make about 188000, well over the larger
        // limit of 131072. The test relies on the receptions being in the file once the block
        // ends.
        for (int i = 0; i < 4000; ++i) {
            ASSERT_FALSE(
                store.add(heard(17 + i / 1440, i / 60 % 24, i % 60, "DL1MANY", "JN59AB", 120, 45)));
        }
    }
    const std::string out = dir.file("all.csv");
    ASSERT_TRUE(write_file(out, "the export of last week\n"));
    // The limit is set in a shell so that it holds for the program and not for the test. sh takes
    // the first argument after the command text as $0, here the program's path, and exec puts the
    // program in the shell's place, so the exit status is its own. ulimit counts in blocks of 512
    // or 1024 bytes depending on the shell, hence the two sizes.
    const Finished done = run_program(
        "/bin/sh", {"-c", "ulimit -f 128 && exec \"$0\" history export --data-dir \"$1\" -o \"$2\"",
                    cli_program(), QString::fromStdString(folder), QString::fromStdString(out)});
    EXPECT_EQ(done.exit_code, 1) << done.err;
    // Crossing the limit raises SIGXFSZ, which ends a process by default. This message and status
    // 1 are possible only if the program outlives the signal and sees the write fail.
    EXPECT_NE(done.err.find("cannot write " + out + ": File too large"), std::string::npos)
        << done.err;
    EXPECT_EQ(read_file(out), "the export of last week\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";  // data/ and all.csv
}

TEST_F(HistoryCommands, HelpNamesEveryCommandAndItsOptions) {
    const Finished help = run_cli({"history", "--help"});
    ASSERT_EQ(help.exit_code, 0);
    // The two spaces before and the one after match the entry in the list of commands, not the
    // same word inside a sentence.
    for (const char* command : {"coverage", "openings", "best", "export", "prune"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const Finished coverage = run_cli({"history", "coverage", "--help"});
    for (const char* option :
         {"--since", "--until", "--history", "--data-dir", "--map", "--map-range", "--locator"})
        EXPECT_NE(coverage.out.find(option), std::string::npos) << option;
    EXPECT_NE(run_cli({"history", "export", "--help"}).out.find("--output"), std::string::npos);
    EXPECT_NE(run_cli({"history", "prune", "--help"}).out.find("--before"), std::string::npos);
    EXPECT_NE(run_cli({"--help"}).out.find("  history "), std::string::npos);
}

// DL1AAA heard four times: spotted at 10:00, marked at 10:05, spotted at 10:16 (16 minute
// boundaries), and as the relay of DL2BBB at 10:18.
TEST(ReplayHistory, ReplayKeepsTheLogsReceptionsWithTheLogsTimesOnlyWhenAsked) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("config.ini"), kOwnConfig));
    // Only the first line carries a position. The later ones are status texts, so the distance
    // behind their DX mark has to come from what DL1AAA sent at 10:00. In the last line the
    // asterisk marks DL1AAA as the station that was actually heard, so the reception is its own
    // and not DL2BBB's.
    ASSERT_TRUE(write_file(dir.file("night.log"),
                           "2026-12-15T10:00:00\tDL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
                           "2026-12-15T10:05:00\tDL1AAA>APRS,WIDE1-1:>status\n"
                           "2026-12-15 10:16:00.250\tDL1AAA>APRS,WIDE1-1:>status again\n"
                           "2026-12-15T10:18:00\tDL2BBB>APRS,DL1AAA*,WIDE2-1:>relayed\n"));
    const QString data = QString::fromStdString(dir.path());
    const QString log = QString::fromStdString(dir.file("night.log"));
    const Finished plain = run_cli({"replay", "--quiet", "--data-dir", data, log});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("history.sqlite")));
    EXPECT_EQ(plain.err.find("reception history"), std::string::npos) << plain.err;

    const std::string kept = dir.file("kept/night.sqlite");
    // The folder for the history has to exist beforehand; the last run of this test shows what
    // happens when it does not.
    std::filesystem::create_directories(dir.file("kept"));
    const Finished done = run_cli(
        {"replay", "--quiet", "--data-dir", data, "--history", QString::fromStdString(kept), log});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    EXPECT_NE(done.err.find("Kept in the reception history " + kept +
                            ": 4 new receptions, 0 already kept\n"),
              std::string::npos)
        << done.err;
    const Finished csv = run_cli({"history", "export", "--history", QString::fromStdString(kept)});
    std::istringstream lines(csv.out);
    std::vector<std::string> rows;
    // Cuts each row down to time, callsign and the two flags. The time is 19 characters long, so
    // the search from 20 finds the comma after the callsign; the last five characters are the
    // flags with their commas and the CR that getline leaves, as in ",1,1\r".
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line.substr(0, line.find(',', 20)) + line.substr(line.size() - 5));
    ASSERT_EQ(rows.size(), 5u) << csv.out;
    EXPECT_EQ(rows[1], "2026-12-15T10:00:00,DL1AAA,1,1\r");
    EXPECT_EQ(rows[2], "2026-12-15T10:05:00,DL1AAA,1,0\r");
    // The log's quarter of a second is dropped: times are kept to the whole second.
    EXPECT_EQ(rows[3], "2026-12-15T10:16:00,DL1AAA,1,1\r");
    EXPECT_EQ(rows[4], "2026-12-15T10:18:00,DL1AAA,1,0\r");

    // A history that cannot be kept stops the replay before it starts.
    const Finished refused = run_cli({"replay", "--quiet", "--data-dir", data, "--history",
                                      QString::fromStdString(dir.file("none/h.sqlite")), log});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("cannot be opened"), std::string::npos) << refused.err;
    // Without the closing summary it is clear that no line of the log was read.
    EXPECT_EQ(refused.err.find("Lines read"), std::string::npos) << refused.err;
}

// A stamped log imported again, or after it grew, adds only what the history does not hold yet
// (the same second, callsign and locator); an unstamped log's times are when it was read, so
// every line it reads is kept, as often as it is replayed.
TEST(ReplayHistory, AStampedLogReplayedAgainAddsOnlyWhatIsNewAnUnstampedOneAddsEveryLine) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("config.ini"), kOwnConfig));
    // The third line falls into the same second as the first, with the same callsign and the
    // position known from it, so it already counts as kept within the first run.
    const std::string stamped =
        "2026-12-15T10:00:00\tDL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
        "2026-12-15T10:00:00\tDL3CCC>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
        "2026-12-15T10:00:00.500\tDL1AAA>APRS,WIDE1-1:>status\n";
    const std::string grown = "2026-12-15T10:00:01\tDL1AAA>APRS,WIDE1-1:>status\n";
    const std::string unstamped =
        "DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
        "DL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n";
    const QString data = QString::fromStdString(dir.path());
    const std::string kept = dir.file("kept.sqlite");
    struct Step {
        std::string log;
        std::string summary;
        std::size_t rows;
    };
    // The steps share one history, so their order matters. The grown log finds its three old lines
    // kept and adds the one a second later, making 3 rows. The unstamped log holds the same line
    // twice, and each replay adds both: 5 rows, then 7.
    const Step steps[] = {
        {stamped, "2 new receptions, 1 already kept", 2},
        {stamped, "0 new receptions, 3 already kept", 2},
        {stamped + grown, "1 new receptions, 3 already kept", 3},
        {unstamped, "2 new receptions, 0 already kept", 5},
        {unstamped, "2 new receptions, 0 already kept", 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.summary);
        ASSERT_TRUE(write_file(dir.file("night.log"), step.log));
        const Finished done =
            run_cli({"replay", "--quiet", "--data-dir", data, "--history",
                     QString::fromStdString(kept), QString::fromStdString(dir.file("night.log"))});
        ASSERT_EQ(done.exit_code, 0) << done.err;
        EXPECT_NE(
            done.err.find("Kept in the reception history " + kept + ": " + step.summary + "\n"),
            std::string::npos)
            << done.err;
        const Finished csv =
            run_cli({"history", "export", "--history", QString::fromStdString(kept)});
        // Each row ends in one line feed, and the heading adds one more to the count.
        EXPECT_EQ(static_cast<std::size_t>(std::count(csv.out.begin(), csv.out.end(), '\n')),
                  step.rows + 1)
            << csv.out;
    }
}

// Another program holds the history (sqlite3 in a terminal keeps a write transaction open): the
// replay waits for it instead of losing what it read, and ends once the file is free.
TEST(ReplayHistory, AReplayWaitsForAHistoryAnotherProgramHolds) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("config.ini"), kOwnConfig));
    ASSERT_TRUE(write_file(dir.file("night.log"),
                           "2026-12-15T10:00:00\tDL1AAA>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"
                           "2026-12-15T10:00:05\tDL3CCC>APRS,WIDE1-1:!4903.50N/07201.75W-Test\n"));
    const std::string kept = dir.file("kept.sqlite");
    { history::History made(kept, nullptr); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(kept.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until the first
    // statement, and the replay would have nothing to wait for.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QProcess replay;
    // Started directly and not through run_cli, which returns only when the program has finished:
    // the lock has to be released while the replay is still running.
    replay.start(
        cli_program(),
        {"replay", "--quiet", "--data-dir", QString::fromStdString(dir.path()), "--history",
         QString::fromStdString(kept), QString::fromStdString(dir.file("night.log"))});
    ASSERT_TRUE(replay.waitForStarted(10000));
    // Still running after two seconds is the wanted result. EXPECT is used instead of ASSERT so
    // that the lock is released below even when this fails.
    EXPECT_FALSE(replay.waitForFinished(2000)) << "it did not wait for the lock";
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(replay.waitForFinished(60000));
    std::string out, err;
    collect(replay, out, err);
    EXPECT_EQ(replay.exitCode(), 0) << err;
    EXPECT_NE(err.find(": 2 new receptions, 0 already kept\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvane::test
