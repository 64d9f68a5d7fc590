/*
 * Builds map scenes from small sets of stations and checks them as plain data, without a window or
 * an image. Receptions go into HeardStations, where the last argument of a record call names the
 * best DX; build_map_scene turns them into marks for hovering and primitives for drawing. Expected
 * positions come from a separate MapProjection, which must be given the same size and outer ring
 * as the scene. The layout tests then compare the boxes of texts, rings and marks over tables of
 * station sets and map sizes, since overlaps depend on both.
 */
#include "draw/map_scene.h"
#include "draw/scene_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvane::draw {
namespace {

using namespace quorvane::dx;

// The time is the same for every reception, and the description test expects it word for word. The
// distance is narrowed to 16 bits, so it has to stay at or below 32767; the largest used here is
// 20009.
Reception heard(const std::string& callsign, const std::string& locator, int km) {
    return Reception{callsign, locator, static_cast<std::int16_t>(km), {2026, 12, 15, 10, 0, 0}};
}

std::vector<std::string> texts(const MapScene& scene) {
    std::vector<std::string> found;
    for (const Text& text : shapes<Text>(scene))
        found.push_back(text.text);
    return found;
}

bool has_text(const MapScene& scene, const std::string& wanted) {
    const std::vector<std::string> all = texts(scene);
    return std::find(all.begin(), all.end(), wanted) != all.end();
}

TEST(MapScene, RangeRingsDoubleUntilTheFarthestStationFits) {
    struct Case {
        int farthest_km;
        std::vector<int> rings;
    };
    // The rings never stop before 400 km. A station exactly on a ring needs no further one, while
    // one kilometre more does: 400 ends at 400, 401 at 800. For 20009 the ring at 12800 is too
    // small, so 25600 is added.
    const Case cases[] = {
        {0, {100, 200, 400}},
        {400, {100, 200, 400}},
        {401, {100, 200, 400, 800}},
        {1600, {100, 200, 400, 800, 1600}},
        {1601, {100, 200, 400, 800, 1600, 3200}},
        {20009, {100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(range_rings_km(c.farthest_km), c.rings) << c.farthest_km;
}

// North up, east right: 800 px with the outer ring at 400 km puts it 340 px from the centre.
TEST(MapScene, ProjectionPutsDistanceAndBearingOnTheSquare) {
    // 340 px for 400 km makes 0.85 px per km. The vertical coordinate grows downwards, so north is
    // the smaller one.
    const MapProjection projection = map_projection(800, 400);
    struct Case {
        double km, bearing, x, y;
    };
    // Worked for the last row: 100 km is 85 px, and at 315 degrees both offsets are 85 * 0.7071 =
    // 60.104, to the left and upwards, which gives 400 - 60.104 = 339.896 twice.
    const Case cases[] = {
        {0, 0, 400, 400},
        {400, 0, 400, 60},
        {400, 90, 740, 400},
        {200, 180, 400, 570},
        {200, 270, 230, 400},
        {400, 45, 640.416, 159.584},
        {100, 315, 339.896, 339.896},
    };
    for (const Case& c : cases) {
        // The diagonal figures in the table are rounded to three decimals, hence the wider
        // tolerance than elsewhere.
        EXPECT_NEAR(projection.x(c.km, c.bearing), c.x, 0.001) << c.km << " km " << c.bearing;
        EXPECT_NEAR(projection.y(c.km, c.bearing), c.y, 0.001) << c.km << " km " << c.bearing;
    }
}

// Two stations lie within 400 km and two beyond. The best DX is DL1ABC at 520 km because its
// record call says so, while YL2AB at 650 km is the farthest; keeping the two apart lets a test
// tell which of them the map used.
struct MapSceneFixture : ::testing::Test {
    dx::HeardStations stations;
    void SetUp() override {
        stations.record(heard("SR9NSK", "KO00AA", 120), "JO90MM", false);
        stations.record(heard("DL1ABC", "JO60AA", 520), "JO90MM", true);
        stations.record(heard("OK2XYZ", "JN99AA", 300), "JO90MM", false);
        stations.record(heard("YL2AB", "KO26AA", 650), "JO90MM", false);
    }
    // Returns a reference into the scene, so the scene must be a named object that outlives it,
    // not a temporary. An unknown callsign fails the test but still returns the first mark, which
    // needs a scene with at least one.
    const StationMark& mark_of(const MapScene& scene, const std::string& callsign) {
        for (const StationMark& mark : scene.marks) {
            if (mark.station.callsign == callsign)
                return mark;
        }
        ADD_FAILURE() << "no mark for " << callsign;
        return scene.marks.front();
    }
};

TEST_F(MapSceneFixture, OneMarkPerStationWhereItsDistanceAndBearingPutIt) {
    const MapScene scene = build_map_scene(stations, 600);
    ASSERT_EQ(scene.marks.size(), 4u);
    // The farthest station, at 650 km, makes 800 the outer ring. Changing the fixture's distances
    // can change that ring and with it this projection.
    const MapProjection projection = map_projection(600, 800);
    for (const StationMark& mark : scene.marks) {
        EXPECT_NEAR(mark.x, projection.x(mark.station.km, mark.station.bearing), 1e-9);
        EXPECT_NEAR(mark.y, projection.y(mark.station.km, mark.station.bearing), 1e-9);
    }
    // A dot of its class's colour at every mark.
    const std::vector<Dot> dots = shapes<Dot>(scene);
    for (const StationMark& mark : scene.marks) {
        const Colour colour = mark.dx ? map_colours::kDxStation : map_colours::kNearStation;
        // The coordinates are compared exactly, so a dot has to be drawn from the very values its
        // mark holds. The dots are searched, not counted, because the legend draws dots too.
        const bool drawn = std::any_of(dots.begin(), dots.end(), [&](const Dot& dot) {
            return dot.cx == mark.x && dot.cy == mark.y && dot.fill == colour;
        });
        EXPECT_TRUE(drawn) << mark.station.callsign;
    }
    EXPECT_FALSE(mark_of(scene, "OK2XYZ").dx);
    EXPECT_TRUE(mark_of(scene, "YL2AB").dx);
}

TEST_F(MapSceneFixture, RingsHoldTheFarthestAndTheDxRingStandsOut) {
    const MapScene scene = build_map_scene(stations, 600);
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400, 800}));
    const std::vector<Circle> rings = shapes<Circle>(scene);
    ASSERT_EQ(rings.size(), 4u);
    const StationMark& farthest = mark_of(scene, "YL2AB");
    EXPECT_LT(std::hypot(farthest.x - 300, farthest.y - 300), rings.back().radius);
    for (const Circle& ring : rings) {
        // The DX ring is recognised by its radius: 400 km is half of the outer 800. This holds for
        // this map alone; with an outer ring of 1600 km it would be a quarter.
        const bool dx_ring = std::abs(ring.radius - rings.back().radius / 2) < 1e-9;
        EXPECT_EQ(ring.colour == map_colours::kDxRing, dx_ring) << ring.radius;
        EXPECT_EQ(ring.width > 1, dx_ring) << ring.radius;
    }
    EXPECT_TRUE(has_text(scene, "400 km DX"));
    EXPECT_TRUE(has_text(scene, "800 km"));
    for (const char* point : {"N", "NE", "E", "SE", "S", "SW", "W", "NW"})
        EXPECT_TRUE(has_text(scene, point)) << point;
}

TEST_F(MapSceneFixture, BestDxIsLabelledWithCallsignAndDistance) {
    const MapScene scene = build_map_scene(stations, 600);
    const StationMark& best = mark_of(scene, "DL1ABC");
    EXPECT_TRUE(best.best);
    // YL2AB is farther away, so the larger dot can only come from being the best DX.
    EXPECT_GT(best.radius, mark_of(scene, "YL2AB").radius);
    const std::vector<Text> labels = shapes<Text>(scene);
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [](const Text& text) { return text.text == "DL1ABC 520 km"; });
    ASSERT_NE(label, labels.end());
    EXPECT_NEAR(label->y, best.y, 1e-9);
    // The label may stand on either side of the dot, so the distance is taken without its sign. It
    // is measured from the label's anchor, which is the end of the text that touches the dot's
    // side.
    EXPECT_LT(std::abs(label->x - best.x), best.radius + 10);
    EXPECT_TRUE(has_text(scene, "Best DX: DL1ABC in JO60AA, 520 km"));
    EXPECT_EQ(std::count_if(scene.marks.begin(), scene.marks.end(),
                            [](const StationMark& mark) { return mark.best; }),
              1);
}

TEST(MapScene, EmptyMapStillShowsTheRingsUpToTheDxRing) {
    const dx::HeardStations none;
    const MapScene scene = build_map_scene(none, 400);
    EXPECT_TRUE(scene.marks.empty());
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400}));
    EXPECT_TRUE(has_text(scene, "Stations heard directly"));
}

// Rings closer to the centre than a few pixels are left out on a map that reaches far.
TEST(MapScene, InvisibleInnerRingsAreLeftOut) {
    dx::HeardStations stations;
    stations.record(heard("VK0ANT", "AD99ML", 20009), "JO90MM", false);
    // Even if the outer ring filled the whole 200 px from centre to edge, the 100 km ring would
    // have a radius of 200 * 100 / 25600 = 0.78 px.
    const MapScene scene = build_map_scene(stations, 400);
    EXPECT_EQ(scene.rings_km.back(), 25600);
    EXPECT_NE(scene.rings_km.front(), 100);
}

// A map limited to 400 km keeps the far stations on its edge, in their direction.
TEST_F(MapSceneFixture, LimitedRangePutsFartherStationsOnTheEdge) {
    // The limit replaces the reach the stations would ask for: 650 km would otherwise bring in the
    // 800 km ring.
    const MapScene scene = build_map_scene(stations, 600, 400);
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400}));
    const MapProjection projection = map_projection(600, 400);
    for (const StationMark& mark : scene.marks) {
        const bool beyond = mark.station.km > 400;
        EXPECT_EQ(mark.beyond, beyond) << mark.station.callsign;
        // The distance alone is cut to the edge; the bearing and the station's stored kilometres
        // stay as they were. Here that concerns the stations at 520 and 650 km, the two the legend
        // counts below.
        const int shown_km = beyond ? 400 : mark.station.km;
        EXPECT_NEAR(mark.x, projection.x(shown_km, mark.station.bearing), 1e-9);
        EXPECT_NEAR(mark.y, projection.y(shown_km, mark.station.bearing), 1e-9);
    }
    // Hollow dots outlined in the DX colour; the label still tells the real distance.
    const StationMark& far = mark_of(scene, "YL2AB");
    const std::vector<Dot> dots = shapes<Dot>(scene);
    EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const Dot& dot) {
        return dot.cx == far.x && dot.cy == far.y && dot.fill == map_colours::kBackground &&
               dot.outline == map_colours::kDxStation;
    }));
    EXPECT_TRUE(has_text(scene, "DL1ABC 520 km"));
    EXPECT_TRUE(has_text(scene, "on the edge, farther than 400 km: 2"));

    // A range beyond the farthest station changes nothing.
    EXPECT_EQ(build_map_scene(stations, 600, 5000).rings_km,
              build_map_scene(stations, 600).rings_km);
    // Without a limit the outer ring holds every station, so the legend's line about the edge must
    // be absent altogether.
    const std::vector<std::string> full = texts(build_map_scene(stations, 600));
    EXPECT_FALSE(std::any_of(full.begin(), full.end(), [](const std::string& text) {
        return text.starts_with("on the edge");
    }));
}

TEST_F(MapSceneFixture, HitTestFindsTheMarksUnderThePointerNearestFirst) {
    // The same locator gives the same bearing, so the two marks differ by one kilometre along one
    // line. With 800 km on at most 300 px that is less than 0.4 px, well within the pointer's
    // tolerance.
    stations.record(heard("SR9ABC", "KO00AA", 121), "JO90MM", false);  // almost on SR9NSK
    const MapScene scene = build_map_scene(stations, 600);
    const StationMark& near = mark_of(scene, "SR9NSK");
    // From here on dx names this mark and hides the namespace of that name.
    const StationMark& dx = mark_of(scene, "YL2AB");

    // The pointer is about 2.2 px from the mark's centre.
    const std::vector<std::size_t> on_dx = marks_near(scene, dx.x + 2, dx.y - 1, 3);
    ASSERT_EQ(on_dx.size(), 1u);
    EXPECT_EQ(scene.marks[on_dx[0]].station.callsign, "YL2AB");

    // With the pointer exactly on SR9NSK its distance is 0, so it has to come before SR9ABC,
    // although both are found.
    const std::vector<std::size_t> pair = marks_near(scene, near.x, near.y, 3);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(scene.marks[pair[0]].station.callsign, "SR9NSK");
    EXPECT_EQ(scene.marks[pair[1]].station.callsign, "SR9ABC");

    EXPECT_TRUE(marks_near(scene, 5, 595, 3).empty());
    // The pointer is 4 px outside the dot's edge, one more than the tolerance of 3, so the mark
    // must not be found.
    EXPECT_TRUE(marks_near(scene, dx.x + dx.radius + 4, dx.y, 3).empty());
}

std::vector<Text> ring_labels(const MapScene& scene) {
    std::vector<Text> labels;
    for (const Text& text : shapes<Text>(scene)) {
        if (is_ring_label(text))
            labels.push_back(text);
    }
    return labels;
}

// The own station's cross: the two lines through the centre drawn in the text colour.
Box centre_marker(const MapScene& scene) {
    const double c = scene.size / 2.0;
    // The box starts as a single point at the centre and grows around each line that counts. A
    // scene without such lines leaves it a point.
    Box box{c, c, c, c};
    for (const Line& line : shapes<Line>(scene)) {
        if (line.colour != map_colours::kText)
            continue;
        // Half the line's width is added on every side, because a line is drawn to both sides of
        // its coordinates.
        box.left = std::min({box.left, line.x1 - line.width / 2, line.x2 - line.width / 2});
        box.right = std::max({box.right, line.x1 + line.width / 2, line.x2 + line.width / 2});
        box.top = std::min({box.top, line.y1 - line.width / 2, line.y2 - line.width / 2});
        box.bottom = std::max({box.bottom, line.y1 + line.width / 2, line.y2 + line.width / 2});
    }
    return box;
}

// One parameter of the layout test. A range of 0 sets no limit, and the name becomes part of the
// test's name.
struct LayoutCase {
    const char* name;
    std::vector<Reception> heard;  // the last one holds the best DX
    int size_px;
    int range_km = 0;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, instead
// of the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

dx::HeardStations heard_in(const LayoutCase& c) {
    dx::HeardStations stations;
    // The order matters: the last reception is the one recorded as the best DX. An empty list
    // skips the loop and leaves no best.
    for (std::size_t i = 0; i < c.heard.size(); ++i)
        stations.record(c.heard[i], "JO62QM", i + 1 == c.heard.size());
    return stations;
}

// Twelve stations all around, from 30 to 360 km: the inner rings have crowds of marks.
std::vector<Reception> ring_of_stations() {
    std::vector<Reception> receptions;
    // The locators settle the directions only. The distances are given separately and rise by 30
    // km for each, so they need not match the real ones.
    const char* locators[] = {"JO62RN", "JO63AA", "JO73AA", "JO72GM", "JO71AA", "JO61QA",
                              "JO50AA", "JO52AM", "JO64QM", "JO74QM", "JO81AA", "JO60QA"};
    int km = 30;
    for (const char* locator : locators) {
        receptions.push_back(heard(std::string("ST") + locator, locator, km));
        km += 30;
    }
    return receptions;
}

class MapLabelLayout : public testing::TestWithParam<LayoutCase> {};

// A ring label crosses no ring line, covers no other text nor the own station's cross, and
// stays on the map.
TEST_P(MapLabelLayout, RingLabelsCollideWithNothing) {
    // The labels are checked as they were placed, so a label left out for lack of room is no
    // fault, but a map without any is.
    const LayoutCase& c = GetParam();
    const dx::HeardStations stations = heard_in(c);
    const MapScene scene = build_map_scene(stations, c.size_px, c.range_km, "JO62QM");
    const double centre = scene.size / 2.0;
    const std::vector<Text> labels = ring_labels(scene);
    ASSERT_FALSE(labels.empty());
    const Box cross = centre_marker(scene);
    for (const Text& label : labels) {
        const Box box = text_box(label);
        SCOPED_TRACE(label.text);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, scene.size);
        EXPECT_LE(box.bottom, scene.size);
        for (const Circle& ring : shapes<Circle>(scene)) {
            // Half the ring's line and one more pixel, so that a label does not touch the line
            // either.
            const double reach = ring.width / 2 + 1;
            // A box meets the line when its nearest point lies inside the line's outer edge and
            // its farthest point outside the inner one. For a ring of radius 100 and width 1 the
            // reach is 1.5: a box from 95 to 110 crosses it, while one from 102 to 115 lies clear
            // outside.
            const bool crosses = box.nearest_from(centre, centre) < ring.radius + reach &&
                                 box.farthest_from(centre, centre) > ring.radius - reach;
            EXPECT_FALSE(crosses) << "the ring of radius " << ring.radius;
        }
        EXPECT_FALSE(box.intersects(cross));
        for (const Text& other : shapes<Text>(scene)) {
            // The labels are copies, so a label recognises itself among the scene's texts by its
            // words and position, not by its address. Without this it would always collide with
            // itself.
            if (other.text != label.text || other.x != label.x || other.y != label.y) {
                EXPECT_FALSE(box.intersects(text_box(other))) << "over " << other.text;
            }
        }
    }
}

// The last argument turns each case's name into the suffix of its test, so the names have to be
// unique and made of letters, digits and underscores. The cases range from no station at all to
// one near the far side of the earth, which brings the inner rings very close together.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapLabelLayout,
    testing::Values(LayoutCase{"within_800_km",
                               {heard("SR9NSK", "KO00AA", 120), heard("OK2XYZ", "JN99AA", 300),
                                heard("YL2AB", "KO26AA", 650), heard("DL1ABC", "JO60AA", 520)},
                               600},
                    LayoutCase{"small_window",
                               {heard("SR9NSK", "KO00AA", 120), heard("DL1ABC", "JO60AA", 520)},
                               320},
                    // Rings to 1600 km: the 100 km ring is small and close to the cross.
                    LayoutCase{"near_and_far",
                               {heard("DL1NEAR", "JO62QN", 5), heard("F1FAR", "JN18EU", 874)},
                               640},
                    LayoutCase{"crowded_inner_rings", ring_of_stations(), 600},
                    LayoutCase{"limited_range",
                               {heard("SR9NSK", "KO00AA", 120), heard("VK0ANT", "AD99ML", 15000)},
                               600,
                               400},
                    LayoutCase{"antipode", {heard("VK0ANT", "AD99ML", 20009)}, 400},
                    LayoutCase{"nothing_heard", {}, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// A station at a distance and bearing of its own, as the history keeps them.
HeardStation measured(const std::string& callsign, int km, int bearing) {
    // The locator is the same for all and agrees with neither figure: the distance and bearing are
    // stored as given, so a case can put a mark exactly where it wants it.
    return HeardStation{callsign, "JO62QM", km, bearing, {2026, 12, 15, 10, 0, 0}, 1};
}

// What a map holds: its stations (the last one the best DX), its reach and its coverage.
struct Contents {
    const char* name;
    std::vector<HeardStation> heard;
    // 0 sets no limit, as in build_map_scene.
    int range_km = 0;
    bool coverage = false;
    // These words end up in the legend's line about the coverage, so their length changes the room
    // that line needs.
    const char* period = "last 30 days";
};

// Like heard_in, but record_measured takes each station's own distance and bearing, where record
// works the bearing out from two locators.
dx::HeardStations stations_of(const Contents& contents) {
    dx::HeardStations stations;
    for (std::size_t i = 0; i < contents.heard.size(); ++i)
        stations.record_measured(contents.heard[i], i + 1 == contents.heard.size());
    return stations;
}

// The coverage of the stations themselves: each sector's farthest.
history::Coverage coverage_of(const Contents& contents) {
    history::Coverage sectors{};
    for (const HeardStation& station : contents.heard) {
        // Integer division gives the sector, 93 / 10 = 9, and the remainder brings a bearing of
        // 360 back to sector 0.
        auto& sector = sectors[static_cast<std::size_t>(station.bearing / 10) % sectors.size()];
        // A nearer or equally far station does not replace the one already there. In the crowd
        // around 600 km the sector goes from 575 to 625 to 660, and the best DX at 600, coming
        // last, leaves it at 660.
        if (!sector || sector->km < station.km)
            sector = history::Reception{station.last_heard, station.callsign, station.locator,
                                        station.km,         station.bearing,  false};
    }
    return sectors;
}

// The best DX with stations close on both sides of it, along the same row.
std::vector<HeardStation> crowd_around_best(int best_km, int bearing) {
    // All but NEAR1 share one bearing, so at 90 or 270 degrees their marks stand on one row and
    // leave the label little room beside its dot. At 270 the row is mirrored: the nearer station
    // is then on the right. The best DX has to stay last, since stations_of goes by the order.
    return {measured("WEST1", best_km - 25, bearing), measured("EAST1", best_km + 25, bearing),
            measured("EAST2", best_km + 60, bearing), measured("NEAR1", 50, 10),
            measured("WW2MWM-15", best_km, bearing)};
}

// Each entry strains another part of the layout. A best DX at 790 km sits just inside the 800 km
// ring: near the top at 350 degrees, near the bottom at 185 and towards the lower left corner at
// 225. The entry for every legend line combines a limit of 400 km, three stations beyond it and a
// coverage.
const Contents kContents[] = {
    {"best_dx_in_a_crowd_east", crowd_around_best(600, 90)},
    {"best_dx_in_a_crowd_west", crowd_around_best(600, 270)},
    {"best_dx_under_the_title", {measured("NEAR1", 120, 200), measured("WW2MWM-15", 790, 350)}},
    {"best_dx_over_the_legend", {measured("NEAR1", 120, 20), measured("WW2MWM-15", 790, 185)}},
    {"best_dx_in_the_corner", {measured("NEAR1", 120, 20), measured("WW2MWM-15", 790, 225)}},
    {"every_legend_line",
     {measured("NEAR1", 120, 20), measured("FAR1", 15000, 40), measured("FAR2", 9000, 135),
      measured("WW2MWM-15", 12345, 230)},
     400,
     true},
    {"coverage_of_nothing", {}, 0, true, "all receptions"},
    {"nothing_heard", {}},
};

// The map's sizes: from below the smallest the window draws (its minimum size less its bar, at
// least 240: the window's test holds it to that) up to a large screen.
const int kMapSizes[] = {240, 250, 260, 284, 300, 320, 360, 400, 480, 640, 800, 1200};

// At every size, no text covers another, a station or a legend dot, and each stays on the
// square; the title and the legend keep off the outer ring.
TEST(MapScene, TextsKeepApartAndOffTheMarksAtEverySize) {
    for (const Contents& contents : kContents) {
        const dx::HeardStations stations = stations_of(contents);
        // Built for every entry but handed over only where the entry asks for a coverage; a null
        // pointer gives a map without an outline.
        const CoverageOutline outline{coverage_of(contents), contents.period, ""};
        for (const int size : kMapSizes) {
            SCOPED_TRACE(std::string(contents.name) + " at " + std::to_string(size));
            const MapScene scene = build_map_scene(stations, size, contents.range_km, "JO62QM",
                                                   contents.coverage ? &outline : nullptr);
            // Comparing with an empty list, instead of asking whether it is empty, makes a failure
            // print the faults themselves.
            EXPECT_EQ(layout_faults(scene), std::vector<std::string>{});
            // Wherever there is room for it, the best DX keeps its label.
            if (const HeardStation* best = stations.best(); best && size >= 320) {
                // Below 320 px the label may be left out, so its absence is not tested there.
                EXPECT_TRUE(
                    has_text(scene, best->callsign + " " + std::to_string(best->km) + " km"));
            }
        }
    }
}

// The rings of a map that reaches 1600 km are labelled, the DX ring among them.
TEST(MapScene, RingsOfAWindowSizedMapAreLabelled) {
    dx::HeardStations stations;
    stations.record(heard("DL1NEAR", "JO62QN", 5), "JO62QM", false);
    stations.record(heard("F1FAR", "JN18EU", 874), "JO62QM", true);
    const MapScene scene = build_map_scene(stations, 640);
    std::vector<std::string> labelled;
    for (const Text& label : ring_labels(scene))
        labelled.push_back(label.text);
    // The order in which the labels were placed does not matter. They are sorted as text, not as
    // numbers, which is why 1600 comes before 200 in the expected list. The 100 km ring carries no
    // label at this size.
    std::sort(labelled.begin(), labelled.end());
    EXPECT_EQ(labelled, (std::vector<std::string>{"1600 km", "200 km", "400 km DX", "800 km"}));
}

// From the bottom: the own station's cross, the ring labels, then the stations: a station heard
// at the own locator is drawn over the cross, and a label never hides a station.
TEST(MapScene, StationsAreDrawnOverTheCrossAndTheRingLabels) {
    dx::HeardStations stations;
    // A distance of 0 puts this mark at the centre, right on the cross.
    stations.record(heard("DL1HOME", "JO62QM", 0), "JO62QM", false);
    stations.record(heard("SP1EAST", "JO72QM", 136), "JO62QM", false);
    stations.record(heard("F1FAR", "JN18EU", 874), "JO62QM", true);
    const MapScene scene = build_map_scene(stations, 640);
    // The search keeps the topmost of the things that belong underneath and the lowest station
    // dot; if the first lies below the second, every such pair is in order. Starting first_station
    // past the end lets the assertion after the loop notice when no station was found.
    std::size_t last_under = 0, first_station = scene.primitives.size();
    for (std::size_t i = 0; i < scene.primitives.size(); ++i) {
        const Primitive& primitive = scene.primitives[i];
        if (const auto* line = std::get_if<Line>(&primitive);
            line != nullptr && line->colour == map_colours::kText)
            last_under = std::max(last_under, i);
        if (const auto* text = std::get_if<Text>(&primitive); text && is_ring_label(*text))
            last_under = std::max(last_under, i);
        if (const auto* dot = std::get_if<Dot>(&primitive)) {
            // A dot counts as a station when a mark has exactly its coordinates, which leaves out
            // the dots of the legend.
            const bool station = std::any_of(
                scene.marks.begin(), scene.marks.end(),
                [&](const StationMark& mark) { return dot->cx == mark.x && dot->cy == mark.y; });
            if (station)
                first_station = std::min(first_station, i);
        }
    }
    ASSERT_LT(first_station, scene.primitives.size());
    EXPECT_LT(last_under, first_station);
}

TEST(MapScene, TitleNamesTheOwnLocatorBeforeAnythingIsHeard) {
    const dx::HeardStations none;
    struct Case {
        const char* own_locator;
        const char* title;
    };
    // Only a complete locator of six characters in capitals is named here; the shorter and the
    // lower-case one are treated like none at all.
    const Case cases[] = {{"JO62QM", "Stations heard directly from JO62QM"},
                          {"", "Stations heard directly"},
                          {"JO62Q", "Stations heard directly"},  // being typed: not yet one
                          {"jo62qm", "Stations heard directly"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(has_text(build_map_scene(none, 400, 0, c.own_locator), c.title))
            << c.own_locator;
    }
    // Once a station is heard, the locator it was measured from names the centre.
    dx::HeardStations stations;
    // The station was measured from JO90MM, which must win over the JO62QM passed to the map
    // below: the distances shown are true for that centre alone.
    stations.record(heard("SR9NSK", "KO00AA", 120), "JO90MM", false);
    EXPECT_TRUE(has_text(build_map_scene(stations, 400, 0, "JO62QM"),
                         "Stations heard directly from JO90MM"));
}

TEST(MapScene, TextBoxFollowsTheAnchorAndCountsCharactersNotBytes) {
    Text text{100, 50, "DL1ABC 520 km", map_colours::kText, 10, false, TextAnchor::kStart};
    const Box start = text_box(text);
    // Kept as the measure for the other anchors and for bold, which use the same text and size.
    const double width = start.right - start.left;
    EXPECT_EQ(start.left, 100);
    // The vertical position is the middle of the text, not its baseline.
    EXPECT_NEAR((start.top + start.bottom) / 2, 50, 1e-9);
    EXPECT_GT(start.bottom - start.top, 10);
    text.anchor = TextAnchor::kMiddle;
    EXPECT_NEAR(text_box(text).left, 100 - width / 2, 1e-9);
    text.anchor = TextAnchor::kEnd;
    EXPECT_NEAR(text_box(text).right, 100, 1e-9);
    text.bold = true;
    EXPECT_GT(text_box(text).right - text_box(text).left, width);
    // "ü" is two bytes of UTF-8 but one character, no wider than a capital.
    const Text umlaut{0, 0, "M\xc3\xbcnchen", map_colours::kText, 10, false, TextAnchor::kStart};
    // Both words have seven characters, but the one with the umlaut has eight bytes, so counting
    // bytes would make it the wider one.
    const Text ascii{0, 0, "MWnchen", map_colours::kText, 10, false, TextAnchor::kStart};
    EXPECT_LE(text_box(umlaut).right, text_box(ascii).right);
    // Bytes that are not UTF-8 as a whole are Latin-1, one character each: "\xc3\xa9 \xe9" shows
    // as four characters and takes more room than "\xc3\xa9 \xc3\xa9", which shows as three.
    const Text latin1{0, 0, "\xc3\xa9 \xe9", map_colours::kText, 10, false, TextAnchor::kStart};
    // This text has five bytes against the four of the other, so counting bytes would turn the
    // comparison round.
    const Text utf8{0, 0, "\xc3\xa9 \xc3\xa9", map_colours::kText, 10, false, TextAnchor::kStart};
    EXPECT_GT(text_box(latin1).right, text_box(utf8).right);
}

TEST_F(MapSceneFixture, DescriptionTellsWhatHoveringShows) {
    // The fixture has already recorded this callsign once. A second reception raises its count
    // instead of adding a mark, hence "2 times" below, against "once" for DL1ABC.
    stations.record(heard("SR9NSK", "KO00AA", 120), "JO90MM", false);
    const MapScene scene = build_map_scene(stations, 600);
    const StationMark& mark = mark_of(scene, "SR9NSK");
    // The bearing is taken from the mark because it is worked out from the locators; this test is
    // about the wording.
    EXPECT_EQ(mark_description(mark), "SR9NSK\nLocator KO00AA\n120 km, bearing " +
                                          std::to_string(mark.station.bearing) +
                                          " degrees\nLast heard 15/Dec/2026 10:00:00, 2 times");
    EXPECT_EQ(mark_description(mark_of(scene, "DL1ABC")),
              "DL1ABC (best DX)\nLocator JO60AA\n520 km, bearing " +
                  std::to_string(mark_of(scene, "DL1ABC").station.bearing) +
                  " degrees\nLast heard 15/Dec/2026 10:00:00, once");
}

}  // namespace
}  // namespace quorvane::draw
