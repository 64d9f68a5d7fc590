// The receptions map of a period drawn from a real history file: one mark per callsign at its
// farthest reception of the period, the legend's counts and best DX, the stations heard this
// run joining them, and what hovering a sector's far point tells.
#include "draw/history_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/period.h"
#include "support/temp_dir.h"

namespace quorvane::draw {
namespace {

using history::HistoryPeriod;

const LocalDateTime kNow{2026, 12, 15, 12, 0, 0};
constexpr char kOwnLocator[] = "JO62QM";

LocalDateTime ago(std::chrono::minutes minutes) {
    return from_local_seconds(to_local_seconds(kNow) - minutes);
}

constexpr std::chrono::minutes kHour{60};
constexpr std::chrono::minutes kDay{24 * 60};

struct Stored {
    std::chrono::minutes ago;
    const char* callsign;
    const char* locator;
    int km, bearing;
};

// Four callsigns, DL1AAA and F5DX heard several times (F5DX from two places, in two sectors).
const Stored kStored[] = {
    {1 * kHour, "DL1AAA", "JO50AA", 90, 40},   {2 * kHour, "DL1AAA", "JO50AB", 120, 45},
    {30 * kHour, "DL1AAA", "JO50AC", 180, 50}, {5 * kHour, "F5DX", "JN08AA", 500, 95},
    {3 * kDay, "F5DX", "IN97AA", 870, 266},    {20 * kDay, "EA4FAR", "IN80AA", 1870, 231},
    {60 * kDay, "OK1OLD", "JO70AA", 2500, 5},
};

struct HistoryMapTest : ::testing::Test {
    test::TempDir folder;
    history::History store{folder.file("history.sqlite"), nullptr};

    void SetUp() override {
        for (const Stored& s : kStored)
            ASSERT_FALSE(store.add({ago(s.ago), s.callsign, s.locator, s.km, s.bearing, false}));
        ASSERT_TRUE(store.commit());
    }
    HistoryMap read(HistoryPeriod period) const {
        const HistoryMap map = HistoryMap::read(store, history::period_range(period, kNow),
                                                history::period_words(period));
        EXPECT_FALSE(map.failure()) << *map.failure();
        return map;
    }
    static bool has_text(const MapScene& scene, const std::string& wanted) {
        return std::any_of(scene.primitives.begin(), scene.primitives.end(), [&](const auto& p) {
            const auto* text = std::get_if<Text>(&p);
            return text != nullptr && text->text == wanted;
        });
    }
    // Each mark's callsign, with its distance and count.
    static std::map<std::string, std::pair<int, std::uint64_t>> marks_of(const MapScene& scene) {
        std::map<std::string, std::pair<int, std::uint64_t>> marks;
        for (const StationMark& mark : scene.marks) {
            const bool added =
                marks.try_emplace(mark.station.callsign, mark.station.km, mark.station.count)
                    .second;
            EXPECT_TRUE(added) << "two marks for " << mark.station.callsign;
        }
        return marks;
    }
    static std::string best_of(const MapScene& scene) {
        std::string best;
        for (const StationMark& mark : scene.marks)
            best += mark.best ? mark.station.callsign : "";
        return best;
    }
};

TEST_F(HistoryMapTest, EachCallsignIsMarkedOnceAtItsFarthestOfThePeriod) {
    using Marks = std::map<std::string, std::pair<int, std::uint64_t>>;
    const struct {
        HistoryPeriod period;
        Marks marks;
        int near, dx;
        const char* best_line;
    } cases[] = {
        {HistoryPeriod::kDay,
         {{"DL1AAA", {120, 2}}, {"F5DX", {500, 1}}},
         1,
         1,
         "Best DX: F5DX in JN08AA, 500 km"},
        {HistoryPeriod::kWeek,
         {{"DL1AAA", {180, 3}}, {"F5DX", {870, 2}}},
         1,
         1,
         "Best DX: F5DX in IN97AA, 870 km"},
        {HistoryPeriod::kMonth,
         {{"DL1AAA", {180, 3}}, {"F5DX", {870, 2}}, {"EA4FAR", {1870, 1}}},
         1,
         2,
         "Best DX: EA4FAR in IN80AA, 1870 km"},
        {HistoryPeriod::kAll,
         {{"DL1AAA", {180, 3}}, {"F5DX", {870, 2}}, {"EA4FAR", {1870, 1}}, {"OK1OLD", {2500, 1}}},
         1,
         3,
         "Best DX: OK1OLD in JO70AA, 2500 km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(history::period_words(c.period));
        const MapScene scene = read(c.period).scene(dx::HeardStations{}, 600, 0, kOwnLocator);
        EXPECT_EQ(marks_of(scene), c.marks);
        EXPECT_TRUE(has_text(scene, "up to 400 km: " + std::to_string(c.near)));
        EXPECT_TRUE(has_text(scene, "beyond 400 km: " + std::to_string(c.dx)));
        EXPECT_TRUE(has_text(scene, c.best_line));
        EXPECT_TRUE(has_text(scene, "Stations heard directly from JO62QM"));
    }
    // The mark stands where its farthest reception was heard from.
    const MapScene week = read(HistoryPeriod::kWeek).scene(dx::HeardStations{}, 600);
    const auto f5dx = std::find_if(week.marks.begin(), week.marks.end(), [](const StationMark& m) {
        return m.station.callsign == "F5DX";
    });
    ASSERT_NE(f5dx, week.marks.end());
    EXPECT_EQ(f5dx->station.locator, "IN97AA");
    EXPECT_EQ(f5dx->station.bearing, 266);
    EXPECT_EQ(f5dx->station.last_heard, ago(3 * kDay));
}

// What this run heard joins the period's map before the history holds it: a farther reception
// moves its callsign's mark, a nearer one does not, a new callsign adds one, and a station last
// heard before the period stays off.
TEST_F(HistoryMapTest, StationsHeardThisRunJoinTheirCallsignsMarks) {
    dx::HeardStations live;
    const auto hear = [&](const char* callsign, const char* locator, int km, LocalDateTime time) {
        live.record(dx::Reception{callsign, locator, static_cast<std::int16_t>(km), time},
                    kOwnLocator, false);
    };
    hear("OLD1", "JO61AA", 50, ago(2 * kDay));
    hear("DL1AAA", "JO40AA", 300, ago(std::chrono::minutes(10)));
    hear("F5DX", "JN59AA", 100, ago(std::chrono::minutes(5)));
    hear("SP2NEW", "JO94AA", 700, ago(std::chrono::minutes(1)));

    const HistoryMap day = read(HistoryPeriod::kDay);
    const MapScene scene = day.scene(live, 600, 0, kOwnLocator);
    const std::map<std::string, std::pair<int, std::uint64_t>> expected{
        {"DL1AAA", {300, 3}}, {"F5DX", {500, 1}}, {"SP2NEW", {700, 1}}};
    EXPECT_EQ(marks_of(scene), expected);
    EXPECT_EQ(best_of(scene), "SP2NEW");
    EXPECT_TRUE(has_text(scene, "up to 400 km: 1"));
    EXPECT_TRUE(has_text(scene, "beyond 400 km: 2"));
    EXPECT_TRUE(has_text(scene, "Best DX: SP2NEW in JO94AA, 700 km"));
    // The week reaches back to OLD1, which the history does not hold yet.
    EXPECT_EQ(marks_of(read(HistoryPeriod::kWeek).scene(live, 600)).count("OLD1"), 1u);
}

// The outline's far point of a sector names who made it; where that is a station's own mark,
// the mark says so.
TEST_F(HistoryMapTest, HoveringASectorsFarPointNamesItsStation) {
    const MapScene scene = read(HistoryPeriod::kWeek).scene(dx::HeardStations{}, 600);
    ASSERT_EQ(scene.far_points.size(), 4u);  // DL1AAA in sectors 4 and 5, F5DX in 9 and 26
    const auto point_of = [&](int sector) {
        const auto found =
            std::find_if(scene.far_points.begin(), scene.far_points.end(),
                         [sector](const SectorFarPoint& p) { return p.sector == sector; });
        EXPECT_NE(found, scene.far_points.end()) << sector;
        return *found;
    };
    // F5DX's 500 km in sector 9 is not its farthest of the week: the point tells it alone.
    const SectorFarPoint east = point_of(9);
    const MapProjection projection(300, 300, scene.outer_radius / scene.rings_km.back());
    EXPECT_NEAR(east.x, projection.x(500, 95), 1e-9);
    EXPECT_NEAR(east.y, projection.y(500, 95), 1e-9);
    EXPECT_EQ(hover_descriptions(scene, east.x + 1, east.y - 1, 3),
              std::vector<std::string>{"F5DX\nFarthest in the sector 90-100 degrees\n"
                                       "Locator JN08AA\n500 km, bearing 95 degrees\n"
                                       "Heard 15/Dec/2026 07:00:00"});
    // Its 870 km in sector 26 is: the mark tells it, with the sector.
    const SectorFarPoint west = point_of(26);
    EXPECT_EQ(hover_descriptions(scene, west.x, west.y, 3),
              std::vector<std::string>{"F5DX (best DX)\nLocator IN97AA\n870 km, bearing 266 "
                                       "degrees\nHeard 12/Dec/2026 12:00:00, 2 times\n"
                                       "Farthest in the sector 260-270 degrees"});
    EXPECT_TRUE(hover_descriptions(scene, east.x + 20, east.y + 20, 3).empty());
}

}  // namespace
}  // namespace quorvane::draw
