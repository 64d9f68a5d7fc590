// Files of earlier layouts opened by this program: their receptions are taken over into the
// current layout, with their summaries, and the file goes on from there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "history/history.h"
#include "history/history_fixture.h"
#include "history/reception_id.h"
#include "history/schema.h"

namespace quorvane::history::test {
namespace {

// As the first layout wrote it: one wide row per reception, local time as text, a DX flag and
// no spot flag.
constexpr const char* kVersion1File = R"sql(
CREATE TABLE receptions(
    time TEXT NOT NULL,
    callsign TEXT NOT NULL,
    locator TEXT NOT NULL,
    km INTEGER NOT NULL,
    bearing INTEGER NOT NULL,
    dx INTEGER NOT NULL);
CREATE INDEX receptions_time ON receptions(time);
INSERT INTO receptions VALUES('2026-12-15 10:20:00', 'X1', 'JN03AA', 450, 95, 1);
INSERT INTO receptions VALUES('2026-12-15 10:05:00', 'X1', 'JN03AB', 460, 96, 1);
INSERT INTO receptions VALUES('2026-12-15 10:59:59', 'X2', 'IN80DK', 900, 5, 1);
INSERT INTO receptions VALUES('2026-12-15 11:00:00', 'L1', 'JN12KQ', 120, 200, 0);
INSERT INTO receptions VALUES('2026-12-16 00:30:00', 'A,B', 'JN03AA', 400, 359, 0);
PRAGMA user_version = 1;
)sql";

// A history file as an earlier layout left it, made from its SQL before each test.
class EarlierLayout : public HistoryFixture {
  protected:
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
    ASSERT_TRUE(history.working()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());

    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).rows, 5);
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
    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << *coverage.failure;
    ASSERT_TRUE(coverage.rows[9].has_value());
    EXPECT_EQ(coverage.rows[9]->callsign, "X1");
    EXPECT_EQ(coverage.rows[9]->km, 460);
    ASSERT_TRUE(coverage.rows[0].has_value());
    EXPECT_EQ(coverage.rows[0]->callsign, "X2");
    ASSERT_TRUE(coverage.rows[35].has_value());
    EXPECT_EQ(coverage.rows[35]->callsign, "A,B");

    history.add(heard("X1", 470, 95, 10, 40));  // X1 again in the same hour: still one DX station
    history.add(heard("X3", 600, 95, 10, 41));
    ASSERT_TRUE(history.commit());
    const auto openings = history.openings();
    ASSERT_EQ(openings.rows.size(), 3u);
    EXPECT_EQ(openings.rows[0].farthest.callsign, "X2");
    EXPECT_EQ(openings.rows[0].dx_stations, 3);  // X1, X2, X3
    EXPECT_EQ(openings.rows[1].dx_stations, 0);
    EXPECT_EQ(openings.rows[2].hour, at(16, 0));

    const auto stations = history.best_per_station();
    ASSERT_EQ(stations.rows.size(), 5u);
    EXPECT_EQ(stations.rows[2].farthest.callsign, "X1");
    EXPECT_EQ(stations.rows[2].farthest.km, 470);
    EXPECT_EQ(stations.rows[2].receptions, 3);
}

TEST_F(Migration, TheTakenOverFileOpensAgainAsItIs) {
    { History first(path(), problems.observer()); }
    History again(path(), problems.observer());
    EXPECT_TRUE(again.working());
    EXPECT_TRUE(problems.told.empty());
    EXPECT_EQ(again.best_per_station().rows.size(), 4u);
}

// The dictionaries and roll-ups as the second and third layouts made them.
constexpr const char* kDictionariesAndRollups = R"sql(
CREATE TABLE callsigns(id INTEGER PRIMARY KEY, callsign BLOB NOT NULL UNIQUE);
CREATE TABLE locators(id INTEGER PRIMARY KEY, locator BLOB NOT NULL UNIQUE);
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
)sql";

// As the second layout wrote it: receptions numbered in the order stored, an index on time,
// and roll-ups that name receptions by that number. X1 and X2 were heard in the same second at
// the same distance and sector: X1, stored first, is the farthest of both. L1 was stored last
// but heard earlier.
constexpr const char* kVersion2File = R"sql(
PRAGMA application_id = 1364611656;
PRAGMA user_version = 2;
CREATE TABLE receptions(
    id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL REFERENCES callsigns(id),
    locator_id INTEGER NOT NULL REFERENCES locators(id),
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, spotted INTEGER NOT NULL);
CREATE INDEX receptions_by_time ON receptions(time);
INSERT INTO callsigns VALUES(1, 'X1'), (2, 'X2'), (3, 'L1');
INSERT INTO locators VALUES(1, 'JN03AA'), (2, 'JN12KQ');
INSERT INTO receptions VALUES(1, 1797330000, 1, 1, 460, 95, 1), (2, 1797330000, 2, 1, 460, 96, 0),
    (3, 1797329100, 3, 2, 120, 200, 0);
INSERT INTO hour_sectors VALUES(499258, 9, 460, 1797330000, 1), (499258, 20, 120, 1797329100, 3);
INSERT INTO hours VALUES(499258, 460, 1797330000, 1, 2);
INSERT INTO hour_dx VALUES(499258, 1), (499258, 2);
INSERT INTO day_stations VALUES(20802, 1, 1, 460, 1797330000, 1),
    (20802, 2, 1, 460, 1797330000, 2), (20802, 3, 1, 120, 1797329100, 3);
)sql";

class SecondLayout : public EarlierLayout {
  protected:
    void SetUp() override { make(std::string(kDictionariesAndRollups) + kVersion2File); }
};

TEST_F(SecondLayout, ItsReceptionsAndSummariesAreTakenOverInTheirOrder) {
    History history(path(), problems.observer());
    ASSERT_TRUE(history.working()) << problems.told[0].text;

    std::ostringstream csv;
    EXPECT_EQ(history.export_csv(csv).rows, 3);
    EXPECT_EQ(csv.str(),
              "time,callsign,locator,km,bearing,dx,spotted\r\n"
              "2026-12-15T10:05:00,L1,JN12KQ,120,200,0,0\r\n"
              "2026-12-15T10:20:00,X1,JN03AA,460,95,1,1\r\n"
              "2026-12-15T10:20:00,X2,JN03AA,460,96,1,0\r\n");
    // The summaries name the same receptions under their new numbers.
    const auto coverage = history.coverage();
    ASSERT_TRUE(coverage.ok()) << *coverage.failure;
    ASSERT_TRUE(coverage.rows[9] && coverage.rows[20]);
    EXPECT_EQ(coverage.rows[9]->callsign, "X1");
    EXPECT_EQ(coverage.rows[20]->callsign, "L1");
    const auto openings = history.openings();
    ASSERT_EQ(openings.rows.size(), 1u);
    EXPECT_EQ(openings.rows[0].farthest.callsign, "X1");
    EXPECT_EQ(openings.rows[0].dx_stations, 2);
    std::vector<std::string> farthest;
    for (const auto& station : history.best_per_station().rows)
        farthest.push_back(station.farthest.callsign + "/" + station.farthest.locator);
    EXPECT_EQ(farthest, (std::vector<std::string>{"X1/JN03AA", "X2/JN03AA", "L1/JN12KQ"}));

    OtherConnection other(path());
    EXPECT_EQ(other.integer("PRAGMA user_version"), kSchemaVersion);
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
    History again(path(), problems.observer());
    again.add(heard("X4", 300, 95, 10, 20));
    ASSERT_TRUE(again.commit()) << problems.told[0].text;
    EXPECT_TRUE(problems.told.empty());
    std::ostringstream csv;
    EXPECT_EQ(again.export_csv(csv).rows, 6);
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
    EXPECT_EQ(again.coverage().rows[9]->callsign, "X3");

    // Each reception numbered by its second and its place in it, whoever numbered it.
    OtherConnection other(path());
    const auto id_of = [&](const char* callsign) {
        return other.integer(std::string("SELECT r.id FROM receptions AS r JOIN callsigns AS c "
                                         "ON c.id = r.callsign_id WHERE c.callsign = CAST('") +
                             callsign + "' AS BLOB)");
    };
    EXPECT_EQ(id_of("L2"), 1797329100 * kIdsPerSecond + 1);
    EXPECT_EQ(id_of("X3"), 1797330000 * kIdsPerSecond + 2);
    EXPECT_EQ(id_of("X4"), 1797330000 * kIdsPerSecond + 3);
}

// As the third layout wrote it, in one hour from 10:00: X1 spotted, then heard again as a DX;
// X2 spotted, then heard within 400 km; N1 heard near only. Receptions are numbered second *
// 2^20 + place, and nothing but the receptions says which stations were spotted last.
constexpr const char* kVersion3File = R"sql(
PRAGMA application_id = 1364611656;
PRAGMA user_version = 3;
CREATE TABLE receptions(
    id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL REFERENCES callsigns(id),
    locator_id INTEGER NOT NULL REFERENCES locators(id),
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, spotted INTEGER NOT NULL);
INSERT INTO callsigns VALUES(1, CAST('X1' AS BLOB)), (2, CAST('X2' AS BLOB)),
    (3, CAST('N1' AS BLOB));
INSERT INTO locators VALUES(1, CAST('JN03AA' AS BLOB));
INSERT INTO receptions VALUES
    (1797328800 * 1048576, 1797328800, 1, 1, 500, 90, 1),
    (1797328860 * 1048576, 1797328860, 1, 1, 520, 91, 0),
    (1797328920 * 1048576, 1797328920, 2, 1, 600, 100, 1),
    (1797328980 * 1048576, 1797328980, 2, 1, 300, 101, 0),
    (1797329040 * 1048576, 1797329040, 3, 1, 100, 200, 0);
INSERT INTO hour_sectors VALUES(499258, 9, 520, 1797328860, 1797328860 * 1048576),
    (499258, 10, 600, 1797328920, 1797328920 * 1048576),
    (499258, 20, 100, 1797329040, 1797329040 * 1048576);
INSERT INTO hours VALUES(499258, 600, 1797328920, 1797328920 * 1048576, 2);
INSERT INTO hour_dx VALUES(499258, 1), (499258, 2);
INSERT INTO day_stations VALUES(20802, 1, 2, 520, 1797328860, 1797328860 * 1048576),
    (20802, 2, 2, 600, 1797328920, 1797328920 * 1048576),
    (20802, 3, 1, 100, 1797329040, 1797329040 * 1048576);
)sql";

class ThirdLayout : public EarlierLayout {
  protected:
    void SetUp() override { make(std::string(kDictionariesAndRollups) + kVersion3File); }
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
        EXPECT_EQ(other.integer("SELECT count(*) FROM last_spots"), 3);
    }
    const auto spots = history.recent_spots({at(15, 9, 50), std::nullopt}, 100);
    ASSERT_TRUE(spots.ok()) << *spots.failure;
    ASSERT_EQ(spots.rows.size(), 1u);
    EXPECT_EQ(spots.rows[0].callsign, "X1");
    EXPECT_EQ(spots.rows[0].last_spot, at(15, 10, 0));
    EXPECT_EQ(history.openings().rows.at(0).dx_stations, 2);

    Reception x3 = heard("X3", 700, 120, 10, 6);
    x3.spotted = true;
    history.add(x3);
    history.add(heard("X1", 200, 90, 10, 7));
    ASSERT_TRUE(history.commit());
    History again(path(), problems.observer());
    const auto later = again.recent_spots({at(15, 9, 50), std::nullopt}, 100);
    ASSERT_EQ(later.rows.size(), 1u);
    EXPECT_EQ(later.rows[0].callsign, "X3");
    EXPECT_EQ(later.rows[0].last_spot, at(15, 10, 6));
    EXPECT_TRUE(problems.told.empty());
}

}  // namespace
}  // namespace quorvane::history::test
