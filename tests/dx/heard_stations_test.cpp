#include "dx/heard_stations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dx/locator.h"

namespace quorvane::dx {
namespace {

LocalDateTime on_dec_15(int hour, int minute, int second) {
    return {2026, 12, 15, hour, minute, second};
}

Reception heard(const std::string& callsign, const std::string& locator, int km,
                const LocalDateTime& time = on_dec_15(10, 0, 0)) {
    return Reception{callsign, locator, static_cast<std::int16_t>(km), time};
}

TEST(HeardStations, OneEntryPerCallsignKeepingTheLatestReception) {
    HeardStations stations;
    int changes = 0;
    const Subscription changed = stations.observe_changes([&changes] { ++changes; });

    stations.record(heard("SR9NSK", "KO00AA", 120, on_dec_15(10, 0, 0)), "JO90MM", false);
    stations.record(heard("SP9XYZ-9", "JO90AA", 60, on_dec_15(10, 1, 0)), "JO90MM", false);
    // Moved since: the latest locator and distance count.
    stations.record(heard("SR9NSK", "KO00BB", 130, on_dec_15(10, 2, 30)), "JO90MM", false);

    EXPECT_EQ(changes, 3);
    ASSERT_EQ(stations.stations().size(), 2u);
    const HeardStation& first = stations.stations()[0];
    EXPECT_EQ(first.callsign, "SR9NSK");
    EXPECT_EQ(first.locator, "KO00BB");
    EXPECT_EQ(first.km, 130);
    EXPECT_EQ(first.bearing, locator_bearing_degrees("JO90MM", "KO00BB"));
    EXPECT_EQ(first.last_heard, on_dec_15(10, 2, 30));
    EXPECT_EQ(first.count, 2u);
    EXPECT_EQ(stations.stations()[1].callsign, "SP9XYZ-9");
    EXPECT_EQ(stations.stations()[1].count, 1u);
    EXPECT_EQ(stations.find("SP9XYZ-9"), &stations.stations()[1]);
    // Callsigns are told apart exactly, SSID and case included.
    EXPECT_EQ(stations.find("SP9XYZ"), nullptr);
    EXPECT_EQ(stations.find("sr9nsk"), nullptr);
    EXPECT_EQ(stations.best(), nullptr);
    EXPECT_EQ(stations.own_locator(), "JO90MM");
}

// Bearings from the own locator to the centre of the station's subsquare, in whole degrees.
TEST(HeardStations, BearingsOfKnownDirections) {
    struct Case {
        const char* own;
        const char* station;
        int bearing;
    };
    const Case cases[] = {
        {"JO62QM", "JO69QM", 0},    // due north along the meridian
        {"JO62QM", "JN62QM", 180},  // due south
        {"JJ00LA", "KJ00LA", 90},   // due east along the equator
        {"KJ00LA", "JJ00LA", 270},  // due west
        {"JO62QM", "JN58TD", 195},  // Berlin to Munich
        {"JO62QM", "JO62QM", 0},    // the own subsquare
    };
    for (const Case& c : cases) {
        HeardStations stations;
        stations.record(heard("DL1ABC", c.station, 100), c.own, false);
        EXPECT_EQ(stations.stations()[0].bearing, c.bearing) << c.own << " to " << c.station;
    }
}

// Every direction leads to the antipode; whatever the bearing, it is a whole compass degree.
TEST(HeardStations, AntipodeHasSomeCompassBearing) {
    HeardStations stations;
    stations.record(heard("VK0ANT", "AD99ML", 20009), "JO90MM", false);
    const int bearing = stations.stations()[0].bearing;
    EXPECT_GE(bearing, 0);
    EXPECT_LT(bearing, 360);
}

TEST(HeardStations, ANewOwnLocatorMeasuresEveryStationAgain) {
    HeardStations stations;
    stations.record(heard("DL1ABC", "JN58TD", 504), "JO62QM", false);
    stations.record(heard("OK1XYZ", "JO70AA", 99), "JO70AA", false);

    EXPECT_EQ(stations.own_locator(), "JO70AA");
    const HeardStation& moved = stations.stations()[0];
    EXPECT_EQ(moved.bearing, locator_bearing_degrees("JO70AA", "JN58TD"));
    EXPECT_NEAR(moved.km, locator_distance_km("JO70AA", "JN58TD"), 0.5);
    EXPECT_NE(moved.km, 504);
}

// The tracker decides the best DX; the map only follows it.
struct FollowTrackerFixture : ::testing::Test {
    ManualClock clock{on_dec_15(10, 0, 0)};
    Options options;
    log::Trace trace{clock, options, ""};
    log::Pane dx_pane;
    log::Pane spots_pane;
    SpotSender spots{options, clock, trace, spots_pane, nullptr};
    DxTracker tracker{options, clock, trace, dx_pane, spots};
    HeardStations stations;
    std::optional<TrackerFeed> feed;

    void SetUp() override {
        options.callsign = "OWNCALL";
        options.locator = "JO90MM";
        options.qrg = "144.800";
        feed.emplace(stations, tracker, options);
    }
    std::string best() const { return stations.best() ? stations.best()->callsign : "none"; }
};

TEST_F(FollowTrackerFixture, BestDxIsTheStationThatSetTheTrackersBest) {
    const struct Step {
        std::int16_t km;
        const char* callsign;
        const char* locator;
        const char* best_after;
    } steps[] = {
        {150, "SR9NSK", "KO00AA", "SR9NSK"},  // the first reception is the best, DX or not
        {520, "DL1ABC", "JO60AA", "DL1ABC"}, {300, "OK2XYZ", "JN99AA", "DL1ABC"},
        {520, "HA5AAA", "KN07AA", "HA5AAA"},  // a tie takes the best over
        {140, "DL1ABC", "JO60AA", "HA5AAA"},  // the holder of an old best heard nearer
    };
    for (const Step& step : steps) {
        tracker.track_dx(step.km, step.callsign, step.locator);
        EXPECT_EQ(best(), step.best_after) << step.callsign << " at " << step.km;
    }
    EXPECT_EQ(stations.stations().size(), 4u);
    EXPECT_EQ(stations.find("DL1ABC")->count, 2u);
    EXPECT_EQ(stations.find("DL1ABC")->km, 140);
}

TEST_F(FollowTrackerFixture, AfterAResetTheNextReceptionIsTheBest) {
    tracker.track_dx(700, "DL1ABC", "JO60AA");
    tracker.reset_best();
    stations.clear_best();
    EXPECT_EQ(best(), "none");

    tracker.track_dx(90, "SR9NSK", "KO00AA");
    EXPECT_EQ(best(), "SR9NSK");
}

// The replay counts receptions through an observer of its own; the map listens beside it.
TEST_F(FollowTrackerFixture, ListensBesideAnotherObserver) {
    std::vector<std::string> seen;
    const Subscription counts = tracker.observe_receptions(
        [&seen](const Reception& reception) { seen.push_back(reception.callsign); });
    tracker.track_dx(450, "DL1ABC", "JO60AA");
    tracker.track_dx(50, "SR9NSK", "KO00AA");

    EXPECT_EQ(seen, (std::vector<std::string>{"DL1ABC", "SR9NSK"}));
    ASSERT_EQ(stations.stations().size(), 2u);
    EXPECT_EQ(stations.stations()[0].last_heard, on_dec_15(10, 0, 0));

    // Once the feed is gone, the map hears no more; the other observer still does.
    feed.reset();
    tracker.track_dx(60, "OK2XYZ", "JN99AA");
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(stations.stations().size(), 2u);
}

}  // namespace
}  // namespace quorvane::dx
