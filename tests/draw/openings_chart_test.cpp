#include "draw/openings_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/scene_shapes.h"
#include "draw/svg.h"
#include "history/local_time.h"

namespace quorvane::draw {
namespace {

using history::HourOpening;

HourOpening hour_of(std::int64_t hour, int km, int dx_stations) {
    const LocalDateTime start = history::from_seconds_count(hour * history::kSecondsPerHour);
    HourOpening opening;
    opening.hour = start;
    opening.farthest.time = start;
    opening.farthest.callsign = "ST" + std::to_string(hour);
    opening.farthest.km = km;
    opening.dx_stations = dx_stations;
    return opening;
}

const std::int64_t kFirstHour =
    history::seconds_count({2026, 12, 14, 0, 0, 0}) / history::kSecondsPerHour;

// Two days, all near but for an opening from 20:00 to 23:59 on the first; nothing at 06:00 on
// the second.
std::vector<HourOpening> two_days_with_an_opening() {
    const std::vector<std::pair<int, int>> opening = {{1200, 3}, {1500, 6}, {1800, 9}, {1400, 4}};
    std::vector<HourOpening> hours;
    for (int h = 0; h < 48; ++h) {
        if (h == 30)
            continue;
        if (h >= 20 && h <= 23) {
            hours.push_back(hour_of(kFirstHour + h, opening[h - 20].first, opening[h - 20].second));
        } else {
            hours.push_back(hour_of(kFirstHour + h, 50 + (h * 37) % 250, 0));
        }
    }
    return hours;
}

// The time axis: the lowest horizontal line of the axis colour.
double axis_y(const Scene& scene) {
    double axis = 0;
    for (const Line& line : shapes<Line>(scene)) {
        if (line.colour == chart_colours::kAxis && line.y1 == line.y2)
            axis = std::max(axis, line.y1);
    }
    return axis;
}

// The bars: the rectangles standing on the time axis, left to right.
std::vector<Rect> bars(const Scene& scene) {
    std::vector<Rect> rects = shapes<Rect>(scene);
    const double axis = axis_y(scene);
    std::erase_if(rects, [axis](const Rect& r) { return std::abs(r.y + r.height - axis) > 0.01; });
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    return rects;
}

bool has_text(const Scene& scene, const std::string& wanted) {
    const auto texts = shapes<Text>(scene);
    return std::any_of(texts.begin(), texts.end(), [&](const Text& t) { return t.text == wanted; });
}

// The DX limit's label sits on its patch of background, measured as every text of the drawings
// is, at any size; the legend's entries stand apart, each clear of the next entry's swatch.
TEST(OpeningsChart, LabelsKeepToTheRoomTheirTextsTake) {
    for (const int size : {360, 800, 1200}) {
        const Scene scene = build_openings_chart(two_days_with_an_opening(), size);
        const std::vector<Text> texts = shapes<Text>(scene);
        const auto limit = std::find_if(texts.begin(), texts.end(),
                                        [](const Text& t) { return t.text == "400 km" && t.bold; });
        ASSERT_NE(limit, texts.end()) << size;
        const Box room = text_box(*limit);
        const std::vector<Rect> patches = shapes<Rect>(scene);
        EXPECT_TRUE(std::any_of(patches.begin(), patches.end(), [&](const Rect& r) {
            return r.fill == map_colours::kBackground && r.x <= room.left &&
                   r.x + r.width >= room.right;
        })) << size;
        for (const std::string& entry : {"farthest km (red: DX)", "DX stations"}) {
            const auto text = std::find_if(texts.begin(), texts.end(),
                                           [&](const Text& t) { return t.text == entry; });
            ASSERT_NE(text, texts.end()) << entry;
            const Box box = text_box(*text);
            const std::vector<Line> lines = shapes<Line>(scene);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const Line& l) {
                                        return l.y1 == text->y && l.y2 == text->y &&
                                               l.x1 >= box.right;
                                    }))
                << entry << " at " << size;
        }
    }
}

TEST(OpeningsChart, TheOpeningsBarsAreTheTallestAndRed) {
    const Scene scene = build_openings_chart(two_days_with_an_opening(), 800);
    EXPECT_EQ(scene.size, 800);
    const std::vector<Rect> found = bars(scene);
    ASSERT_EQ(found.size(), 47u);
    // One bar an hour, evenly spaced, with a gap where 06:00 of the second day had nothing.
    const double step = found[1].x - found[0].x;
    EXPECT_NEAR(found[29].x - found[28].x, step, 0.01);
    EXPECT_NEAR(found[30].x - found[29].x, 2 * step, 0.01);

    const auto tallest = std::min_element(found.begin(), found.end(),
                                          [](const Rect& a, const Rect& b) { return a.y < b.y; });
    EXPECT_EQ(tallest - found.begin(), 22);  // 22:00, 1800 km
    for (std::size_t i = 0; i < found.size(); ++i) {
        const bool opening = i >= 20 && i <= 23;
        EXPECT_EQ(found[i].fill, opening ? chart_colours::kDxBar : chart_colours::kNearBar) << i;
        if (!opening) {
            for (std::size_t o = 20; o <= 23; ++o)
                EXPECT_LT(found[o].y, found[i].y) << o << " against " << i;
        }
    }
}

TEST(OpeningsChart, TheDxLineAndTheDxStationsLineAreWhereTheyShouldBe) {
    const Scene scene = build_openings_chart(two_days_with_an_opening(), 800);
    const std::vector<Rect> found = bars(scene);
    const Rect& tallest = found[22];
    const double axis = tallest.y + tallest.height;
    const double pixels_per_km = tallest.height / 1800;

    std::vector<Line> reference;
    std::vector<Line> dx_stations;
    for (const Line& line : shapes<Line>(scene)) {
        if (line.colour == chart_colours::kDxReference && line.width == 1.5 &&
            line.x2 - line.x1 > 100) {
            reference.push_back(line);
        }
        const bool in_plot = std::min(line.y1, line.y2) >= axis - 2000 * pixels_per_km - 0.01;
        if (line.colour == chart_colours::kDxStationsLine && in_plot)
            dx_stations.push_back(line);
    }
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_NEAR(reference[0].y1, axis - 400 * pixels_per_km, 0.01);
    EXPECT_EQ(reference[0].y1, reference[0].y2);
    EXPECT_TRUE(has_text(scene, "400 km"));

    // The DX-stations series peaks over the 22:00 bar.
    ASSERT_EQ(dx_stations.size(), 47u);  // one segment between each two of the 48 hours
    const auto peak = std::min_element(dx_stations.begin(), dx_stations.end(),
                                       [](const Line& a, const Line& b) { return a.y2 < b.y2; });
    EXPECT_GT(peak->x2, tallest.x);
    EXPECT_LT(peak->x2, tallest.x + tallest.width);
    EXPECT_NEAR(dx_stations.back().y2, axis, 0.01);  // no DX in the last hour: 0
}

TEST(OpeningsChart, AxesTitleAndLegendNameWhatIsShown) {
    const Scene scene = build_openings_chart(two_days_with_an_opening(), 800);
    for (const char* words :
         {"Openings: the farthest reception of each hour", "2026-12-14T00:00 to 2026-12-16T00:00",
          "km", "DX", "farthest km (red: DX)", "DX stations", "14/Dec", "15/Dec", "16/Dec", "0",
          "2000"}) {
        EXPECT_TRUE(has_text(scene, words)) << words;
    }
    const std::string svg = scene_svg(scene);
    EXPECT_EQ(static_cast<std::size_t>(std::count(svg.begin(), svg.end(), '\n')),
              scene.primitives.size() + 4);  // the prolog, <svg>, the background, </svg>
}

TEST(OpeningsChart, ManyHoursShareABarAndTheOpeningStillStandsOut) {
    std::vector<HourOpening> hours;
    for (int h = 0; h < 2000; ++h)
        hours.push_back(
            hour_of(kFirstHour + h, h == 1234 ? 1500 : 100 + h % 200, h == 1234 ? 7 : 0));
    const Scene scene = build_openings_chart(hours, 800);
    const std::vector<Rect> found = bars(scene);
    EXPECT_LT(found.size(), 2000u);
    EXPECT_GE(found.front().width, 1.0);
    const auto tallest = std::min_element(found.begin(), found.end(),
                                          [](const Rect& a, const Rect& b) { return a.y < b.y; });
    EXPECT_EQ(tallest->fill, chart_colours::kDxBar);
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const Rect& r) { return r.fill == chart_colours::kDxBar; }),
              1);
}

TEST(OpeningsChart, ARangeWithoutReceptionsSaysSo) {
    const Scene scene =
        build_openings_chart({}, 600, {LocalDateTime{2026, 12, 14}, LocalDateTime{2026, 12, 15}});
    EXPECT_TRUE(bars(scene).empty());
    EXPECT_TRUE(has_text(scene, "No receptions in this time"));
    EXPECT_TRUE(has_text(scene, "2026-12-14T00:00 to 2026-12-15T00:00"));
}

}  // namespace
}  // namespace quorvane::draw
