#include "gui/history_period.h"

#include <array>
#include <chrono>

namespace quorvane::gui {
namespace {

struct PeriodChoice {
    HistoryPeriod period;
    const char* words;
    std::optional<std::chrono::hours> length;  // none: all
};

constexpr std::array<PeriodChoice, 4> kChoices{{
    {HistoryPeriod::kDay, "last 24 hours", std::chrono::hours(24)},
    {HistoryPeriod::kWeek, "last 7 days", std::chrono::hours(24 * 7)},
    {HistoryPeriod::kMonth, "last 30 days", std::chrono::hours(24 * 30)},
    {HistoryPeriod::kAll, "all receptions", std::nullopt},
}};

const PeriodChoice& choice_of(HistoryPeriod period) {
    for (const PeriodChoice& choice : kChoices) {
        if (choice.period == period)
            return choice;
    }
    return kChoices.back();
}

}  // namespace

QComboBox* make_period_box(const char* object_name, HistoryPeriod initial, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(object_name));
    for (const PeriodChoice& choice : kChoices) {
        QString text = QString::fromLatin1(choice.words);
        text[0] = text[0].toUpper();
        box->addItem(text, static_cast<int>(choice.period));
    }
    box->setCurrentIndex(box->findData(static_cast<int>(initial)));
    return box;
}

HistoryPeriod period_of(const QComboBox& box) {
    return static_cast<HistoryPeriod>(box.currentData().toInt());
}

history::TimeRange period_range(HistoryPeriod period, const LocalDateTime& now) {
    const PeriodChoice& choice = choice_of(period);
    history::TimeRange range;
    if (choice.length)
        range.since = from_local_seconds(to_local_seconds(now) - *choice.length);
    return range;
}

std::string period_words(HistoryPeriod period) {
    return choice_of(period).words;
}

}  // namespace quorvane::gui
