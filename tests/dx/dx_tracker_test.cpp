#include "dx/dx_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/trace_record.h"

namespace quorvane::dx {
namespace {

LocalDateTime on_dec_15(int hour, int minute, int second) {
    return {2026, 12, 15, hour, minute, second};
}

// The tracker with a sink-less spot sender: spots show in the count, the trace and the pane.
struct DxTrackerFixture : ::testing::Test {
    ManualClock clock{on_dec_15(10, 0, 0)};
    Options options;
    log::Trace trace{clock, options, ""};  // tracing stays off: lines arrive through the mirror
    log::Pane dx_pane;
    log::Pane spots_pane;
    SpotSender spots{options, clock, trace, spots_pane, nullptr};
    DxTracker tracker{options, clock, trace, dx_pane, spots};
    test::TraceRecord traced;
    std::vector<std::string>& traces = traced.lines;

    void SetUp() override {
        options.callsign = "OWNCALL";
        options.locator = "JM19HN";
        options.qrg = "144.800";
        traced.attach(trace);
    }
    void at(const LocalDateTime& t) { clock.set(t); }
    // The tracker's own trace lines, without the spot sender's.
    std::vector<std::string> tracker_traces() const {
        std::vector<std::string> out;
        for (const auto& line : traces) {
            if (line.starts_with("  >>> "))
                out.push_back(line);
        }
        return out;
    }
    std::string last_pane_line() const {
        const auto& text = dx_pane.text();
        const auto start = text.rfind("\r\n");
        return start == std::string::npos ? "" : text.substr(start + 2);
    }
};

TEST_F(DxTrackerFixture, FirstDxIsIndexZeroAndSpottedAtOnce) {
    tracker.track_dx(1027, "EA3XYZ-9", "JN11CK");

    EXPECT_EQ(dx_pane.text(),
              "\r\n15/Dec/2026 10:00:00 - EA3XYZ-9 in JN11CK. 1027 km. (637 miles) away from "
              "JM19HN");
    EXPECT_EQ(spots.spot_count(), 1);
    ASSERT_EQ(traces.size(), 2u);
    // The spot goes out before the new entry is traced.
    EXPECT_TRUE(traces[0].starts_with("    Sending spot 1 to KESTORY: OMID=OWNCALL"));
    EXPECT_EQ(traces[1], "  >>> New Callsign EA3XYZ-9 to array. Ind=0, Loc=JN11CK >>>");
    ASSERT_EQ(tracker.entry_count(), 1);
    EXPECT_EQ(tracker.entry_callsign(0), "EA3XYZ-9");
    EXPECT_EQ(tracker.entry_time(0), on_dec_15(10, 0, 0));
}

TEST_F(DxTrackerFixture, LifeOfOneCallsign) {
    const struct Step {
        LocalDateTime time;
        std::int16_t km;
        int spots_after;
        const char* trace;  // the tracker's line, "" for none
        const char* pane;   // the DX pane's last line after the time text, "" for none added
    } steps[] = {
        // absent, within 400 km: best-DX rule only
        {on_dec_15(10, 0, 0), 350, 0, "", ""},
        // absent, DX: new entry and a spot
        {on_dec_15(10, 0, 0), 450, 1, "  >>> New Callsign DL1ABC to array. Ind=0, Loc=JN58TD >>>",
         " - DL1ABC in JN58TD. 450 km. (279 miles) away from JM19HN"},
        // 15 boundaries since the spot: no spot, marker even at exactly 15
        {on_dec_15(10, 15, 59), 450, 1,
         "  >>> Time lapse=15 for Callsign=DL1ABC since 12/15/26 10:00:00. Ind=0 >>>",
         " - DL1ABC in JN58TD. 450 km. (279 miles) away from JM19HN (T<15)"},
        // 16 boundaries: spotted, the time becomes now
        {on_dec_15(10, 16, 0), 460, 2,
         "  >>> Time lapse=16 for Callsign=DL1ABC since 12/15/26 10:00:00. Ind=0 >>>",
         " - DL1ABC in JN58TD. 460 km. (285 miles) away from JM19HN"},
        {on_dec_15(10, 20, 0), 420, 2,
         "  >>> Time lapse=4 for Callsign=DL1ABC since 12/15/26 10:16:00. Ind=0 >>>",
         " - DL1ABC in JN58TD. 420 km. (260 miles) away from JM19HN (T<15)"},
        // back within 400 km: retired, nothing in the pane
        {on_dec_15(10, 21, 0), 400, 2,
         "  >>> Callsign DL1ABC removed from array as it is no longer a DX >>>", ""},
        // DX again a minute later: a new index, spotted at once
        {on_dec_15(10, 22, 0), 401, 3, "  >>> New Callsign DL1ABC to array. Ind=1, Loc=JN58TD >>>",
         " - DL1ABC in JN58TD. 401 km. (249 miles) away from JM19HN"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(general_time_text(step.time) + " " + std::to_string(step.km) + " km");
        at(step.time);
        traces.clear();
        const std::string pane_before = dx_pane.text();
        tracker.track_dx(step.km, "DL1ABC", "JN58TD");

        EXPECT_EQ(spots.spot_count(), step.spots_after);
        const auto lines = tracker_traces();
        if (*step.trace == '\0') {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{step.trace});
        }
        if (*step.pane == '\0') {
            EXPECT_EQ(dx_pane.text(), pane_before);
        } else {
            EXPECT_EQ(last_pane_line(), pane_time_text(step.time) + step.pane);
        }
    }
    ASSERT_EQ(tracker.entry_count(), 2);
    EXPECT_EQ(tracker.entry_callsign(0), "0");
    EXPECT_EQ(tracker.entry_time(0), on_dec_15(10, 21, 0));
    EXPECT_EQ(tracker.entry_callsign(1), "DL1ABC");
    EXPECT_EQ(tracker.find_station("DL1ABC"), 1);
    EXPECT_EQ(tracker.find_station("0"), -1);  // a retired entry is no station
}

// Observers learn of each reception whether it went out as a spot.
TEST_F(DxTrackerFixture, ReceptionsSayWhetherTheyWereSpotted) {
    std::vector<Reception> told;
    const Subscription receptions =
        tracker.observe_receptions([&](const Reception& r) { told.push_back(r); });
    const struct {
        LocalDateTime time;
        std::int16_t km;
        bool spotted;
    } steps[] = {
        {on_dec_15(10, 0, 0), 300, false},   // not a DX
        {on_dec_15(10, 1, 0), 450, true},    // new DX
        {on_dec_15(10, 16, 0), 450, false},  // T = 15
        {on_dec_15(10, 17, 0), 450, true},   // T = 16
        {on_dec_15(10, 18, 0), 390, false},  // retired
        {on_dec_15(10, 19, 0), 401, true},   // new again
    };
    for (const auto& step : steps) {
        at(step.time);
        tracker.track_dx(step.km, "DL1ABC", "JN58TD");
    }
    ASSERT_EQ(told.size(), std::size(steps));
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].spotted, steps[i].spotted) << i;
        EXPECT_EQ(told[i].time, steps[i].time) << i;
    }
    EXPECT_EQ(spots.spot_count(), 3);
}

// A spot the history remembers from before the run holds the station off as this run's own
// spot would: (T<15) until 15 boundaries have passed since it.
TEST_F(DxTrackerFixture, RememberedSpotsHoldStationsOffForFifteenMinutes) {
    at(on_dec_15(10, 5, 0));
    tracker.remember_spot("EA3XYZ-9", on_dec_15(9, 58, 30));
    tracker.remember_spot("DL1ABC", on_dec_15(10, 1, 0));
    tracker.remember_spot("DL1ABC", on_dec_15(10, 0, 0));  // earlier than what is held: kept
    EXPECT_EQ(tracker_traces(),
              (std::vector<std::string>{
                  "  >>> Callsign EA3XYZ-9 spotted 12/15/26 09:58:30 before this run. Ind=0 >>>",
                  "  >>> Callsign DL1ABC spotted 12/15/26 10:01:00 before this run. Ind=1 >>>",
              }));
    ASSERT_EQ(tracker.entry_count(), 2);
    EXPECT_EQ(tracker.entry_time(1), on_dec_15(10, 1, 0));
    EXPECT_EQ(spots.spot_count(), 0);
    EXPECT_TRUE(dx_pane.text().empty());

    tracker.track_dx(1027, "EA3XYZ-9", "JN11CK");
    EXPECT_EQ(spots.spot_count(), 0);
    EXPECT_TRUE(dx_pane.text().ends_with("away from JM19HN (T<15)"));
    at(on_dec_15(10, 14, 0));
    tracker.track_dx(1027, "EA3XYZ-9", "JN11CK");  // 16 boundaries since 09:58
    EXPECT_EQ(spots.spot_count(), 1);
    tracker.track_dx(500, "DL1ABC", "JN58TD");  // 13 since 10:01
    EXPECT_EQ(spots.spot_count(), 1);
    EXPECT_TRUE(dx_pane.text().ends_with(" (T<15)"));

    // Within 400 km it leaves the table as usual, and its next DX reception is spotted.
    tracker.track_dx(100, "DL1ABC", "JN58TD");
    tracker.track_dx(500, "DL1ABC", "JN58TD");
    EXPECT_EQ(spots.spot_count(), 2);
    tracker.remember_spot("", on_dec_15(10, 0, 0));  // no callsign
    EXPECT_EQ(tracker.entry_count(), 3);
}

TEST_F(DxTrackerFixture, MinutesCountBoundariesCrossedNotSeconds) {
    const struct {
        LocalDateTime spotted, heard;
        bool spotted_again;
    } cases[] = {
        {on_dec_15(10, 0, 59), on_dec_15(10, 16, 0), true},   // 16 boundaries in 15:01
        {on_dec_15(10, 0, 0), on_dec_15(10, 15, 59), false},  // 15 boundaries in 15:59
        {on_dec_15(10, 0, 0), on_dec_15(10, 16, 0), true},
        {{2026, 12, 31, 23, 50, 0}, {2027, 1, 1, 0, 5, 59}, false},  // 15 across the year
        {{2026, 12, 31, 23, 50, 0}, {2027, 1, 1, 0, 6, 0}, true},
    };
    int station = 0;
    for (const auto& c : cases) {
        const std::string callsign = "DX" + std::to_string(station++);
        SCOPED_TRACE(callsign);
        at(c.spotted);
        tracker.track_dx(900, callsign, "KP20LE");
        const int spots_before = spots.spot_count();
        at(c.heard);
        tracker.track_dx(900, callsign, "KP20LE");
        EXPECT_EQ(spots.spot_count() - spots_before, c.spotted_again ? 1 : 0);
        EXPECT_EQ(dx_pane.text().ends_with(" (T<15)"), !c.spotted_again);
        const int index = tracker.find_station(callsign);
        EXPECT_EQ(tracker.entry_time(index), c.spotted_again ? c.heard : c.spotted);
    }
}

TEST_F(DxTrackerFixture, BestDxTakesEveryReceptionTiesIncluded) {
    std::vector<std::string> captions;
    std::vector<Reception> receptions;
    const Subscription caption =
        tracker.observe_caption([&](const std::string& c) { captions.push_back(c); });
    const Subscription reception =
        tracker.observe_receptions([&](const Reception& r) { receptions.push_back(r); });
    EXPECT_EQ(tracker.best_dx_caption(), "....");

    tracker.track_dx(12, "NEAR", "JM19HO");
    EXPECT_EQ(tracker.best_dx_caption(),
              "Best DX: 12 km. (7 miles) on 15/Dec/2026 10:00:00 (NEAR in JM19HO)");
    EXPECT_EQ(tracker.best_dx_km(), 12.0);
    EXPECT_TRUE(dx_pane.text().empty());
    EXPECT_EQ(spots.spot_count(), 0);
    EXPECT_EQ(tracker.entry_count(), 0);

    at(on_dec_15(10, 1, 0));
    tracker.track_dx(11, "NEARER", "JM19HN");  // shorter: the line stays
    tracker.track_dx(12, "OTHER", "JM19HM");   // a tie: the later station takes the line
    EXPECT_EQ(tracker.best_dx_caption(),
              "Best DX: 12 km. (7 miles) on 15/Dec/2026 10:01:00 (OTHER in JM19HM)");

    tracker.reset_best();
    EXPECT_EQ(tracker.best_dx_km(), 0.0);
    EXPECT_EQ(tracker.best_dx_caption(), "...");
    tracker.track_dx(3, "CLOSE", "JM19HN");
    EXPECT_EQ(tracker.best_dx_km(), 3.0);

    EXPECT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions.back(), tracker.best_dx_caption());
    ASSERT_EQ(receptions.size(), 4u);
    EXPECT_EQ(receptions[1].callsign, "NEARER");
    EXPECT_EQ(receptions[1].locator, "JM19HN");
    EXPECT_EQ(receptions[1].km, 11);
    EXPECT_EQ(receptions[1].time, on_dec_15(10, 1, 0));
}

TEST_F(DxTrackerFixture, FourHundredKmIsNotADxFourHundredAndOneIs) {
    tracker.track_dx(400, "EDGE", "JN39AA");
    EXPECT_TRUE(dx_pane.text().empty());
    EXPECT_EQ(tracker.entry_count(), 0);
    EXPECT_TRUE(traces.empty());

    tracker.track_dx(401, "EDGE", "JN39AA");
    EXPECT_EQ(last_pane_line(),
              "15/Dec/2026 10:00:00 - EDGE in JN39AA. 401 km. (249 miles) away from JM19HN");
    EXPECT_EQ(tracker.entry_count(), 1);
    EXPECT_EQ(spots.spot_count(), 1);
    EXPECT_EQ(tracker.best_dx_caption(),
              "Best DX: 401 km. (249 miles) on 15/Dec/2026 10:00:00 (EDGE in JN39AA)");
}

// A station whose callsign reads like the retired entries' text is a station like any other.
TEST_F(DxTrackerFixture, AStationCalledZeroIsNotARetiredEntry) {
    tracker.track_dx(500, "A1AA", "JO62QM");
    tracker.track_dx(10, "A1AA", "JO62QM");  // retired
    tracker.track_dx(500, "0", "JO62QM");
    EXPECT_EQ(tracker.entry_count(), 2);
    EXPECT_EQ(tracker.find_station("0"), 1);
    EXPECT_EQ(spots.spot_count(), 2);
    tracker.track_dx(10, "0", "JO62QM");
    EXPECT_EQ(tracker.find_station("0"), -1);
}

TEST_F(DxTrackerFixture, FindStationAnswersTheFirstExactMatch) {
    EXPECT_EQ(tracker.find_station("0"), -1);
    EXPECT_EQ(tracker.find_station("A1AA"), -1);
    for (const char* callsign : {"A1AA", "B2BB", "C3CC", "D4DD"}) {
        tracker.track_dx(500, callsign, "JO62QM");
    }
    EXPECT_EQ(tracker.find_station("C3CC"), 2);
    EXPECT_EQ(tracker.find_station("c3cc"), -1);  // case-sensitive
    EXPECT_EQ(tracker.find_station("C3C"), -1);
    tracker.track_dx(10, "D4DD", "JO62QM");
    tracker.track_dx(10, "B2BB", "JO62QM");
    EXPECT_EQ(tracker.find_station("0"), -1);  // retired entries are found by no callsign
    EXPECT_EQ(tracker.find_station("B2BB"), -1);
    tracker.track_dx(10, "B2BB", "JO62QM");  // not in the table any more: no trace
    EXPECT_EQ(tracker_traces().size(), 6u);
}

TEST_F(DxTrackerFixture, PaneOverTheCapIsEmptiedBeforeTheNextLine) {
    dx_pane.append_line(std::string(19999, 'x'));  // 20001 characters
    tracker.track_dx(401, "EDGE", "JN39AA");
    EXPECT_EQ(dx_pane.text(),
              "\r\n15/Dec/2026 10:00:00 - EDGE in JN39AA. 401 km. (249 miles) away from JM19HN");
}

// All 32,768 indices in use: a new station takes the oldest retired entry, else the entry with
// the oldest time, and is still spotted.
TEST_F(DxTrackerFixture, FullTableReusesTheOldestEntryAndNeverRefusesASpot) {
    for (int i = 0; i < DxTracker::kMaxEntries; ++i) {
        tracker.track_dx(500, std::string("S").append(std::to_string(i)), "JO62QM");
    }
    ASSERT_EQ(tracker.entry_count(), DxTracker::kMaxEntries);
    at(on_dec_15(10, 20, 0));
    tracker.track_dx(500, "S0", "JO62QM");  // spotted again: S1 now holds the oldest time
    at(on_dec_15(10, 30, 0));
    tracker.track_dx(100, "S100", "JO62QM");
    at(on_dec_15(10, 31, 0));
    tracker.track_dx(100, "S50", "JO62QM");
    const int spots_before = spots.spot_count();
    traces.clear();

    at(on_dec_15(10, 40, 0));
    tracker.track_dx(600, "NEW1", "KN05AA");  // oldest retired: S100's entry, retired at 10:30
    tracker.track_dx(600, "NEW2", "KN05AA");  // the other retired entry
    tracker.track_dx(600, "NEW3", "KN05AA");  // none retired: the oldest time, S1's entry

    EXPECT_EQ(tracker.entry_count(), DxTracker::kMaxEntries);
    EXPECT_EQ(spots.spot_count() - spots_before, 3);
    EXPECT_EQ(tracker.find_station("NEW1"), 100);
    EXPECT_EQ(tracker.find_station("NEW2"), 50);
    EXPECT_EQ(tracker.find_station("NEW3"), 1);
    EXPECT_EQ(tracker.find_station("0"), -1);
    EXPECT_EQ(tracker.find_station("S1"), -1);
    EXPECT_EQ(tracker.entry_time(1), on_dec_15(10, 40, 0));
    EXPECT_EQ(tracker_traces(), (std::vector<std::string>{
                                    "  >>> New Callsign NEW1 to array. Ind=100, Loc=KN05AA >>>",
                                    "  >>> New Callsign NEW2 to array. Ind=50, Loc=KN05AA >>>",
                                    "  >>> Array full: Ind=1 reused, Callsign=S1 dropped >>>",
                                    "  >>> New Callsign NEW3 to array. Ind=1, Loc=KN05AA >>>",
                                }));

    // The dropped station comes back as new, into the next oldest entry.
    tracker.track_dx(600, "S1", "JO62QM");
    EXPECT_EQ(tracker.find_station("S1"), 2);
    EXPECT_EQ(tracker.find_station("S2"), -1);
    EXPECT_EQ(spots.spot_count() - spots_before, 4);
}

}  // namespace
}  // namespace quorvane::dx
