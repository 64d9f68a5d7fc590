#include "cli/history_dates.h"

#include <charconv>
#include <chrono>
#include <string>

namespace quorvane::cli {
namespace {

// Exactly `count` digits at `at`, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return -1;
    int value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + count, value);
    return error == std::errc() && end == begin + count && *begin != '-' && *begin != '+' ? value
                                                                                          : -1;
}

std::optional<LocalDateTime> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok())
        return std::nullopt;
    return LocalDateTime{year, month, day, 0, 0, 0, 0};
}

// "hh:mm" or "hh:mm:ss".
bool read_time(std::string_view text, LocalDateTime& time) {
    if ((text.size() != 5 && text.size() != 8) || text[2] != ':')
        return false;
    time.hour = digits(text, 0, 2);
    time.minute = digits(text, 3, 2);
    time.second = 0;
    if (text.size() == 8) {
        if (text[5] != ':')
            return false;
        time.second = digits(text, 6, 2);
    }
    return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
           time.second >= 0 && time.second <= 59;
}

LocalDateTime next_day(const LocalDateTime& day) {
    return from_local_seconds(to_local_seconds(day) + std::chrono::days(1));
}

}  // namespace

std::optional<LocalDateTime> parse_history_time(std::string_view text, DateEdge edge) {
    std::optional<LocalDateTime> time = parse_date(text.substr(0, 10));
    if (!time)
        return std::nullopt;
    if (text.size() == 10)
        return edge == DateEdge::kEndOfDay ? next_day(*time) : *time;
    if (text[10] != 'T' && text[10] != ' ')
        return std::nullopt;
    if (!read_time(text.substr(11), *time))
        return std::nullopt;
    return time;
}

RangeOptions parse_range_options(std::string_view since, std::string_view until) {
    RangeOptions parsed;
    const auto wrong = [](std::string_view option, std::string_view text) {
        return "--" + std::string(option) +
               " wants a date or a time such as 2026-12-15 or 2026-12-15T10:00, not '" +
               std::string(text) + "'";
    };
    if (!since.empty()) {
        parsed.range.since = parse_history_time(since, DateEdge::kStartOfDay);
        if (!parsed.range.since) {
            parsed.error = wrong("since", since);
            return parsed;
        }
    }
    if (!until.empty()) {
        parsed.range.until = parse_history_time(until, DateEdge::kEndOfDay);
        if (!parsed.range.until) {
            parsed.error = wrong("until", until);
            return parsed;
        }
    }
    if (parsed.range.since && parsed.range.until && *parsed.range.since >= *parsed.range.until)
        parsed.error = "--since must come before --until";
    return parsed;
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
