// The dates and times the history commands take: ISO 8601 local dates or times.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"
#include "common/result.h"
#include "history/answers.h"

namespace quorvane::cli {

// What a date alone stands for.
enum class DateEdge {
    kStartOfDay,  // --since, --before: from the day's first second
    kEndOfDay,    // --until: through the day's last second (up to the next day's start)
};

// "2026-12-15", "2026-12-15T10:00" or "2026-12-15T10:00:30" (a blank may stand for the "T"), a
// real calendar date; a time is taken as it is, a date alone by `edge`. None when it does not
// read.
std::optional<LocalDateTime> parse_history_time(std::string_view text, DateEdge edge);

// The range of --since and --until (either may be empty: an open side), or the option's error.
Result<history::TimeRange> parse_range_options(std::string_view since, std::string_view until);

// The range in words for titles and legends, the times as given: "since 2026-12-01",
// "until 2026-12-15", "2026-12-01 to 2026-12-15", or "all receptions".
std::string range_words(std::string_view since, std::string_view until);

}  // namespace quorvane::cli
