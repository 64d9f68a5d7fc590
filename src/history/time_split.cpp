/*
 * Turns a range of local seconds into numbered whole units and the leftover pieces at its ends:
 * window_of clamps the range to the span held, and split_range cuts that window with floor_div.
 */
#include "history/time_split.h"

#include <algorithm>

namespace quorvane::history {

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Division truncates toward zero, so a negative value with a remainder comes out one too high:
    // -1 / 3600 is 0, corrected to -1. The divisor must be positive.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

Window window_of(const TimeRange& range) {
    Window window{kEarliestSecond, kLatestSecond};
    if (range.since)
        window.from = std::max(window.from, seconds_count(*range.since));
    if (range.until)
        window.to = std::min(window.to, seconds_count(*range.until));
    return window;
}

SplitRange split_range(const Window& window, std::int64_t unit_seconds) {
    SplitRange split;
    if (window.from >= window.to)
        return split;
    // Whole units: from the first boundary at or after `from` to the last at or before `to`.
    split.first_unit = -floor_div(-window.from, unit_seconds);
    split.end_unit = floor_div(window.to, unit_seconds);
    // No whole unit fits: in hours, 100 to 200 gives units 1 to 0, and the edges below would
    // overrun the window.
    if (split.first_unit >= split.end_unit) {
        split.first_unit = split.end_unit = 0;
        split.edges.push_back(window);
        return split;
    }
    const std::int64_t whole_from = split.first_unit * unit_seconds;
    const std::int64_t whole_to = split.end_unit * unit_seconds;
    if (window.from < whole_from)
        split.edges.push_back({window.from, whole_from});
    if (whole_to < window.to)
        split.edges.push_back({whole_to, window.to});
    return split;
}

}  // namespace quorvane::history
