// The coverage outline on the receptions map: its shape, the rings it needs, its legend, and
// how the SVG writer draws it.
#include "draw/coverage_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw/svg.h"

namespace quorvane::draw {
namespace {

using namespace quorvane::dx;

// Every reception made here shares one locator and one date; the minute keeps their times apart.
// The position on the map comes from the distance and bearing, so no test here looks at the
// locator.
history::Reception farthest(const std::string& callsign, int km, int bearing, int minute) {
    return history::Reception{
        {2026, 12, 15, 10, minute, 0}, callsign, "JN03AA", km, bearing, false};
}

// Gives the positions of one kind of shape in the scene's list, in ascending order. The list runs
// from the bottom of the drawing to the top, so comparing two positions tells which shape lies
// beneath. Calling front() on the result needs a scene that holds the shape.
template <typename Shape>
std::vector<std::size_t> indices_of(const MapScene& scene) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < scene.primitives.size(); ++i) {
        if (std::holds_alternative<Shape>(scene.primitives[i]))
            found.push_back(i);
    }
    return found;
}

bool has_text(const MapScene& scene, const std::string& wanted) {
    return std::any_of(scene.primitives.begin(), scene.primitives.end(), [&](const auto& p) {
        const auto* text = std::get_if<Text>(&p);
        return text != nullptr && text->text == wanted;
    });
}

// One centre coordinate serves both axes because the map is square.
double distance_from_centre(const Point& point, double centre) {
    return std::hypot(point.x - centre, point.y - centre);
}

// Sector 0 reaches 400 km, sector 9 (90..99 degrees) 1000 km, beyond an 800 km edge.
struct TwoSectors : ::testing::Test {
    // Value-initialised, so all sectors start without a reception until SetUp fills two of them.
    history::Coverage coverage{};
    void SetUp() override {
        // The index has to agree with the bearing passed along: 5 / 10 is 0 and 93 / 10 is 9.
        coverage[0] = farthest("NORTH", 400, 5, 0);
        coverage[9] = farthest("EAST", 1000, 93, 1);
    }
};

TEST_F(TwoSectors, OutlineRunsAlongEachSectorsArcAndThroughTheCentreWhereNothingWasHeard) {
    const MapProjection projection = map_projection(800, 800);
    // The points follow the sectors clockwise: 0 to 5 are sector 0's arc, 6 to 13 the centre for
    // sectors 1 to 8, 14 to 19 sector 9's arc, and 20 to 45 the centre again.
    const std::vector<Point> points = coverage_outline_points(coverage, projection, 800);
    // Two arcs of six points, and one centre point for each of the other 34 sectors.
    ASSERT_EQ(points.size(), 2u * (kOutlineStepsPerSector + 1) + 34u);
    const double centre = 400;
    const double ppk = projection.pixels_per_km();
    for (int step = 0; step <= kOutlineStepsPerSector; ++step) {
        // Five steps of 2 degrees cover the sector from 0 to 10, both ends included. The whole arc
        // lies at 400 km, although the station itself was heard at 5 degrees.
        const double bearing = step * 2.0;
        EXPECT_NEAR(points[step].x, projection.x(400, bearing), 1e-9) << step;
        EXPECT_NEAR(points[step].y, projection.y(400, bearing), 1e-9) << step;
    }
    for (std::size_t i = 6; i < 14; ++i)
        EXPECT_NEAR(distance_from_centre(points[i], centre), 0, 1e-9) << i;  // sectors 1..8
    // Sector 9 is farther than the edge: its arc runs along it, from 90 to 100 degrees.
    for (std::size_t i = 14; i < 20; ++i)
        EXPECT_NEAR(distance_from_centre(points[i], centre), 800 * ppk, 1e-9) << i;
    EXPECT_NEAR(points[14].x, projection.x(800, 90), 1e-9);
    EXPECT_NEAR(points[19].y, projection.y(800, 100), 1e-9);

    // With no sector filled the result is empty, not 36 points at the centre.
    EXPECT_TRUE(coverage_outline_points(history::Coverage{}, projection, 800).empty());
    // The farthest distance is not cut at the map's edge: it stays 1000 here, where the outline
    // stops at 800.
    EXPECT_EQ(coverage_farthest_km(coverage), 1000);
    EXPECT_EQ(coverage_farthest_km(history::Coverage{}), 0);
}

TEST_F(TwoSectors, MapDrawsTheOutlineUnderRingsAndStationsAndReachesItsFarthestSector) {
    dx::HeardStations stations;
    stations.record(Reception{"NEAR", "JO62QN", 2, {2026, 12, 15, 11, 0, 0}}, "JO62QM", true);
    // An empty title leaves the usual one in place, as the last check of this scene shows.
    const CoverageOutline outline{coverage, "last 7 days", ""};
    // A range of 0 sets no limit. The outline reaches 1000 km, so the rings double past 800 to
    // 1600.
    const MapScene scene = build_map_scene(stations, 600, 0, "JO62QM", &outline);

    EXPECT_EQ(scene.rings_km.back(), 1600);  // the station alone needs 400
    const std::vector<std::size_t> polygons = indices_of<Polygon>(scene);
    ASSERT_EQ(polygons.size(), 2u);  // the outline and the legend's swatch
    const auto& shape = std::get<Polygon>(scene.primitives[polygons[0]]);
    EXPECT_EQ(shape.outline, map_colours::kCoverage);
    EXPECT_GT(shape.fill_opacity, 0);
    EXPECT_LT(polygons[0], indices_of<Circle>(scene).front());
    EXPECT_LT(polygons[0], indices_of<Dot>(scene).front());
    // Compared without a tolerance: the expected points come from the same function, with the 600
    // px and the 1600 km this scene uses.
    EXPECT_EQ(shape.points, coverage_outline_points(coverage, map_projection(600, 1600), 1600));
    // The two escaped bytes are the degree sign in UTF-8.
    EXPECT_TRUE(has_text(scene, "farthest in each 10\xc2\xb0 sector, last 7 days"));
    EXPECT_TRUE(has_text(scene, "Stations heard directly from JO62QM"));

    // A range limit clips the outline at the edge; a title of its own replaces the usual one.
    const CoverageOutline titled{coverage, "since 2026-12-01", "Coverage from JO62QM"};
    const MapScene limited = build_map_scene(stations, 600, 500, "JO62QM", &titled);
    // The limit of 500 km is rounded up to the next ring, so the edge stands at 800 km: sector 9
    // is cut there and sector 0 keeps its 400.
    EXPECT_EQ(limited.rings_km.back(), 800);
    const auto& clipped = std::get<Polygon>(limited.primitives[indices_of<Polygon>(limited)[0]]);
    for (const Point& point : clipped.points)
        EXPECT_LE(distance_from_centre(point, 300),
                  map_projection(600, 800).pixels_per_km() * 800 + 1e-9);
    EXPECT_TRUE(has_text(limited, "Coverage from JO62QM"));
    EXPECT_FALSE(has_text(limited, "Stations heard directly from JO62QM"));
}

TEST(CoverageMap, NothingHeardInThePeriodIsSaidInTheLegend) {
    const CoverageOutline outline{history::Coverage{}, "last 24 hours", ""};
    const MapScene scene = build_map_scene(dx::HeardStations{}, 600, 0, "JO62QM", &outline);
    EXPECT_EQ(indices_of<Polygon>(scene).size(), 1u);  // the swatch only
    EXPECT_TRUE(
        has_text(scene, "farthest in each 10\xc2\xb0 sector, last 24 hours: nothing heard"));
    // An empty coverage counts as 0 km and asks for no ring beyond the smallest set.
    EXPECT_EQ(scene.rings_km, (std::vector<int>{100, 200, 400}));
    // Without a coverage the map is as it always was.
    EXPECT_TRUE(indices_of<Polygon>(build_map_scene(dx::HeardStations{}, 600)).empty());
}

TEST(MapSvg, PolygonsAreSvgPolygonsFilledOrNot) {
    MapScene scene;
    scene.size = 100;
    scene.primitives.push_back(Polygon{{{10, 20}, {30.5, 20}, {30.5, 40.25}},
                                       map_colours::kCoverage,
                                       2,
                                       map_colours::kCoverage,
                                       0.25});
    // An opacity of 0 with a default fill colour has to come out as fill="none", without a
    // fill-opacity attribute.
    scene.primitives.push_back(Polygon{{{1, 2}, {3, 4}}, map_colours::kText, 1, {}, 0});
    const std::string svg = scene_svg(scene);
    EXPECT_NE(svg.find("<polygon points=\"10,20 30.5,20 30.5,40.25\" fill=\"#7548a8\" "
                       "fill-opacity=\"0.25\" stroke=\"#7548a8\" stroke-width=\"2\" "
                       "stroke-linejoin=\"round\"/>\n"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<polygon points=\"1,2 3,4\" fill=\"none\" stroke=\"#141414\" "
                       "stroke-width=\"1\" stroke-linejoin=\"round\"/>\n"),
              std::string::npos)
        << svg;
}

}  // namespace
}  // namespace quorvane::draw
