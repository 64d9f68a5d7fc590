// The running station's reception history: batched writes, the write on stop, problems told
// once while the station goes on, an old file taken over, and a restart that does not spot
// again what it spotted minutes ago.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QElapsedTimer>
#include <QObject>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/history_recorder.h"
#include "app/station_fixture.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/event_loop.h"
#include "support/trace_record.h"

namespace quorvane::test {
namespace {

// Heard directly from JO62QM (Berlin): two DX stations and a near one.
constexpr char kMadrid[] = "EA4ABC>APRS,WIDE1-1:!4025.00N/00342.00W-Madrid";
constexpr char kParis[] = "F5XYZ>APRS,WIDE1-1:!4851.00N/00221.00E-Paris";
constexpr char kPotsdam[] = "DL1NEAR>APRS,WIDE1-1:!5224.00N/01304.00E-Potsdam";

struct StationHistory : StationFixture {
    std::string history_path = folder + "/history.sqlite";
    std::vector<std::string> raw_lines;
    Subscription raw;

    void SetUp() override {
        write_config(config_text({{"MyStationId", "OWN1"},
                                  {"MyLocator", "JO62QM"},
                                  {"MyQRG", "144.800"},
                                  {"Trace", "1"}}));
        config.send_spots = false;
    }
    app::Station& start_watched() {
        config.data_folder = folder;
        station = std::make_unique<app::Station>(config, prompt, clock);
        raw = station->raw_pane().observe_changes([this](bool, std::string_view added) {
            raw_lines.emplace_back(added.substr(added.starts_with("\r\n") ? 2 : 0));
        });
        station->start();
        return *station;
    }
    void hear(const char* line) { station->processor().process_message(line); }
    app::HistoryRecorder& recorder() {
        app::HistoryRecorder* recorder = station->history();
        EXPECT_NE(recorder, nullptr);
        return *recorder;
    }
    // The receptions another reader finds in the file, as CSV lines without the header.
    std::vector<std::string> on_disk(const std::string& path) {
        history::History reader(path, nullptr);
        std::ostringstream csv;
        EXPECT_TRUE(reader.export_csv(csv).ok());
        std::vector<std::string> lines;
        std::istringstream in(csv.str());
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
            lines.push_back(line.substr(0, line.size() - 1));  // without the CR
        return lines;
    }
    std::size_t rows(const std::string& path) { return on_disk(path).size(); }
    int count_raw(const std::string& text) const {
        int count = 0;
        for (const std::string& added : raw_lines)
            count += added.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(StationHistory, NothingReachesTheFileBeforeTheCommitAndEverythingAfter) {
    start_watched();
    int commits = 0;
    QObject::connect(&recorder(), &app::HistoryRecorder::committed, [&] { ++commits; });
    hear(kMadrid);
    hear(kPotsdam);
    hear(kParis);
    // No event has run: the commit timer cannot have fired yet.
    EXPECT_EQ(recorder().store().queued(), 3u);
    EXPECT_EQ(rows(history_path), 0u);

    ASSERT_TRUE(wait_for([&] { return rows(history_path) == 3; }, 10000));
    EXPECT_EQ(commits, 1);  // one transaction for the three
    const std::vector<std::string> kept = on_disk(history_path);
    EXPECT_EQ(kept[0], "2026-12-15T10:00:00,EA4ABC,IN80DJ,1869,231,1,1");  // a DX, spotted
    EXPECT_TRUE(kept[2].starts_with("2026-12-15T10:00:00,F5XYZ,")) << kept[2];
    EXPECT_TRUE(kept[1].starts_with("2026-12-15T10:00:00,DL1NEAR,")) << kept[1];
    EXPECT_TRUE(kept[1].ends_with(",0,0")) << kept[1];

    // The next burst waits for its own commit.
    clock.set({2026, 12, 15, 10, 0, 1});
    hear(kPotsdam);
    EXPECT_EQ(rows(history_path), 3u);
    ASSERT_TRUE(wait_for([&] { return rows(history_path) == 4; }, 10000));
    EXPECT_EQ(commits, 2);
    EXPECT_TRUE(raw_lines.empty());
    EXPECT_EQ(std::filesystem::status(history_path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A burst is written as soon as many receptions wait, not a commit interval later: what waits
// in memory stays small.
TEST_F(StationHistory, ABurstIsWrittenAsSoonAsManyReceptionsWait) {
    config.history_timing.commit_interval_ms = 3600 * 1000;
    config.history_timing.most_waiting = 3;
    start_watched();
    hear(kMadrid);
    hear(kParis);
    EXPECT_EQ(rows(history_path), 0u);
    hear(kPotsdam);
    EXPECT_EQ(rows(history_path), 3u);
    EXPECT_EQ(recorder().store().queued(), 0u);
}

TEST_F(StationHistory, StoppingWritesWhatCameInAtOnce) {
    write_config(config_text({{"MyStationId", "OWN1"},
                              {"MyLocator", "JO62QM"},
                              {"MyQRG", "144.800"},
                              {"Server", "1"},
                              {"IpPort", "0"},
                              {"MonitorOnStarup", "1"}}));
    config.history_timing.commit_interval_ms = 3600 * 1000;  // only the stop can write
    start_watched();
    ASSERT_TRUE(station->monitor().monitoring());
    hear(kMadrid);
    hear(kParis);
    EXPECT_EQ(rows(history_path), 0u);
    station->monitor().toggle_monitoring();
    EXPECT_FALSE(station->monitor().monitoring());
    EXPECT_EQ(rows(history_path), 2u);

    // And what comes in after the stop (a replayed line, say) goes when the station goes.
    hear(kPotsdam);
    station.reset();
    EXPECT_EQ(rows(history_path), 3u);
}

// Another program wrote to the file, then its pages were overwritten: the next write fails.
TEST_F(StationHistory, FileDamagedWhileRunningIsToldOnceAndTheStationGoesOn) {
    TraceRecord traced;
    start_watched();
    traced.attach(station->trace());
    hear(kMadrid);
    ASSERT_TRUE(recorder().commit());
    {
        history::test::OtherConnection other(history_path);
        ASSERT_TRUE(other.execute("PRAGMA user_version = 2; PRAGMA wal_checkpoint(TRUNCATE);"))
            << other.last_error();
    }
    const auto size = std::filesystem::file_size(history_path);
    ASSERT_TRUE(write_file(history_path, std::string(size, '\x5a')));

    hear(kParis);
    ASSERT_TRUE(wait_for([&] { return !recorder().recording(); }, 10000));
    const std::string told = "The reception history " + history_path +
                             " is damaged. Receptions are not recorded for the rest of this run.";
    EXPECT_EQ(raw_lines, std::vector<std::string>{told});
    EXPECT_EQ(traced.count(told), 1);

    // The station goes on: spots, panes and the best DX, without a second word on the history.
    const int spots_before = station->spots().spot_count();
    hear(kPotsdam);
    hear("CT1FAR>APRS,WIDE1-1:!3843.00N/00909.00W-Lisbon");
    recorder().commit();
    run_for(50);
    EXPECT_EQ(station->spots().spot_count(), spots_before + 1);
    EXPECT_NE(station->dx_pane().text().find("CT1FAR in IM58"), std::string::npos);
    EXPECT_EQ(raw_lines.size(), 1u);
    EXPECT_EQ(traced.count(told), 1);
}

// Another program (sqlite3 in a terminal, a backup) holds a write transaction on the history for
// a while: the station records on, tells the wait once it has lasted a while, and writes all it
// held by itself once the file is free, and says so.
TEST_F(StationHistory, AHistoryLockedForAWhileLosesNothingAndTheWaitIsToldOnce) {
    config.history_timing.commit_interval_ms = 50;
    config.history_timing.busy_wait_ms = 10;
    config.history_timing.lock_notice_ms = 400;
    TraceRecord traced;
    start_watched();
    traced.attach(station->trace());
    hear(kMadrid);
    ASSERT_TRUE(recorder().commit());

    history::test::OtherConnection other(history_path);
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE")) << other.last_error();
    QElapsedTimer locked;
    locked.start();
    hear(kParis);
    const std::string waiting = app::history_locked_text(history_path);
    ASSERT_TRUE(wait_for([&] { return count_raw(waiting) == 1; }, 20000))
        << ::testing::PrintToString(raw_lines);
    EXPECT_GE(locked.elapsed(), 400);
    clock.set({2026, 12, 15, 10, 0, 1});
    hear(kPotsdam);
    run_for(300);  // more tries while it is held
    EXPECT_EQ(count_raw(waiting), 1);
    EXPECT_TRUE(recorder().recording());
    EXPECT_EQ(recorder().store().queued(), 2u);
    EXPECT_EQ(other.integer("SELECT count(*) FROM receptions"), 1);

    ASSERT_TRUE(other.execute("COMMIT")) << other.last_error();
    ASSERT_TRUE(wait_for([&] { return rows(history_path) == 3; }, 20000));
    const std::string free_again = app::history_free_again_text(history_path);
    EXPECT_EQ(raw_lines, (std::vector<std::string>{waiting, free_again}));
    EXPECT_EQ(traced.count(waiting), 1);
    EXPECT_EQ(traced.count(free_again), 1);
    EXPECT_TRUE(recorder().recording());
}

// A read-only file system (a read-only bind mount of the data folder): told once at the start.
TEST_F(StationHistory, ReadOnlyHistoryIsToldOnceAtTheStartAndMonitoringGoesOn) {
    {
        start_watched();
        hear(kMadrid);
        station.reset();
    }
    raw_lines.clear();
    const std::string view = dir.file("read-only");
    std::filesystem::create_directories(view);
    if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here (needs CAP_SYS_ADMIN)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{view};
    ASSERT_EQ(::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
              0);
    config.history_file = view + "/history.sqlite";
    config.overrides.set(&Options::server, true);
    config.overrides.set(&Options::port, "0");
    config.overrides.set(&Options::monitor_on_startup, true);
    start_watched();

    ASSERT_FALSE(recorder().recording()) << ::testing::PrintToString(raw_lines);
    EXPECT_EQ(count_raw("The reception history " + view +
                        "/history.sqlite is read-only. Receptions are not recorded for the rest "
                        "of this run."),
              1)
        << ::testing::PrintToString(raw_lines);
    EXPECT_TRUE(station->monitor().monitoring());
    hear(kParis);
    EXPECT_EQ(station->spots().spot_count(), 1);
    EXPECT_EQ(count_raw("reception history"), 1);
}

// A history of the first layout, as an earlier version of the program left it.
TEST_F(StationHistory, OldLayoutIsBroughtUpToDateAndWrittenOn) {
    {
        history::test::OtherConnection maker(history_path);
        ASSERT_TRUE(maker.execute(
            "CREATE TABLE receptions(time TEXT NOT NULL, callsign TEXT NOT NULL, locator TEXT "
            "NOT NULL, km INTEGER NOT NULL, bearing INTEGER NOT NULL, dx INTEGER NOT NULL); "
            "CREATE INDEX receptions_time ON receptions(time); "
            "INSERT INTO receptions VALUES('2026-12-14 22:10:05', 'OK1OLD', 'JN79AA', 250, 150, "
            "0); PRAGMA user_version = 1;"))
            << maker.last_error();
    }
    start_watched();
    EXPECT_TRUE(recorder().recording());
    hear(kMadrid);
    ASSERT_TRUE(recorder().commit());
    const std::vector<std::string> kept = on_disk(history_path);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], "2026-12-14T22:10:05,OK1OLD,JN79AA,250,150,0,0");
    EXPECT_TRUE(kept[1].starts_with("2026-12-15T10:00:00,EA4ABC,")) << kept[1];
    EXPECT_TRUE(raw_lines.empty());
}

// The same DX heard before a restart and minutes after it: spotted once, marked the second
// time, and spotted again once more than 15 minute boundaries have passed.
TEST_F(StationHistory, RestartDoesNotSpotAgainWhatItSpottedMinutesAgo) {
    start_watched();
    hear(kMadrid);
    EXPECT_EQ(station->spots().spot_count(), 1);
    station.reset();

    clock.set({2026, 12, 15, 10, 5, 0});
    start_watched();
    EXPECT_EQ(station->dx().find_station("EA4ABC"), 0);
    hear(kMadrid);
    EXPECT_EQ(station->spots().spot_count(), 0);
    EXPECT_TRUE(station->dx_pane().text().ends_with(" (T<15)")) << station->dx_pane().text();
    hear(kParis);  // another station is spotted as ever
    EXPECT_EQ(station->spots().spot_count(), 1);

    clock.set({2026, 12, 15, 10, 16, 0});
    hear(kMadrid);
    EXPECT_EQ(station->spots().spot_count(), 2);

    // A replay's times are its log's: it takes nothing back from the wall clock's last minutes.
    station.reset();
    config.restore_recent_spots = false;
    start_watched();
    EXPECT_EQ(station->dx().entry_count(), 0);
}

TEST_F(StationHistory, NoHistoryWhenTheRunKeepsNoneAndTheNamedFileOtherwise) {
    config.keep_history = false;
    start_watched();
    EXPECT_EQ(station->history(), nullptr);
    EXPECT_TRUE(station->history_path().empty());
    hear(kMadrid);
    station.reset();
    EXPECT_FALSE(std::filesystem::exists(history_path));

    config.keep_history = true;
    config.history_file = dir.file("elsewhere.sqlite");
    start_watched();
    EXPECT_EQ(station->history_path(), dir.file("elsewhere.sqlite"));
    hear(kMadrid);
    station.reset();
    EXPECT_EQ(rows(dir.file("elsewhere.sqlite")), 1u);
    EXPECT_FALSE(std::filesystem::exists(history_path));
}

}  // namespace
}  // namespace quorvane::test
