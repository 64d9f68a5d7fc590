// A reception's row number: its local second times kIdsPerSecond plus its place in that second.
// The rows then lie in time order, and a time range is a range of row numbers, which needs no
// index of its own.
#pragma once

#include <algorithm>
#include <cstdint>

#include "history/time_split.h"

namespace quorvane::history {

inline constexpr std::int64_t kIdsPerSecond = std::int64_t{1} << 20;

// The first row number of `second`; seconds outside what the history holds are clamped.
constexpr std::int64_t first_id_at(std::int64_t second) {
    return std::clamp(second, kEarliestSecond, kLatestSecond) * kIdsPerSecond;
}

}  // namespace quorvane::history
