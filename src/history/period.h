// The periods the front ends draw the history over: last 24 hours, 7 days, 30 days, or all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"
#include "history/answers.h"

namespace quorvane::history {

enum class HistoryPeriod { kDay, kWeek, kMonth, kAll };

// Every period, in the order a choice offers them.
inline constexpr HistoryPeriod kHistoryPeriods[] = {HistoryPeriod::kDay, HistoryPeriod::kWeek,
                                                    HistoryPeriod::kMonth, HistoryPeriod::kAll};

// The receptions of the period, ending now.
TimeRange period_range(HistoryPeriod period, const LocalDateTime& now);

// "last 24 hours", "last 7 days", "last 30 days", "all receptions".
std::string period_words(HistoryPeriod period);

// The period's one-word name where it is stored or asked for: "day", "week", "month", "all".
std::string_view period_token(HistoryPeriod period);
// The period a token names; none for an unknown one.
std::optional<HistoryPeriod> period_named(std::string_view token);

}  // namespace quorvane::history
