// Opening a history for reading alone, as the history commands do: the file is never written,
// and nothing is made beside it when its folder cannot be written. A file of an older layout, or
// an empty one, is read through a private copy brought up to date, which goes when it is closed;
// the file itself is upgraded by the next program that records into it.
#pragma once

#include <optional>
#include <string>

#include "history/problem.h"
#include "history/sqlite_db.h"

namespace quorvane::history {

// The database the queries read, or why there is none (in words that speak of reading only).
struct ReadOnlyOpening {
    std::optional<Database> db;
    std::optional<Problem> problem;
};

ReadOnlyOpening open_for_reading(const std::string& path, int busy_wait_ms);

}  // namespace quorvane::history
