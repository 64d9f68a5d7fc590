// The window's choice of the period the history is drawn over.
#pragma once

#include <QComboBox>

#include "history/period.h"

namespace quorvane::gui {

using history::HistoryPeriod;
using history::period_range;
using history::period_words;

// A box offering the periods, in that order, showing `initial`.
QComboBox* make_period_box(const char* object_name, HistoryPeriod initial, QWidget* parent);

// The period the box shows.
HistoryPeriod period_of(const QComboBox& box);

// Makes the box show `period`.
void show_period(QComboBox& box, HistoryPeriod period);

}  // namespace quorvane::gui
