/*
 * Maps each period to its words, its token and its length through one table, which all the lookups
 * here share.
 */
#include "history/period.h"

#include <array>
#include <chrono>
#include <optional>

namespace quorvane::history {
namespace {

struct PeriodChoice {
    HistoryPeriod period;
    const char* words;
    std::string_view token;
    std::optional<std::chrono::hours> length;  // none: all
};

constexpr std::array<PeriodChoice, 4> kChoices{{
    {HistoryPeriod::kDay, "last 24 hours", "day", std::chrono::hours(24)},
    {HistoryPeriod::kWeek, "last 7 days", "week", std::chrono::hours(24 * 7)},
    {HistoryPeriod::kMonth, "last 30 days", "month", std::chrono::hours(24 * 30)},
    {HistoryPeriod::kAll, "all receptions", "all", std::nullopt},
}};

const PeriodChoice& choice_of(HistoryPeriod period) {
    for (const PeriodChoice& choice : kChoices) {
        if (choice.period == period)
            return choice;
    }
    // A value outside the table counts as the last entry, so kAll must stay last.
    return kChoices.back();
}

}  // namespace

TimeRange period_range(HistoryPeriod period, const LocalDateTime& now) {
    const PeriodChoice& choice = choice_of(period);
    TimeRange range;
    // Subtracted on the local clock: for kDay, 2026-12-15 10:16 gives 2026-12-14 10:16, even
    // across a clock change. Without a length, since keeps its default.
    if (choice.length)
        range.since = from_local_seconds(to_local_seconds(now) - *choice.length);
    return range;
}

std::string period_words(HistoryPeriod period) {
    return choice_of(period).words;
}

std::string_view period_token(HistoryPeriod period) {
    return choice_of(period).token;
}

std::optional<HistoryPeriod> period_named(std::string_view token) {
    for (const PeriodChoice& choice : kChoices) {
        // The match is exact, so "Day" names no period.
        if (choice.token == token)
            return choice.period;
    }
    return std::nullopt;
}

}  // namespace quorvane::history
