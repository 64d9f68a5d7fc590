/*
 * Checks how recorded stations become a drawn map, from the choice of range rings through the
 * projection to marks, labels and the hit test. The scene tests record stations, build a scene and
 * read two views of it: the marks, which pair station data with pixel positions, and the
 * primitives, which are what gets drawn. Helpers pick one kind of shape or the texts out of the
 * primitives. Expected mark positions are computed with map_projection, so its own test against
 * fixed pixel values is what anchors the others.
 */
#include "dx/map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace quorvane::dx {
namespace {

// The cast is needed because brace initialisation refuses to narrow an int to 16 bits. Distances
// must stay below 32768; the largest used here is 20009. The time is fixed, which lets the
// description test spell it out.
Reception heard(const std::string& callsign, const std::string& locator, int km) {
    return Reception{callsign, locator, static_cast<std::int16_t>(km), {2026, 12, 15, 10, 0, 0}};
}

// Asks each variant for one alternative; get_if returns null for the other kinds, which are
// skipped. The result holds copies in drawing order, and the ring test relies on that order when
// it takes the last circle as the outermost.
template <typename Shape>
std::vector<Shape> shapes(const MapScene& scene) {
    std::vector<Shape> found;
    for (const MapPrimitive& primitive : scene.primitives) {
        if (const Shape* shape = std::get_if<Shape>(&primitive))
            found.push_back(*shape);
    }
    return found;
}

std::vector<std::string> texts(const MapScene& scene) {
    std::vector<std::string> found;
    for (const MapText& text : shapes<MapText>(scene))
        found.push_back(text.text);
    return found;
}

// Compares whole strings, so "400 km" is not found where the map says "400 km DX".
bool has_text(const MapScene& scene, const std::string& wanted) {
    // Kept in a variable because both iterators must come from the same vector; two calls to
    // texts() would give two different ones.
    const std::vector<std::string> all = texts(scene);
    return std::find(all.begin(), all.end(), wanted) != all.end();
}

// The series starts at 100 km, doubles, and has three rings even for 0 km. A ring holds a station
// exactly on it: 400 needs no fourth ring, 401 adds 800. For 20009 the ring at 12800 is too small,
// so the series ends at 25600.
TEST(MapScene, RangeRingsDoubleUntilTheFarthestStationFits) {
    struct Case {
        int farthest_km;
        std::vector<int> rings;
    };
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
    // The scale is 340 / 400 = 0.85 px per km. x grows with the sine of the bearing, and y shrinks
    // with the cosine because pixel rows count downwards. So 200 km at 180 degrees is 170 px below
    // the centre, y = 570, and 100 km at 315 degrees moves 85 * 0.7071 = 60.104 px left and up, to
    // 339.896.
    const MapProjection projection = map_projection(800, 400);
    struct Case {
        double km, bearing, x, y;
    };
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
        EXPECT_NEAR(projection.x(c.km, c.bearing), c.x, 0.001) << c.km << " km " << c.bearing;
        EXPECT_NEAR(projection.y(c.km, c.bearing), c.y, 0.001) << c.km << " km " << c.bearing;
    }
}

// Two stations lie within 400 km and two beyond, so a scene has both near and DX marks. Only
// DL1ABC is recorded with a true last argument, and it is the one expected as best although YL2AB
// is farther; this keeps "best" apart from "farthest".
struct MapSceneFixture : ::testing::Test {
    HeardStations stations;
    void SetUp() override {
        stations.record(heard("SR9NSK", "KO00AA", 120), "JO90MM", false);
        stations.record(heard("DL1ABC", "JO60AA", 520), "JO90MM", true);
        stations.record(heard("OK2XYZ", "JN99AA", 300), "JO90MM", false);
        stations.record(heard("YL2AB", "KO26AA", 650), "JO90MM", false);
    }
    // Returns a reference into the scene, so the scene must be a named object that outlives it.
    // ADD_FAILURE records the failure without leaving the function, so a mark still has to be
    // returned; the scene needs at least one.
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
    // The farthest station is at 650 km, so the outer ring that sets the scale is 800 km.
    const MapProjection projection = map_projection(600, 800);
    for (const StationMark& mark : scene.marks) {
        EXPECT_NEAR(mark.x, projection.x(mark.station.km, mark.station.bearing), 1e-9);
        EXPECT_NEAR(mark.y, projection.y(mark.station.km, mark.station.bearing), 1e-9);
    }
    // A dot of its class's colour at every mark.
    const std::vector<MapDot> dots = shapes<MapDot>(scene);
    for (const StationMark& mark : scene.marks) {
        const Colour colour = mark.dx ? map_colours::kDxStation : map_colours::kNearStation;
        // Compared exactly, without a tolerance: the dot must be drawn at the very coordinates
        // stored in the mark, which the hit test also uses.
        const bool drawn = std::any_of(dots.begin(), dots.end(), [&](const MapDot& dot) {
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
    const std::vector<MapCircle> rings = shapes<MapCircle>(scene);
    ASSERT_EQ(rings.size(), 4u);
    const StationMark& farthest = mark_of(scene, "YL2AB");
    EXPECT_LT(std::hypot(farthest.x - 300, farthest.y - 300), rings.back().radius);
    for (const MapCircle& ring : rings) {
        // The DX ring is at 400 km, half of the 800 km outer ring, so it is recognised by half the
        // outer radius. This holds only while the fixture's farthest station needs the 800 km
        // ring.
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
    // The best mark is larger than that of a station farther away, so its size comes from being
    // best and not from distance.
    EXPECT_GT(best.radius, mark_of(scene, "YL2AB").radius);
    const std::vector<MapText> labels = shapes<MapText>(scene);
    const auto label = std::find_if(labels.begin(), labels.end(), [](const MapText& text) {
        return text.text == "DL1ABC 520 km";
    });
    ASSERT_NE(label, labels.end());
    EXPECT_NEAR(label->y, best.y, 1e-9);
    // The label sits at the height of its mark and begins or ends close beside the dot, whatever
    // radius the dot has.
    EXPECT_LT(std::abs(label->x - best.x), best.radius + 10);
    EXPECT_TRUE(has_text(scene, "Best DX: DL1ABC in JO60AA, 520 km"));
    EXPECT_EQ(std::count_if(scene.marks.begin(), scene.marks.end(),
                            [](const StationMark& mark) { return mark.best; }),
              1);
}

TEST(MapScene, EmptyMapStillShowsTheRingsUpToTheDxRing) {
    const HeardStations none;
    const MapScene scene = build_map_scene(none, 400);
    EXPECT_TRUE(scene.marks.empty());
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400}));
    EXPECT_TRUE(has_text(scene, "Stations heard directly"));
}

// Rings closer to the centre than a few pixels are left out on a map that reaches far.
TEST(MapScene, InvisibleInnerRingsAreLeftOut) {
    HeardStations stations;
    stations.record(heard("VK0ANT", "AD99ML", 20009), "JO90MM", false);
    const MapScene scene = build_map_scene(stations, 400);
    EXPECT_EQ(scene.rings_km.back(), 25600);
    // With 25600 km at the edge, the 100 km ring would have 1/256 of the outer radius, less than
    // one pixel on a 400 px map. range_rings_km still lists it for 20009, so the scene is what
    // drops it.
    EXPECT_NE(scene.rings_km.front(), 100);
}

// A map limited to 400 km keeps the far stations on its edge, in their direction.
TEST_F(MapSceneFixture, LimitedRangePutsFartherStationsOnTheEdge) {
    const MapScene scene = build_map_scene(stations, 600, 400);
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400}));
    const MapProjection projection = map_projection(600, 400);
    for (const StationMark& mark : scene.marks) {
        const bool beyond = mark.station.km > 400;
        EXPECT_EQ(mark.beyond, beyond) << mark.station.callsign;
        // Distance is clamped to the limit while the bearing is kept: YL2AB at 650 km is drawn as
        // if at 400 km. The station data in the mark keeps 650.
        const int shown_km = beyond ? 400 : mark.station.km;
        EXPECT_NEAR(mark.x, projection.x(shown_km, mark.station.bearing), 1e-9);
        EXPECT_NEAR(mark.y, projection.y(shown_km, mark.station.bearing), 1e-9);
    }
    // Hollow dots outlined in the DX colour; the label still tells the real distance.
    const StationMark& far = mark_of(scene, "YL2AB");
    const std::vector<MapDot> dots = shapes<MapDot>(scene);
    EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const MapDot& dot) {
        return dot.cx == far.x && dot.cy == far.y && dot.fill == map_colours::kBackground &&
               dot.outline == map_colours::kDxStation;
    }));
    EXPECT_TRUE(has_text(scene, "DL1ABC 520 km"));
    // The two are DL1ABC at 520 km and YL2AB at 650 km.
    EXPECT_TRUE(has_text(scene, "on the edge, farther than 400 km: 2"));

    // A range beyond the farthest station changes nothing.
    EXPECT_EQ(build_map_scene(stations, 600, 5000).rings_km,
              build_map_scene(stations, 600).rings_km);
    // The limit can only shrink the map: 5000 km would need rings up to 6400, yet they stop at 800
    // as without a limit. The note about the edge must then be absent as well.
    const std::vector<std::string> full = texts(build_map_scene(stations, 600));
    EXPECT_FALSE(std::any_of(full.begin(), full.end(), [](const std::string& text) {
        return text.starts_with("on the edge");
    }));
}

TEST_F(MapSceneFixture, HitTestFindsTheMarksUnderThePointerNearestFirst) {
    stations.record(heard("SR9ABC", "KO00AA", 121), "JO90MM", false);  // almost on SR9NSK
    const MapScene scene = build_map_scene(stations, 600);
    const StationMark& near = mark_of(scene, "SR9NSK");
    const StationMark& dx = mark_of(scene, "YL2AB");

    // The pointer is about 2.2 px off the centre, within the 3 px of slack. The results are
    // indices into scene.marks, not marks.
    const std::vector<std::size_t> on_dx = marks_near(scene, dx.x + 2, dx.y - 1, 3);
    ASSERT_EQ(on_dx.size(), 1u);
    EXPECT_EQ(scene.marks[on_dx[0]].station.callsign, "YL2AB");

    // One kilometre is less than half a pixel at this scale, so both dots are hit. The pointer is
    // exactly on SR9NSK, at distance zero, which puts it first.
    const std::vector<std::size_t> pair = marks_near(scene, near.x, near.y, 3);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(scene.marks[pair[0]].station.callsign, "SR9NSK");
    EXPECT_EQ(scene.marks[pair[1]].station.callsign, "SR9ABC");

    EXPECT_TRUE(marks_near(scene, 5, 595, 3).empty());
    // This point is 4 px outside the dot's rim, one more than the slack allows.
    EXPECT_TRUE(marks_near(scene, dx.x + dx.radius + 4, dx.y, 3).empty());
}

TEST_F(MapSceneFixture, DescriptionTellsWhatHoveringShows) {
    // The same station a second time, which raises its count instead of adding a mark: the text
    // ends in "2 times", while DL1ABC, recorded once, gets "once".
    stations.record(heard("SR9NSK", "KO00AA", 120), "JO90MM", false);
    const MapScene scene = build_map_scene(stations, 600);
    const StationMark& mark = mark_of(scene, "SR9NSK");
    // The bearing is taken from the mark because it is computed from the two locators and is not
    // given in the reception.
    EXPECT_EQ(mark_description(mark), "SR9NSK\nLocator KO00AA\n120 km, bearing " +
                                          std::to_string(mark.station.bearing) +
                                          " degrees\nLast heard 15/Dec/2026 10:00:00, 2 times");
    EXPECT_EQ(mark_description(mark_of(scene, "DL1ABC")),
              "DL1ABC (best DX)\nLocator JO60AA\n520 km, bearing " +
                  std::to_string(mark_of(scene, "DL1ABC").station.bearing) +
                  " degrees\nLast heard 15/Dec/2026 10:00:00, once");
}

}  // namespace
}  // namespace quorvane::dx
