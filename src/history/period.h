// The periods the front ends draw the history over: last 24 hours, 7 days, 30 days, or all.
#pragma once

#include <string>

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

}  // namespace quorvane::history
