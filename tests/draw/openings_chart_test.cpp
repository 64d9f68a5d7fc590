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

// An hour whose DX stations are numbered `first_dx` on, unless they are named.
HourOpening hour_of(std::int64_t hour, int km, int dx_stations,
                    std::vector<std::int64_t> dx_callsigns = {}) {
    const LocalDateTime start = history::from_seconds_count(hour * history::kSecondsPerHour);
    HourOpening opening;
    opening.hour = start;
    opening.farthest.time = start;
    opening.farthest.callsign = "ST" + std::to_string(hour);
    opening.farthest.km = km;
    if (dx_callsigns.empty()) {
        for (int i = 0; i < dx_stations; ++i)
            dx_callsigns.push_back(hour * 1000 + i);
    }
    opening.dx_stations = static_cast<int>(dx_callsigns.size());
    opening.dx_callsigns = std::move(dx_callsigns);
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

// A month with one hour 19,000 km away: several hours a bar, and the DX limit close to the
// time axis.
std::vector<HourOpening> a_month_with_a_far_hour() {
    std::vector<HourOpening> hours;
    for (int h = 0; h < 30 * 24; ++h)
        hours.push_back(hour_of(kFirstHour + h, h == 400 ? 19000 : 100 + h % 700, h % 5));
    return hours;
}

// The DX limit's label has a place of its own, left of the plot, at the DX line's height; no
// text overlaps anything else drawn (the legend takes a second row when one is too narrow), at
// sizes from below the smallest the window allows, with one hour and with several hours a bar.
TEST(OpeningsChart, NoTextOverlapsAnythingAtAnySize) {
    for (const auto& hours : {two_days_with_an_opening(), a_month_with_a_far_hour()}) {
        for (const int size : {340, 360, 480, 640, 800, 1200}) {
            SCOPED_TRACE(testing::Message() << size << " px, " << hours.size() << " hours");
            const OpeningsChart chart = build_openings_chart(hours, size);
            const std::vector<Text> texts = shapes<Text>(chart);
            const auto limit = std::find_if(texts.begin(), texts.end(), [](const Text& t) {
                return t.text == "400 km" && t.bold;
            });
            ASSERT_NE(limit, texts.end());
            const Box label = text_box(*limit);
            EXPECT_LT(label.right, chart.bars.front().left);
            std::vector<Line> reference = shapes<Line>(chart);
            std::erase_if(reference, [](const Line& l) {
                return l.colour != chart_colours::kDxReference || l.x2 - l.x1 < 100;
            });
            ASSERT_EQ(reference.size(), 1u);
            EXPECT_NEAR((label.top + label.bottom) / 2, reference[0].y1, 0.01);
            for (const Text& text : texts) {
                for (const Primitive& other : steps_over(chart, text)) {
                    ADD_FAILURE() << "\"" << text.text << "\" overlaps step " << other.index()
                                  << " at " << box_of(other).left << "," << box_of(other).top;
                }
            }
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

// Hovering tells a bar's hour, its farthest station and its DX stations; between bars, outside
// the plot and over an hour without receptions, nothing.
TEST(OpeningsChart, HoveringABarOfOneHourTellsItsHourFarthestAndDxStations) {
    const OpeningsChart chart = build_openings_chart(two_days_with_an_opening(), 800);
    ASSERT_EQ(chart.bars.size(), 47u);
    const OpeningsBar& opening = chart.bars[22];
    const double middle = (opening.left + opening.right) / 2;
    ASSERT_EQ(bar_at(chart, middle, chart.plot_bottom - 1), &opening);
    EXPECT_EQ(bar_at(chart, middle, chart.plot_top + 1), &opening);  // high over the bar too
    EXPECT_EQ(bar_description(opening),
              "14/Dec/2026 22:00 to 23:00\n"
              "Farthest: ST" +
                  std::to_string(kFirstHour + 22) +
                  ", 1800 km, heard 14/Dec/2026 22:00:00\n"
                  "9 DX stations beyond 400 km");
    EXPECT_EQ(bar_at(chart, middle, chart.plot_top - 2), nullptr);
    EXPECT_EQ(bar_at(chart, middle, chart.plot_bottom + 2), nullptr);
    EXPECT_EQ(bar_at(chart, chart.bars.front().left - 1, chart.plot_bottom - 1), nullptr);
    // 06:00 of the second day had nothing: between bars 29 and 30.
    EXPECT_EQ(
        bar_at(chart, (chart.bars[29].right + chart.bars[30].left) / 2, chart.plot_bottom - 1),
        nullptr);
    EXPECT_EQ(bar_description(chart.bars[0]).substr(0, 27), "14/Dec/2026 00:00 to 01:00\n");
}

// Three hours a bar: the DX line counts each station once in the bar, not the busiest hour (3)
// nor their sum (7); the legend and the hover say so.
TEST(OpeningsChart, ABarOfSeveralHoursCountsItsDistinctDxStations) {
    enum : std::int64_t { kA = 1, kB, kC, kD, kE };
    std::vector<HourOpening> hours = {
        hour_of(kFirstHour + 3, 900, 0, {kA, kB}),
        hour_of(kFirstHour + 4, 500, 0, {kA, kC}),
        hour_of(kFirstHour + 5, 300, 0, {kA, kD, kE}),
        hour_of(kFirstHour + 9, 950, 0, {kB}),
    };
    hours[2].farthest.time =
        history::from_seconds_count((kFirstHour + 5) * history::kSecondsPerHour + 17 * 60 + 4);
    const history::TimeRange month{history::from_seconds_count(kFirstHour * 3600),
                                   history::from_seconds_count((kFirstHour + 720) * 3600)};
    const OpeningsChart chart = build_openings_chart(hours, 360, month);  // 280 px of plot
    ASSERT_EQ(chart.bars.size(), 2u);
    const OpeningsBar& bar = chart.bars[0];
    EXPECT_EQ(bar.hours, 3);
    EXPECT_EQ(bar.first_hour, (LocalDateTime{2026, 12, 14, 3}));
    EXPECT_EQ(bar.dx_stations, 5);
    EXPECT_EQ(chart.bars[1].dx_stations, 1);
    EXPECT_EQ(bar_description(bar),
              "14/Dec/2026 03:00 to 14/Dec/2026 06:00, 3 hours\n"
              "Farthest: ST" +
                  std::to_string(kFirstHour + 3) +
                  ", 900 km, heard 14/Dec/2026 03:00:00\n"
                  "5 distinct DX stations beyond 400 km");
    EXPECT_TRUE(has_text(chart, "distinct DX stations a bar"));
    EXPECT_FALSE(has_text(chart, "DX stations"));
    EXPECT_TRUE(has_text(chart, "5"));  // the DX scale's top holds the bar's 5

    // The DX line's point over the bar stands at 5 on that scale: the top of the plot.
    const double middle = (bar.left + bar.right) / 2;
    bool at_five = false;
    for (const Line& line : shapes<Line>(chart)) {
        if (line.colour == chart_colours::kDxStationsLine && std::abs(line.x1 - middle) < 0.01)
            at_five = std::abs(line.y1 - chart.plot_top) < 0.01;
    }
    EXPECT_TRUE(at_five);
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
