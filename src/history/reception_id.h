// A reception's row number: its local second times kIdsPerSecond plus its place in that second.
// The rows then lie in time order, and a time range is a range of row numbers, which needs no
// index of its own. A second that holds more receptions than it has places goes on in the
// places of the seconds after it (which are empty then, or numbered after it): a row's number is
// never below the first of its own second, and the rows stay in time order.
#pragma once

#include <algorithm>
#include <cstdint>

#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {

inline constexpr std::int64_t kIdsPerSecond = std::int64_t{1} << 20;

// The first row number of `second`; seconds outside what the history holds are clamped.
constexpr std::int64_t first_id_at(std::int64_t second) {
    return std::clamp(second, kEarliestSecond, kLatestSecond) * kIdsPerSecond;
}

// Where the rows of `second` and later begin in the file: first_id_at(second), unless an
// earlier second went on into its places.
std::int64_t first_row_from(Database& db, std::int64_t second);

}  // namespace quorvane::history
