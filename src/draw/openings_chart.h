// The openings chart: hour by hour, the farthest reception as a bar and the number of DX
// stations as a line, so that hours of long-distance receptions stand out at a glance. A Scene,
// so the SVG writer, the window's painter and the PNG module draw it as they draw the map.
#pragma once

#include <string>
#include <vector>

#include "draw/map_scene.h"
#include "history/answers.h"

namespace quorvane::draw {

namespace chart_colours {
inline constexpr Colour kNearBar = map_colours::kNearStation;
inline constexpr Colour kDxBar = map_colours::kDxStation;
inline constexpr Colour kDxStationsLine{44, 160, 44};
inline constexpr Colour kDxReference{20, 20, 20};
inline constexpr Colour kAxis{120, 120, 120};
inline constexpr Colour kGrid{228, 228, 228};
}  // namespace chart_colours

// One bar of the chart: the hours it stands for and what they heard.
struct OpeningsBar {
    double left = 0, right = 0;  // its place across the plot; hovering finds it at any height
    LocalDateTime first_hour;    // the start of its first hour
    int hours = 1;
    history::Reception farthest;
    int dx_stations = 0;  // distinct callsigns heard beyond kDxAboveKm in its hours
};

// The chart's drawing, and where its bars lie for hovering and tests.
struct OpeningsChart : Scene {
    std::vector<OpeningsBar> bars;  // the bars drawn, left to right
    double plot_top = 0, plot_bottom = 0;
};

// A chart of `size_px` square of the hours as the history's openings query gives them, across
// `range` (an open side ends at the first or last hour given). When the range holds more
// hours than the plot has pixels, each bar stands for several hours: their farthest reception
// and the distinct DX stations of them all.
OpeningsChart build_openings_chart(const std::vector<history::HourOpening>& hours, int size_px,
                                   const history::TimeRange& range = {});

// The bar whose place holds (x, y) within the plot, or none.
const OpeningsBar* bar_at(const OpeningsChart& chart, double x, double y);

// What hovering a bar tells: its hour or hours, the farthest station and its distance, and how
// many distinct DX stations were heard.
std::string bar_description(const OpeningsBar& bar);

}  // namespace quorvane::draw
