// The openings chart: hour by hour, the farthest reception as a bar and the number of DX
// stations as a line, so that hours of long-distance receptions stand out at a glance. A Scene,
// so the SVG writer, the window's painter and the PNG module draw it as they draw the map.
#pragma once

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

// A chart of `size_px` square of the hours as the history's openings query gives them, across
// `range` (an open side ends at the first or last hour given). When the range holds more
// hours than the plot has pixels, each bar stands for several hours: their farthest reception
// and their largest number of DX stations.
Scene build_openings_chart(const std::vector<history::HourOpening>& hours, int size_px,
                           const history::TimeRange& range = {});

}  // namespace quorvane::draw
