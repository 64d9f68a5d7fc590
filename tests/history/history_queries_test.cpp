#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "history/csv_export.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "history/local_time.h"

namespace quorvane::history::test {
namespace {

// Callsigns of the coverage's sectors that hold a reception, by sector.
std::map<int, std::string> sector_callsigns(const Answer<Coverage>& coverage) {
    std::map<int, std::string> found;
    for (int sector = 0; sector < kSectors; ++sector) {
        if (const auto& farthest = coverage.rows[static_cast<std::size_t>(sector)])
            found[sector] = farthest->callsign;
    }
    return found;
}

class HistoryQueries : public HistoryFixture {
  protected:
    // Each batch goes in its own commit, so that the roll-ups are merged across commits.
    void record(const std::vector<std::vector<Reception>>& batches) {
        for (const auto& batch : batches) {
            for (const Reception& reception : batch)
                ASSERT_EQ(history.add(reception), std::nullopt);
            ASSERT_TRUE(history.commit());
        }
    }

    History history{path(), problems.observer()};
};

// Sector edges: bearing 9 is sector 0, 10 is sector 1, 359 is sector 35. Of equal distances
// the earlier wins. Ranges that start or end inside an hour read those receptions one by one.
TEST_F(HistoryQueries, CoverageHoldsTheFarthestOfEachSectorInTheRange) {
    record({{heard("A", 500, 0, 10, 0), heard("B", 600, 9, 10, 30), heard("C", 700, 10, 11, 0)},
            {heard("D", 300, 359, 12, 0), heard("E", 600, 9, 10, 45),
             heard("F", 50, 19, 10, 59, 59)}});
    struct Case {
        std::optional<LocalDateTime> since, until;
        std::map<int, std::string> sectors;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {{0, "B"}, {1, "C"}, {35, "D"}}},
        {at(15, 10, 30, 1), std::nullopt, {{0, "E"}, {1, "C"}, {35, "D"}}},
        {std::nullopt, at(15, 10, 30), {{0, "A"}}},
        {std::nullopt, at(15, 10, 30, 1), {{0, "B"}}},
        {at(15, 11), at(15, 12), {{1, "C"}}},
        {at(15, 11), at(15, 12, 0, 1), {{1, "C"}, {35, "D"}}},
        {at(15, 10, 59, 59), at(15, 11), {{1, "F"}}},
        {at(15, 10, 46), at(15, 10, 59), {}},
        {at(15, 12), at(15, 11), {}},
    };
    for (const Case& c : cases) {
        const Answer<Coverage> coverage = history.coverage({c.since, c.until});
        ASSERT_TRUE(coverage.ok()) << *coverage.failure;
        EXPECT_EQ(sector_callsigns(coverage), c.sectors)
            << (c.since ? iso_time_text(*c.since) : "open") << " to "
            << (c.until ? iso_time_text(*c.until) : "open");
    }
    EXPECT_EQ(history.coverage().rows[0], heard("B", 600, 9, 10, 30));
}

// A DX station counts once an hour, even when its receptions came in different commits; 400 km
// is not DX, 401 is; 10:59:59 belongs to 10:00, 11:00:00 to 11:00.
TEST_F(HistoryQueries, OpeningsGiveEachHoursFarthestAndItsDistinctDxStations) {
    record({{heard("X1", 450, 90, 10, 5), heard("L1", 100, 180, 10, 10)},
            {heard("X1", 460, 90, 10, 50), heard("X2", 900, 45, 10, 59, 59),
             heard("X3", 400, 45, 11, 0), heard("L1", 120, 180, 11, 30)},
            {heard("X1", 401, 90, 12, 0), heard("X4", 1500, 80, 14, 20, 0, 16)}});
    struct Row {
        LocalDateTime hour;
        std::string farthest;
        int km;
        int dx_stations;
    };
    struct Case {
        std::optional<LocalDateTime> since, until;
        std::vector<Row> hours;
    };
    const Case cases[] = {
        {std::nullopt,
         std::nullopt,
         {{at(15, 10), "X2", 900, 2},
          {at(15, 11), "X3", 400, 0},
          {at(15, 12), "X1", 401, 1},
          {at(16, 14), "X4", 1500, 1}}},
        {at(15, 10, 30), at(15, 12), {{at(15, 10), "X2", 900, 2}, {at(15, 11), "X3", 400, 0}}},
        {at(15, 10, 0), at(15, 10, 59, 59), {{at(15, 10), "X1", 460, 1}}},
        {at(15, 11, 0, 1),
         at(15, 12, 0, 1),
         {{at(15, 11), "L1", 120, 0}, {at(15, 12), "X1", 401, 1}}},
        {at(16, 0), std::nullopt, {{at(16, 14), "X4", 1500, 1}}},
    };
    for (const Case& c : cases) {
        const auto openings = history.openings({c.since, c.until});
        ASSERT_TRUE(openings.ok()) << *openings.failure;
        std::vector<Row> found;
        for (const HourOpening& hour : openings.rows)
            found.push_back(
                {hour.hour, hour.farthest.callsign, hour.farthest.km, hour.dx_stations});
        ASSERT_EQ(found.size(), c.hours.size()) << (c.since ? iso_time_text(*c.since) : "open");
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].hour, c.hours[i].hour) << i;
            EXPECT_EQ(found[i].farthest, c.hours[i].farthest) << iso_time_text(found[i].hour);
            EXPECT_EQ(found[i].km, c.hours[i].km) << iso_time_text(found[i].hour);
            EXPECT_EQ(found[i].dx_stations, c.hours[i].dx_stations) << iso_time_text(found[i].hour);
            EXPECT_EQ(openings.rows[i].dx_callsigns.size(),
                      static_cast<std::size_t>(c.hours[i].dx_stations))
                << iso_time_text(found[i].hour);
        }
    }

    // The DX callsigns go by number, the same in a whole hour as in an edge one: X1 was heard
    // at 10:05 and 10:50 (an edge of this range), X2 at 10:59:59, X1 again at 12:00 (whole).
    const auto edged = history.openings({at(15, 10, 30), at(15, 13)});
    const auto whole = history.openings();
    ASSERT_EQ(edged.rows.size(), 3u);
    ASSERT_EQ(whole.rows.size(), 4u);
    const std::vector<std::int64_t>& ten = edged.rows[0].dx_callsigns;
    ASSERT_EQ(ten.size(), 2u);
    EXPECT_LT(ten[0], ten[1]);
    EXPECT_EQ(whole.rows[0].dx_callsigns, ten);
    EXPECT_TRUE(edged.rows[1].dx_callsigns.empty());
    ASSERT_EQ(edged.rows[2].dx_callsigns.size(), 1u);
    EXPECT_EQ(std::count(ten.begin(), ten.end(), edged.rows[2].dx_callsigns[0]), 1);
    EXPECT_EQ(whole.rows[3].dx_callsigns.size(), 1u);  // X4
    EXPECT_EQ(std::count(ten.begin(), ten.end(), whole.rows[3].dx_callsigns[0]), 0);
}

TEST_F(HistoryQueries, BestPerDayAndPerStationAreTheirFarthestReceptions) {
    record({{heard("X1", 450, 90, 23, 59, 59, 14), heard("L1", 100, 180, 0, 0, 0, 15)},
            {heard("X1", 800, 91, 8, 0, 0, 15), heard("X2", 800, 45, 9, 0, 0, 15),
             heard("L1", 150, 180, 12, 0, 0, 16)}});

    const auto days = history.best_per_day();
    ASSERT_TRUE(days.ok()) << *days.failure;
    ASSERT_EQ(days.rows.size(), 3u);
    EXPECT_EQ(days.rows[0].day, at(14, 0));
    EXPECT_EQ(days.rows[0].farthest, heard("X1", 450, 90, 23, 59, 59, 14));
    EXPECT_EQ(days.rows[1].day, at(15, 0));
    EXPECT_EQ(days.rows[1].farthest, heard("X1", 800, 91, 8, 0, 0, 15));  // the earlier of two
    EXPECT_EQ(days.rows[2].farthest, heard("L1", 150, 180, 12, 0, 0, 16));

    const auto stations = history.best_per_station();
    ASSERT_TRUE(stations.ok()) << *stations.failure;
    ASSERT_EQ(stations.rows.size(), 3u);
    EXPECT_EQ(stations.rows[0].farthest, heard("X1", 800, 91, 8, 0, 0, 15));
    EXPECT_EQ(stations.rows[0].receptions, 2);
    EXPECT_EQ(stations.rows[1].farthest, heard("X2", 800, 45, 9, 0, 0, 15));
    EXPECT_EQ(stations.rows[2].farthest, heard("L1", 150, 180, 12, 0, 0, 16));
    EXPECT_EQ(stations.rows[2].receptions, 2);

    // From the last second of the 14th into the morning of the 16th, partial days at both ends.
    const auto part = history.best_per_station({at(14, 23, 59, 59), at(16, 11)});
    ASSERT_EQ(part.rows.size(), 3u);
    EXPECT_EQ(part.rows[0].receptions, 2);  // X1 both
    EXPECT_EQ(part.rows[2].farthest, heard("L1", 100, 180, 0, 0, 0, 15));
    EXPECT_EQ(part.rows[2].receptions, 1);
}

TEST_F(HistoryQueries, CsvQuotesWhatNeedsItAndEndsLinesWithCrLf) {
    Reception odd = heard("A,B", 401, 7, 10, 16);
    odd.locator = "Q\"T";
    odd.spotted = true;
    Reception broken = heard("C\rR", 12, 359, 10, 17);
    broken.locator = "L\nF";
    record({{odd, broken, heard("EA3XYZ", 400, 0, 10, 15)}});

    std::ostringstream out;
    const auto rows = history.export_csv(out);
    ASSERT_TRUE(rows.ok()) << *rows.failure;
    EXPECT_EQ(rows.rows, 3);
    EXPECT_EQ(out.str(),
              "time,callsign,locator,km,bearing,dx,spotted\r\n"
              "2026-12-15T10:15:00,EA3XYZ,JN03AA,400,0,0,0\r\n"
              "2026-12-15T10:16:00,\"A,B\",\"Q\"\"T\",401,7,1,1\r\n"
              "2026-12-15T10:17:00,\"C\rR\",\"L\nF\",12,359,0,0\r\n");

    std::ostringstream none;
    EXPECT_EQ(history.export_csv(none, {at(16, 0), std::nullopt}).rows, 0);
    EXPECT_EQ(none.str(), "time,callsign,locator,km,bearing,dx,spotted\r\n");
}

// A received text that a spreadsheet would take for a formula begins with an apostrophe, which
// makes it plain text there; only the first character counts.
TEST_F(HistoryQueries, CsvTextThatASpreadsheetWouldCalculateIsMadeInert) {
    const struct {
        std::string callsign, locator;
        std::string fields;  // as exported
    } cases[] = {
        {"-A1-B1", "JN03AA", "'-A1-B1,JN03AA"},
        {"=HYPERLINK(\"x\")", "+1", "\"'=HYPERLINK(\"\"x\"\")\",'+1"},
        {"@SUM(A1)", "JN03AA", "'@SUM(A1),JN03AA"},
        {"\tT1", "\rJN", "'\tT1,\"'\rJN\""},
        {"=A,B", "JN03AA", "\"'=A,B\",JN03AA"},
        {"DL1-A", "JN=03", "DL1-A,JN=03"},
    };
    std::vector<Reception> batch;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Reception reception = heard(cases[i].callsign, 100, 90, 10, static_cast<int>(i));
        reception.locator = cases[i].locator;
        batch.push_back(reception);
    }
    record({batch});
    std::ostringstream out;
    ASSERT_TRUE(history.export_csv(out).ok());
    std::string expected(kCsvHeader);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected +=
            "2026-12-15T10:0" + std::to_string(i) + ":00," + cases[i].fields + ",100,90,0,0\r\n";
    }
    EXPECT_EQ(out.str(), expected);
}

TEST_F(HistoryQueries, CsvIsHandedOnInPiecesNotAsOneText) {
    std::vector<Reception> many;
    for (int i = 0; i < 6000; ++i)
        many.push_back(heard("DL" + std::to_string(i), i % 900, i % 360, i / 600, i % 60));
    record({many});
    std::vector<std::size_t> pieces;
    std::string whole;
    const auto rows = history.export_csv([&](std::string_view piece) {
        pieces.push_back(piece.size());
        whole.append(piece);
    });
    EXPECT_EQ(rows.rows, 6000);
    EXPECT_GT(pieces.size(), 2u);
    for (std::size_t size : pieces)
        EXPECT_LT(size, 80u * 1024);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 6001);
}

TEST_F(HistoryQueries, PruneDeletesWhatCameBeforeAndTheSummariesFollow) {
    record({{heard("X1", 900, 90, 9, 0), heard("X2", 500, 90, 10, 10), heard("X3", 450, 95, 10, 40),
             heard("L1", 50, 90, 11, 0)}});
    const auto removed = history.prune_before(at(15, 10, 30));
    ASSERT_TRUE(removed.ok()) << *removed.failure;
    EXPECT_EQ(removed.rows, 2);
    EXPECT_EQ(rows_on_disk(), 2);

    EXPECT_EQ(history.coverage().rows[9], heard("X3", 450, 95, 10, 40));
    const auto openings = history.openings();
    ASSERT_EQ(openings.rows.size(), 2u);
    EXPECT_EQ(openings.rows[0].farthest.callsign, "X3");
    EXPECT_EQ(openings.rows[0].dx_stations, 1);
    const auto stations = history.best_per_station();
    ASSERT_EQ(stations.rows.size(), 2u);
    EXPECT_EQ(stations.rows[0].farthest.callsign, "X3");
    EXPECT_EQ(stations.rows[0].receptions, 1);

    EXPECT_EQ(history.prune_before(at(15, 10, 30)).rows, 0);
    history.add(heard("X1", 700, 90, 10, 45));  // what is queued is committed first
    EXPECT_EQ(history.prune_before(at(15, 10, 41)).rows, 1);
    EXPECT_EQ(history.openings().rows[0].farthest.callsign, "X1");
}

TEST_F(HistoryQueries, RecentSpotsGiveTheLastSpotOfEachStationSinceATime) {
    auto spotted = [](Reception reception) {
        reception.spotted = true;
        return reception;
    };
    record({{spotted(heard("X1", 450, 90, 10, 0)), spotted(heard("X2", 500, 90, 10, 5)),
             heard("X3", 600, 90, 10, 6), spotted(heard("X1", 470, 90, 10, 20)),
             heard("X1", 480, 90, 10, 30), spotted(heard("X4", 700, 90, 9, 59, 59))}});
    const auto spots = history.recent_spots({at(15, 10, 0), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << *spots.failure;
    ASSERT_EQ(spots.rows.size(), 2u);
    EXPECT_EQ(spots.rows[0].callsign, "X2");
    EXPECT_EQ(spots.rows[0].last_spot, at(15, 10, 5));
    EXPECT_EQ(spots.rows[1].callsign, "X1");
    EXPECT_EQ(spots.rows[1].last_spot, at(15, 10, 20));
    EXPECT_TRUE(history.recent_spots({at(15, 10, 20, 1), std::nullopt}, 100).rows.empty());
    // Up to a time: a station whose last spot is later is not one (X1, X2).
    const auto until = history.recent_spots({at(15, 9, 0), at(15, 10, 5)}, 100);
    ASSERT_EQ(until.rows.size(), 1u);
    EXPECT_EQ(until.rows[0].callsign, "X4");
    // The latest ones when there are more than wanted.
    const auto latest = history.recent_spots({at(15, 9, 0), std::nullopt}, 2);
    ASSERT_EQ(latest.rows.size(), 2u);
    EXPECT_EQ(latest.rows[0].callsign, "X2");
    EXPECT_EQ(latest.rows[1].callsign, "X1");
}

// A station heard within 400 km after its last spot left the DX table: it is no recent spot,
// even when that reception came in the same second as the spot.
TEST_F(HistoryQueries, RecentSpotsLeaveOutStationsHeardNearAfterTheirLastSpot) {
    auto spotted = [](Reception reception) {
        reception.spotted = true;
        return reception;
    };
    auto moved = [](Reception reception) {  // heard from elsewhere in the same second
        reception.locator = "JN03AB";
        return reception;
    };
    record({{spotted(heard("X1", 450, 90, 10, 0)), heard("X1", 300, 90, 10, 2),
             spotted(heard("X2", 500, 90, 10, 5)), moved(heard("X2", 400, 90, 10, 5)),
             heard("X3", 300, 90, 10, 0), spotted(heard("X3", 600, 90, 10, 6)),
             spotted(heard("X4", 450, 90, 10, 1)), heard("X4", 300, 90, 10, 3),
             spotted(heard("X4", 470, 90, 10, 8)), heard("X4", 401, 90, 10, 9)}});
    const auto spots = history.recent_spots({at(15, 10, 0), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << *spots.failure;
    ASSERT_EQ(spots.rows.size(), 2u);
    EXPECT_EQ(spots.rows[0].callsign, "X3");
    EXPECT_EQ(spots.rows[1].callsign, "X4");
    EXPECT_EQ(spots.rows[1].last_spot, at(15, 10, 8));
}

// Receptions written out of their order (an older log replayed after later ones): what counts
// is the order of their times, whatever the order of writing.
TEST_F(HistoryQueries, RecentSpotsFollowTheTimesOfTheReceptionsNotTheOrderOfWriting) {
    auto spotted = [](Reception reception) {
        reception.spotted = true;
        return reception;
    };
    record({{spotted(heard("X1", 450, 90, 10, 10)), heard("X2", 300, 90, 10, 12),
             spotted(heard("X3", 500, 90, 10, 20)), spotted(heard("X4", 450, 90, 10, 1))},
            {heard("X1", 300, 90, 10, 5),            // near before its spot: still spotted
             spotted(heard("X2", 450, 90, 10, 11)),  // spot before a near one: retired
             spotted(heard("X3", 600, 90, 10, 15)),  // an earlier spot: the later one stands
             spotted(heard("X4", 470, 90, 10, 8))},
            {heard("X4", 200, 90, 10, 3)}});  // near between the spots: the later one stands
    const auto spots = history.recent_spots({at(15, 10, 0), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << *spots.failure;
    ASSERT_EQ(spots.rows.size(), 3u);
    EXPECT_EQ(spots.rows[0].callsign, "X4");
    EXPECT_EQ(spots.rows[0].last_spot, at(15, 10, 8));
    EXPECT_EQ(spots.rows[1].callsign, "X1");
    EXPECT_EQ(spots.rows[1].last_spot, at(15, 10, 10));
    EXPECT_EQ(spots.rows[2].callsign, "X3");
    EXPECT_EQ(spots.rows[2].last_spot, at(15, 10, 20));
}

}  // namespace
}  // namespace quorvane::history::test
