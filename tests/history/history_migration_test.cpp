// A file of the first layout (version 1) opened by this program: its receptions are taken over
// into the current layout, with their summaries, and the file goes on from there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "history/history.h"
#include "history/history_fixture.h"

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

class Migration : public HistoryFixture {
  protected:
    void SetUp() override {
        OtherConnection maker(path());
        ASSERT_TRUE(maker.execute(kVersion1File)) << maker.last_error();
    }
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
    EXPECT_EQ(other.integer("PRAGMA user_version"), 2);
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

}  // namespace
}  // namespace quorvane::history::test
