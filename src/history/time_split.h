// Cutting a range of local seconds into whole hours or days, which the roll-ups answer, and
// the pieces at its edges, which only the receptions themselves can answer.
#pragma once

#include <chrono>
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

// The span a history holds: the years 0000 to 9999 that its times are written in. Whole days,
// so an open side has no edge; a time outside it is damage.
inline constexpr std::int64_t kEarliestSecond =
    std::chrono::local_days{std::chrono::year{0} / 1 / 1}.time_since_epoch().count() *
    kSecondsPerDay;
inline constexpr std::int64_t kLatestSecond =
    std::chrono::local_days{std::chrono::year{10000} / 1 / 1}.time_since_epoch().count() *
    kSecondsPerDay;

// The range in seconds; an open side becomes the earliest or latest second.
Window window_of(const TimeRange& range);

// `unit_seconds` divides a day (an hour, a day).
SplitRange split_range(const Window& window, std::int64_t unit_seconds);

// Rounding toward minus infinity, for times before 1970 too.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor);

}  // namespace quorvane::history
