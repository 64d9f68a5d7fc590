// The tracker's receptions kept in a real history file, and the spots taken back from it.
#include "dx/history_feed.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_record.h"

namespace quorvane::dx {
namespace {

LocalDateTime on_dec_15(int hour, int minute, int second = 0) {
    return {2026, 12, 15, hour, minute, second};
}

struct HistoryFeedTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.file("history.sqlite");
    ManualClock clock{on_dec_15(10, 0)};
    Options options;
    log::Trace trace{clock, options, ""};
    log::Pane dx_pane, spots_pane;
    SpotSender spots{options, clock, trace, spots_pane, nullptr};
    DxTracker tracker{options, clock, trace, dx_pane, spots};
    test::TraceRecord traced;

    void SetUp() override {
        options.callsign = "OWNCALL";
        options.locator = "JO62QM";
        options.qrg = "144.800";
        traced.attach(trace);
    }
    // The file's receptions as CSV, without the header.
    std::string rows() {
        history::History reader(path, nullptr);
        std::ostringstream out;
        EXPECT_TRUE(reader.export_csv(out).ok());
        std::string csv = out.str();
        return csv.substr(csv.find('\n') + 1);
    }
};

TEST_F(HistoryFeedTest, EveryReceptionIsKeptWithItsBearingAndWhetherItWasSpotted) {
    history::History store(path, nullptr);
    HistoryFeed feed(store, tracker, options, trace);
    tracker.track_dx(222, "SP1NRT", "JO64QM");  // due north
    clock.set(on_dec_15(10, 0, 30));
    tracker.track_dx(1112, "OK1STH", "JN62QM");  // due south, a new DX
    clock.set(on_dec_15(10, 5));
    tracker.track_dx(1112, "OK1STH", "JN62QM");  // T<15
    options.locator = "JO64QM";                  // the own station moved: measured from there
    tracker.track_dx(222, "SP1NRT", "JO62QM");
    EXPECT_EQ(feed.added(), 4u);
    EXPECT_EQ(store.queued(), 4u);
    ASSERT_TRUE(store.commit());

    EXPECT_EQ(rows(),
              "2026-12-15T10:00:00,SP1NRT,JO64QM,222,0,0,0\r\n"
              "2026-12-15T10:00:30,OK1STH,JN62QM,1112,180,1,1\r\n"
              "2026-12-15T10:05:00,OK1STH,JN62QM,1112,180,1,0\r\n"
              "2026-12-15T10:05:00,SP1NRT,JO62QM,222,180,0,0\r\n");
}

TEST_F(HistoryFeedTest, RefusedReceptionsAreTracedWithTheirReasonUntilTheStoreStops) {
    history::History store(path, nullptr);
    HistoryFeed feed(store, tracker, options, trace);
    tracker.track_dx(500, "", "JN58TD");
    EXPECT_EQ(feed.added(), 0u);
    EXPECT_EQ(feed.refused().at(history::Refusal::kEmptyCallsign), 1u);
    EXPECT_TRUE(traced.contains("  >>> Not kept in the history (empty callsign): Callsign= >>>"));

    // A store that never opened (its folder is missing) takes nothing, silently: its problem
    // was told once already.
    history::History closed(dir.file("no/such/folder/history.sqlite"), nullptr);
    ASSERT_FALSE(closed.working());
    HistoryFeed dead(closed, tracker, options, trace);
    traced.lines.clear();
    tracker.track_dx(500, "DL1ABC", "JN58TD");
    EXPECT_EQ(dead.refused().at(history::Refusal::kNotRecording), 1u);
    EXPECT_TRUE(traced.starting_with("  >>> Not kept").empty());
    EXPECT_EQ(feed.added(), 1u);
}

// Restarted at 10:15:30: spots from 10:00:00 on have crossed at most 15 minute boundaries.
TEST_F(HistoryFeedTest, RestartTakesTheSpotsOfTheLastFifteenMinutes) {
    {
        history::History store(path, nullptr);
        auto kept = [&](const char* callsign, int km, LocalDateTime time, bool spotted) {
            history::Reception reception{time, callsign, "JN58TD", km, 200, spotted};
            ASSERT_FALSE(store.add(reception).has_value());
        };
        kept("OLD", 600, on_dec_15(9, 59, 59), true);  // 16 boundaries: spotted again
        kept("EDGE", 600, on_dec_15(10, 0, 0), true);  // 15: held off
        kept("LATE", 700, on_dec_15(10, 10), true);    // held off
        kept("LATE", 700, on_dec_15(10, 12), false);   // heard again, not spotted
        kept("BACK", 500, on_dec_15(10, 5), true);     // spotted, then heard near: retired
        kept("BACK", 300, on_dec_15(10, 6), false);
        kept("FUTURE", 800, on_dec_15(10, 20), true);  // a clock set back: passed over
        ASSERT_TRUE(store.commit());
    }
    history::History store(path, nullptr);
    const LocalDateTime restart = on_dec_15(10, 15, 30);
    clock.set(restart);
    EXPECT_EQ(restore_recent_spots(tracker, store, restart), 2u);
    EXPECT_EQ(tracker.find_station("EDGE"), 0);
    EXPECT_EQ(tracker.entry_time(0), on_dec_15(10, 0));
    EXPECT_EQ(tracker.find_station("LATE"), 1);
    EXPECT_EQ(tracker.entry_time(1), on_dec_15(10, 10));

    for (const char* callsign : {"OLD", "EDGE", "LATE", "BACK", "FUTURE"})
        tracker.track_dx(600, callsign, "JN58TD");
    // OLD, BACK and FUTURE are spotted; EDGE and LATE are marked.
    EXPECT_EQ(spots.spot_count(), 3);
    EXPECT_NE(spots_pane.text().find(" - OLD in "), std::string::npos);
    EXPECT_NE(spots_pane.text().find(" - BACK in "), std::string::npos);
    EXPECT_EQ(spots_pane.text().find(" - EDGE in "), std::string::npos);
    EXPECT_EQ(spots_pane.text().find(" - LATE in "), std::string::npos);
    std::size_t markers = 0;
    for (std::size_t at = dx_pane.text().find("(T<15)"); at != std::string::npos;
         at = dx_pane.text().find("(T<15)", at + 1))
        ++markers;
    EXPECT_EQ(markers, 2u);
}

TEST_F(HistoryFeedTest, UnreadableHistoryRestoresNothing) {
    history::History closed(dir.file("no/such/folder/history.sqlite"), nullptr);
    EXPECT_EQ(restore_recent_spots(tracker, closed, on_dec_15(10, 0)), 0u);
    EXPECT_EQ(tracker.entry_count(), 0);
}

}  // namespace
}  // namespace quorvane::dx
