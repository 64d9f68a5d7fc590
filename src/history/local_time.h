// Local calendar times as the history stores them: whole seconds counted from 1970-01-01 00:00
// as if the local time were UTC, so that an hour or a day of the user's clock is a plain
// division, whatever the time zone and its summer time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/datetime.h"

namespace quorvane::history {

inline constexpr std::int64_t kSecondsPerHour = 3600;
inline constexpr std::int64_t kSecondsPerDay = 86400;

// The plain count the database holds, and back.
std::int64_t seconds_count(const LocalDateTime& time);
LocalDateTime from_seconds_count(std::int64_t seconds);

// ISO 8601 without zone and milliseconds: "2026-12-15T10:16:00".
std::string iso_time_text(const LocalDateTime& time);

}  // namespace quorvane::history
