// Files of earlier layouts opened by this program: their receptions are taken over into the
// current layout, with their summaries, and the file goes on from there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "history/local_time.h"
#include "history/old_layouts.h"
#include "history/reception_id.h"
#include "history/schema.h"

namespace quorvane::history::test {
namespace {

// A history file as an earlier layout left it, made from its SQL before each test.
class EarlierLayout : public HistoryFixture {
  protected:
    // The connection lives only as long as this call, so it is closed before a test opens the file
    // through History. A failed assertion here returns from make() alone, but as the fixtures call
    // it from SetUp, googletest then does not run the test body.
    void make(const std::string& sql) {
        OtherConnection maker(path());
        ASSERT_TRUE(maker.execute(sql)) << maker.last_error();
    }
};

class Migration : public EarlierLayout {
  protected:
    void SetUp() override { make(kVersion1File); }
};

TEST_F(Migration, AFirstLayoutFileIsTakenOverWithEveryReception) {
    History history(path(), problems.observer());
    // The streamed text is evaluated only when the assertion fails. That matters because told is
    // empty on success, and told[0] would then read past its end.
    ASSERT_TRUE(history.working()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());

    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).value(), 5);
    // The rows come out in order of time, with the stored space between date and time turned into
    // a T. The first layout has six columns and no mark for a spot, so spotted is 0 throughout.
    // The callsign A,B holds a comma and must therefore be quoted.
    EXPECT_EQ(csv.str(),
              "time,callsign,locator,km,bearing,dx,spotted\r\n"
              "2026-12-15T10:05:00,X1,JN03AB,460,96,1,0\r\n"
              "2026-12-15T10:20:00,X1,JN03AA,450,95,1,0\r\n"
              "2026-12-15T10:59:59,X2,IN80DK,900,5,1,0\r\n"
              "2026-12-15T11:00:00,L1,JN12KQ,120,200,0,0\r\n"
              "2026-12-16T00:30:00,\"A,B\",JN03AA,400,359,0,0\r\n");

    OtherConnection other(path());
    EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(other.integer("SELECT count(*) FROM sqlite_schema WHERE name = 'receptions_v1'"), 0);
    EXPECT_EQ(other.integer("SELECT count(*) FROM pragma_table_info('receptions') "
                            "WHERE name IN ('spotted', 'callsign_id')"),
              2);
}

TEST_F(Migration, TheTakenOverReceptionsAreSummarisedAndNewOnesAddToThem) {
    History history(path(), problems.observer());
    // Coverage is indexed by sectors of ten degrees: bearings 95 and 96 fall in sector 9, 5 in
    // sector 0 and 359 in sector 35. X1 was heard twice in sector 9, at 450 and 460 km, and the
    // farther one stands for it.
    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << coverage.failure();
    ASSERT_TRUE(coverage.value()[9].has_value());
    EXPECT_EQ(coverage.value()[9]->callsign, "X1");
    EXPECT_EQ(coverage.value()[9]->km, 460);
    ASSERT_TRUE(coverage.value()[0].has_value());
    EXPECT_EQ(coverage.value()[0]->callsign, "X2");
    ASSERT_TRUE(coverage.value()[35].has_value());
    EXPECT_EQ(coverage.value()[35]->callsign, "A,B");

    history.add(heard("X1", 470, 95, 10, 40));  // X1 again in the same hour: still one DX station
    history.add(heard("X3", 600, 95, 10, 41));
    ASSERT_TRUE(history.commit());
    const auto openings = history.openings();
    // The hours are 10:00 and 11:00 on the 15th and 00:00 on the 16th. X2 at 10:59:59 still
    // belongs to the first, while L1 at 11:00:00 opens the second, which has no DX station because
    // L1 is its one reception and is not marked as DX.
    ASSERT_EQ(openings.value().size(), 3u);
    EXPECT_EQ(openings.value()[0].farthest.callsign, "X2");
    EXPECT_EQ(openings.value()[0].dx_stations, 3);  // X1, X2, X3
    EXPECT_EQ(openings.value()[1].dx_stations, 0);
    EXPECT_EQ(openings.value()[2].hour, at(16, 0));

    const auto stations = history.best_per_station();
    // Stations are ordered by their farthest reception: X2 at 900 km, X3 at 600, X1 at 470, A,B at
    // 400 and L1 at 120. X1 counts three receptions, two taken over and one new, so old and new
    // ones meet in the same summary.
    ASSERT_EQ(stations.value().size(), 5u);
    EXPECT_EQ(stations.value()[2].farthest.callsign, "X1");
    EXPECT_EQ(stations.value()[2].farthest.km, 470);
    EXPECT_EQ(stations.value()[2].receptions, 3);
}

// A first-layout file may hold what no reception can have (it took whatever it was given):
// such rows are taken over as they are, and left out of every answer.
TEST_F(Migration, ImpossibleValuesOfAFirstLayoutFileAreLeftOutOfTheAnswers) {
    {
        OtherConnection other(path());
        // Each row breaks one rule: bearings 720 and 400 lie beyond the circle, and -1 is no
        // distance. All three fall in the hour from 10:00, beside valid receptions that must still
        // be answered for.
        ASSERT_TRUE(
            other.execute("INSERT INTO receptions VALUES('2026-12-15 10:30:00', 'Y1', 'JN03AA', "
                          "600, 720, 1), ('2026-12-15 10:31:00', 'Y2', 'JN03AA', 700, 400, 1), "
                          "('2026-12-15 10:32:00', 'Y3', 'JN03AA', -1, 90, 0);"))
            << other.last_error();
    }
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told[0].text;
    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << coverage.failure();
    // Collected in order of sector, so the expected list reads by bearing: X2 in sector 0, X1 in
    // 9, L1 in 20 and A,B in 35.
    std::vector<std::string> farthest;
    for (const auto& sector : coverage.value()) {
        if (sector)
            farthest.push_back(sector->callsign);
    }
    EXPECT_EQ(farthest, (std::vector<std::string>{"X2", "X1", "L1", "A,B"}));
    EXPECT_EQ(history.openings().value().at(0).farthest.callsign, "X2");
    EXPECT_EQ(history.best_per_station().value().size(), 4u);
    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).value(), 5);
    // A bare Y is enough to search for, as no column name, locator or other callsign in the export
    // contains that capital letter.
    EXPECT_EQ(csv.str().find("Y"), std::string::npos) << csv.str();
}

TEST_F(Migration, TheTakenOverFileOpensAgainAsItIs) {
    { History first(path(), problems.observer()); }
    // The first History is gone by now, so this one reads a file already in the current layout.
    // Both report to the same log, which must stay empty for the two openings together.
    History again(path(), problems.observer());
    EXPECT_TRUE(again.working());
    EXPECT_TRUE(problems.told.empty());
    EXPECT_EQ(again.best_per_station().value().size(), 4u);
}

class SecondLayout : public EarlierLayout {
  protected:
    void SetUp() override { make(kVersion2File); }
};

TEST_F(SecondLayout, ItsReceptionsAndSummariesAreTakenOverInTheirOrder) {
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told[0].text;

    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).value(), 3);
    // X1 and X2 share the second 10:20:00, so time alone cannot order them; their places within
    // the second must survive the renumbering. Unlike the first layout, this one knows spots, and
    // X1 keeps its 1.
    EXPECT_EQ(csv.str(),
              "time,callsign,locator,km,bearing,dx,spotted\r\n"
              "2026-12-15T10:05:00,L1,JN12KQ,120,200,0,0\r\n"
              "2026-12-15T10:20:00,X1,JN03AA,460,95,1,1\r\n"
              "2026-12-15T10:20:00,X2,JN03AA,460,96,1,0\r\n");
    // The summaries name the same receptions under their new numbers.
    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << coverage.failure();
    // X1 at 95 degrees and X2 at 96 share sector 9 and the same 460 km. The earlier of the two,
    // X1, stands for the sector, and likewise for the hour below.
    ASSERT_TRUE(coverage.value()[9] && coverage.value()[20]);
    EXPECT_EQ(coverage.value()[9]->callsign, "X1");
    EXPECT_EQ(coverage.value()[20]->callsign, "L1");
    const auto openings = history.openings();
    ASSERT_EQ(openings.value().size(), 1u);
    EXPECT_EQ(openings.value()[0].farthest.callsign, "X1");
    // L1 was heard in the same hour but is not marked as DX, so X1 and X2 make two.
    EXPECT_EQ(openings.value()[0].dx_stations, 2);
    std::vector<std::string> farthest;
    for (const auto& station : history.best_per_station().value())
        farthest.push_back(station.farthest.callsign + "/" + station.farthest.locator);
    EXPECT_EQ(farthest, (std::vector<std::string>{"X1/JN03AA", "X2/JN03AA", "L1/JN12KQ"}));

    OtherConnection other(path());
    EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
    // sqlite_schema lists tables and indexes alike, so nothing of either kind may be left under
    // these names once the file is taken over.
    EXPECT_EQ(other.integer("SELECT count(*) FROM sqlite_schema WHERE name IN "
                            "('receptions_by_time', 'receptions_v2', 'renumbered')"),
              0);
}

TEST_F(SecondLayout, NewReceptionsJoinTheSecondsItAlreadyHeld) {
    {
        History history(path(), problems.observer());
        history.add(heard("X3", 500, 95, 10, 20));  // the second of X1 and X2
        history.add(heard("L2", 100, 200, 10, 5));  // the second of L1
        ASSERT_TRUE(history.commit());
    }
    // A new History has no memory of the places given out by the last one, so the next free place
    // in 10:20:00 has to come from the file itself.
    History again(path(), problems.observer());
    again.add(heard("X4", 300, 95, 10, 20));
    ASSERT_TRUE(again.commit()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());
    std::ostringstream csv;
    EXPECT_EQ(again.export_csv(csv).value(), 6);
    // The text searched for runs from the end of one row into the start of the next, so it is
    // found only if the two are neighbours in the export. A test for each callsign alone would not
    // show their order.
    EXPECT_NE(csv.str().find("10:05:00,L1,JN12KQ,120,200,0,0\r\n"
                             "2026-12-15T10:05:00,L2,"),
              std::string::npos)
        << csv.str();
    EXPECT_NE(csv.str().find("10:20:00,X2,JN03AA,460,96,1,0\r\n"
                             "2026-12-15T10:20:00,X3,"),
              std::string::npos)
        << csv.str();
    EXPECT_NE(csv.str().find("10:20:00,X3,JN03AA,500,95,1,0\r\n"
                             "2026-12-15T10:20:00,X4,"),
              std::string::npos)
        << csv.str();
    EXPECT_EQ(again.coverage().value()[9]->callsign, "X3");

    // Each reception numbered by its second and its place in it, whoever numbered it.
    OtherConnection other(path());
    // The callsign is cast because SQLite never finds a text value equal to a blob, even when
    // their bytes are the same; without the cast no row would match.
    const auto id_of = [&](const char* callsign) {
        return other.integer(std::string("SELECT r.id FROM receptions AS r JOIN callsigns AS c "
                                         "ON c.id = r.callsign_id WHERE c.callsign = CAST('") +
                             callsign + "' AS BLOB)");
    };
    // Places in a second count from 0. Day 20802 since 1970 is 2026-12-15, and 20802 * 86400 +
    // 36300 gives 1797329100 for 10:05:00. L1 has place 0 there and L2 place 1; at 10:20:00, X1 to
    // X4 have places 0 to 3.
    EXPECT_EQ(id_of("L2"), 1797329100 * kIdsPerSecond + 1);
    EXPECT_EQ(id_of("X3"), 1797330000 * kIdsPerSecond + 2);
    EXPECT_EQ(id_of("X4"), 1797330000 * kIdsPerSecond + 3);
}

class ThirdLayout : public EarlierLayout {
  protected:
    void SetUp() override { make(kVersion3File); }
};

// The stations' last spots are taken from the receptions once; from then on they are kept as
// receptions come.
TEST_F(ThirdLayout, ItsLastSpotsAreTakenFromItsReceptionsAndKeptFromThenOn) {
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());
    {
        OtherConnection other(path());
        EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
        // A station can have a row here without being a recent spot: three rows are kept, yet the
        // answer below names X1 alone.
        EXPECT_EQ(other.integer("SELECT count(*) FROM last_spots"), 3);
    }
    const auto spots = history.recent_spots({at(15, 9, 50), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << spots.failure();
    ASSERT_EQ(spots.value().size(), 1u);
    EXPECT_EQ(spots.value()[0].callsign, "X1");
    EXPECT_EQ(spots.value()[0].last_spot, at(15, 10, 0));
    EXPECT_EQ(history.openings().value().at(0).dx_stations, 2);

    Reception x3 = heard("X3", 700, 120, 10, 6);
    x3.spotted = true;
    history.add(x3);
    // A near reception after its spot takes X1 out of the recent spots, leaving X3, whose spot at
    // 10:06 has nothing after it.
    history.add(heard("X1", 200, 90, 10, 7));
    ASSERT_TRUE(history.commit());
    // Opened while the first History still exists, this one can know the new marks only from what
    // the commit wrote to the file.
    History again(path(), problems.observer());
    const auto later = again.recent_spots({at(15, 9, 50), std::nullopt}, 100);
    ASSERT_EQ(later.value().size(), 1u);
    EXPECT_EQ(later.value()[0].callsign, "X3");
    EXPECT_EQ(later.value()[0].last_spot, at(15, 10, 6));
    EXPECT_TRUE(problems.told.empty());
}

// A reception no history can hold does not count as the near one that followed X2's spot, as
// it counts in no answer: the spot is read back at the next start, and so is X1's.
TEST_F(ThirdLayout, ADamagedReceptionIsNotTakenForAStationsLastMarks) {
    {
        // The damage is done in the old layout, before any History opens the file, so it is the
        // migration itself that has to pass over this reception when it works out the last marks.
        OtherConnection other(path());
        ASSERT_TRUE(other.execute("UPDATE receptions SET bearing = 720 WHERE km = 300"))
            << other.last_error();
    }
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told[0].text;
    const auto spots = history.recent_spots({at(15, 9, 50), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << spots.failure();
    std::vector<std::string> spotted;
    for (const StationSpot& spot : spots.value())
        spotted.push_back(spot.callsign);
    EXPECT_EQ(spotted, (std::vector<std::string>{"X1", "X2"}));
}

class FourthLayout : public EarlierLayout {
  protected:
    void SetUp() override { make(kVersion4File); }
};

// Its stations' days become the summaries of their block; its last spots stay as they were.
TEST_F(FourthLayout, ItsStationsAreSummarisedByBlocksOfDays) {
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told.at(0).text;
    {
        OtherConnection other(path());
        EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
        // A block is 16 days, found by integer division: 20802 / 16 is 1300, which covers days
        // 20800 to 20815.
        EXPECT_EQ(other.integer("SELECT count(*) FROM block_stations WHERE block = 20802 / 16"), 3);
        EXPECT_EQ(other.integer("SELECT receptions FROM block_stations WHERE callsign_id = 2"), 2);
        EXPECT_EQ(other.integer("SELECT km FROM block_stations WHERE callsign_id = 1"), 520);
    }
    const auto stations = history.best_per_station();
    ASSERT_EQ(stations.value().size(), 3u);
    EXPECT_EQ(stations.value()[0].farthest.callsign, "X2");
    EXPECT_EQ(stations.value()[0].farthest.km, 600);
    EXPECT_EQ(stations.value()[0].receptions, 2);
    EXPECT_EQ(history.recent_spots({at(15, 9, 50), std::nullopt}, 100).value().size(), 1u);
}

// A file of the fourth layout, which summarised the stations by day only: its days are
// summarised by blocks once, and every answer stays what it was.
TEST_F(EarlierLayout, AFourthLayoutFileHasItsStationsSummarisedByBlocksOfDays) {
    // This test has no SQL of an old file. It lets History fill a current one, notes the answers,
    // turns the file back to layout 4 and compares the answers after the migration.
    const std::int64_t start = seconds_count(at(1, 0));
    // Whole receptions are kept with their counts, in the order answered, so a tie settled
    // differently or a changed order shows up as well as a wrong distance.
    const auto bests = [](const History& history, const TimeRange& range) {
        std::vector<std::pair<Reception, std::int64_t>> rows;
        for (const StationBest& station : history.best_per_station(range).value())
            rows.emplace_back(station.farthest, station.receptions);
        return rows;
    };
    // The second range begins and ends inside a day and inside a block. It takes in days 5 to 49
    // of the test: blocks 1300 and 1301 lie wholly within it, while the days on either side cover
    // just parts of 1299 and 1302.
    const std::vector<TimeRange> ranges{{},
                                        {from_seconds_count(start + 5 * kSecondsPerDay + 999),
                                         from_seconds_count(start + 50 * kSecondsPerDay + 7)}};
    std::vector<std::vector<std::pair<Reception, std::int64_t>>> before;
    {
        History history(path(), problems.observer());
        for (std::int64_t day = 0; day < 60; ++day) {
            for (int station = 0; station < 3; ++station) {
                // The hour moves with the day and the stations are ten minutes apart. The latest
                // time is 06:20, so no reception slips into the next day.
                const LocalDateTime time = from_seconds_count(start + day * kSecondsPerDay +
                                                              station * 600 + day % 7 * 3600);
                // The distances wrap at 900, which puts the best ones away from the ends: station
                // 0 reaches 888 km on day 24 and drops to 25 km on day 25.
                const int km = static_cast<int>((day * 37 + station * 101) % 900);
                ASSERT_FALSE(history.add({time, "S" + std::to_string(station), "JN03AA", km,
                                          static_cast<int>(day * 5 % 360), false}));
            }
        }
        ASSERT_TRUE(history.commit());
        for (const TimeRange& range : ranges)
            before.push_back(bests(history, range));
        // Makes sure that there is something to compare; two empty answers would also be equal.
        ASSERT_EQ(before[0].size(), 3u);
    }
    {
        OtherConnection other(path());
        // Only the block summaries and the version number are taken back. The day summaries stay,
        // as the blocks are to be built again from them.
        ASSERT_TRUE(other.execute("DROP TABLE block_stations; PRAGMA user_version = 4"))
            << other.last_error();
    }
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told.at(0).text;
    {
        OtherConnection other(path());
        EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
        // One row is due for each station in each block that has days of it. The 60 days run from
        // 20788 to 20847 and touch blocks 1299 to 1302, so three stations make 12 rows.
        EXPECT_EQ(other.integer("SELECT count(*) FROM block_stations"),
                  other.integer("SELECT count(*) FROM (SELECT DISTINCT day / 16, callsign_id "
                                "FROM day_stations)"));
        // 60 days of three receptions each: a day left out or added twice would change the sum
        // even where the number of rows is right.
        EXPECT_EQ(other.integer("SELECT sum(receptions) FROM block_stations"), 180);
    }
    for (std::size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ(bests(history, ranges[i]), before[i]) << i;
}

}  // namespace
}  // namespace quorvane::history::test
