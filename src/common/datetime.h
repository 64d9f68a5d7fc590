// Local date-times and the texts the system writes them as.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// A local calendar time with milliseconds, as the user's clock shows it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const LocalDateTime&) const = default;
};

// The trace stamp "dd/MM/yyyy hh:nn:ss.mmm " (with its trailing blank).
std::string trace_stamp(const LocalDateTime& t);

// The pane form "dd/MMM/yyyy hh:nn:ss", the month abbreviated in the user's LC_TIME language.
std::string pane_time_text(const LocalDateTime& t);

// The general date-time text: the locale's short date, a blank, then its long time.
std::string general_time_text(const LocalDateTime& t);

// Minute boundaries crossed from `from` to `to`: both cut to the whole minute, then subtracted.
std::int64_t minutes_crossed(const LocalDateTime& from, const LocalDateTime& to);

// The local calendar time as a count of local seconds (milliseconds dropped), and back.
std::chrono::local_seconds to_local_seconds(const LocalDateTime& t);
LocalDateTime from_local_seconds(std::chrono::local_seconds t);

// True when the fields name a real local calendar time: a day its month has (2026-02-31 is
// none), hour 0-23, minute and second 0-59 (no leap second), milliseconds 0-999.
bool is_real_time(const LocalDateTime& t);

// Reads "yyyy-mm-ddThh:mm:ss" or "yyyy-mm-dd hh:mm:ss", optionally followed by ".f" to ".fff",
// without judging the numbers: nothing only when the text has another shape.
std::optional<LocalDateTime> read_date_time_fields(std::string_view text);

// The same, and only when it is a real time (is_real_time).
std::optional<LocalDateTime> parse_local_date_time(std::string_view text);

// Reads "yyyy-mm-dd" when it is a real day (the time of day 00:00:00).
std::optional<LocalDateTime> parse_local_date(std::string_view text);

}  // namespace quorvane
