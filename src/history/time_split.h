// Cutting a range of local seconds into whole hours or days, which the roll-ups answer, and
// the pieces at its edges, which only the receptions themselves can answer.
#pragma once

#include <cstdint>
#include <vector>

#include "history/answers.h"
#include "history/local_time.h"

namespace quorvane::history {

// Seconds [from, to).
struct Window {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

struct SplitRange {
    std::int64_t first_unit = 0;  // whole units [first_unit, end_unit), numbered from 1970
    std::int64_t end_unit = 0;
    std::vector<Window> edges;  // at most two, outside the whole units; never empty
};

// Far beyond any reception on either side, and whole days, so an open side has no edge.
inline constexpr std::int64_t kEarliestSecond = -kSecondsPerDay * 100'000'000;
inline constexpr std::int64_t kLatestSecond = kSecondsPerDay * 100'000'000;

// The range in seconds; an open side becomes the earliest or latest second.
Window window_of(const TimeRange& range);

// `unit_seconds` divides a day (an hour, a day).
SplitRange split_range(const Window& window, std::int64_t unit_seconds);

// Rounding toward minus infinity, for times before 1970 too.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor);

}  // namespace quorvane::history
