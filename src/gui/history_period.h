// The periods the window draws the history over: last 24 hours, 7 days, 30 days, or all.
#pragma once

#include <QComboBox>

#include <optional>
#include <string>

#include "common/datetime.h"
#include "history/answers.h"

namespace quorvane::gui {

enum class HistoryPeriod { kDay, kWeek, kMonth, kAll };

// A box offering the periods, in that order, showing `initial`.
QComboBox* make_period_box(const char* object_name, HistoryPeriod initial, QWidget* parent);

// The period the box shows.
HistoryPeriod period_of(const QComboBox& box);

// The receptions of the period, ending now.
history::TimeRange period_range(HistoryPeriod period, const LocalDateTime& now);

// "last 24 hours", "last 7 days", "last 30 days", "all receptions".
std::string period_words(HistoryPeriod period);

}  // namespace quorvane::gui
