/*
 * Turns the texts of --since, --until and --before into local times, and the first two into a
 * range that includes its start but not its end. parse_range_options reads each side through
 * parse_history_time, which reads the date and leaves a time after it to read_time. range_words
 * works on the texts as typed instead.
 */
#include "cli/history_dates.h"

#include <chrono>
#include <string>

#include "common/whole_number.h"

namespace quorvane::cli {
namespace {

// "hh:mm" or "hh:mm:ss".
bool read_time(std::string_view text, LocalDateTime& time) {
    // The length is tested first, so the fixed positions read below exist: 10:00 has 5 characters
    // and 10:00:30 has 8. Without seconds, second stays 0.
    if ((text.size() != 5 && text.size() != 8) || text[2] != ':')
        return false;
    const auto hour = read_digits(text, 0, 2), minute = read_digits(text, 3, 2);
    std::optional<int> second = 0;
    if (text.size() == 8) {
        if (text[5] != ':')
            return false;
        second = read_digits(text, 6, 2);
    }
    if (!hour || !minute || !second)
        return false;
    // The fields are written before they are checked, so on false the caller must drop the time,
    // as parse_history_time does.
    time.hour = *hour;
    time.minute = *minute;
    time.second = *second;
    return is_real_time(time);
}

LocalDateTime next_day(const LocalDateTime& day) {
    return from_local_seconds(to_local_seconds(day) + std::chrono::days(1));
}

}  // namespace

std::optional<LocalDateTime> parse_history_time(std::string_view text, DateEdge edge) {
    std::optional<LocalDateTime> time = parse_local_date(text.substr(0, 10));
    if (!time)
        return std::nullopt;
    // As the end of a range, 2026-12-31 becomes 2027-01-01T00:00:00, the first second outside it.
    if (text.size() == 10)
        return edge == DateEdge::kEndOfDay ? next_day(*time) : *time;
    if (text[10] != 'T' && text[10] != ' ')
        return std::nullopt;
    if (!read_time(text.substr(11), *time))
        return std::nullopt;
    return time;
}

Result<history::TimeRange> parse_range_options(std::string_view since, std::string_view until) {
    history::TimeRange range;
    const auto wrong = [](std::string_view option, std::string_view text) {
        return Failure{"--" + std::string(option) +
                       " wants a date or a time such as 2026-12-15 or 2026-12-15T10:00, not '" +
                       std::string(text) + "'"};
    };
    if (!since.empty()) {
        range.since = parse_history_time(since, DateEdge::kStartOfDay);
        if (!range.since)
            return wrong("since", since);
    }
    if (!until.empty()) {
        range.until = parse_history_time(until, DateEdge::kEndOfDay);
        if (!range.until)
            return wrong("until", until);
    }
    // The same date on both sides passes, as 2026-12-15 gives 2026-12-15T00:00:00 to
    // 2026-12-16T00:00:00. The same time on both sides would hold nothing and is refused.
    if (range.since && range.until && *range.since >= *range.until)
        return Failure{"--since must come before --until"};
    return range;
}

std::string range_words(std::string_view since, std::string_view until) {
    if (!since.empty() && !until.empty())
        return std::string(since) + " to " + std::string(until);
    if (!since.empty())
        return "since " + std::string(since);
    if (!until.empty())
        return "until " + std::string(until);
    return "all receptions";
}

}  // namespace quorvane::cli
