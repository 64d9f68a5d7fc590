/*
 * Keeps each period's value as the data of its combo box entry, so that reading and showing a
 * period go by that value, not by the entry's text or place.
 */
#include "gui/history_period.h"

namespace quorvane::gui {

QComboBox* make_period_box(const char* object_name, HistoryPeriod initial, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(object_name));
    for (const HistoryPeriod period : history::kHistoryPeriods) {
        QString text = QString::fromStdString(period_words(period));
        text[0] = text[0].toUpper();
        box->addItem(text, static_cast<int>(period));
    }
    show_period(*box, initial);
    return box;
}

HistoryPeriod period_of(const QComboBox& box) {
    return static_cast<HistoryPeriod>(box.currentData().toInt());
}

void show_period(QComboBox& box, HistoryPeriod period) {
    // A period the box lacks gives -1, which leaves nothing selected.
    box.setCurrentIndex(box.findData(static_cast<int>(period)));
}

}  // namespace quorvane::gui
