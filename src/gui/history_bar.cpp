/*
 * Lays out a period choice, a status label and a window's own controls in one bar, and turns a new
 * choice, a recorder's commit, a timer tick and being shown into the one signal changed(). The bar
 * reads no history itself: that is left to whoever listens. The timer runs only between a show and
 * the next hide.
 */
#include "gui/history_bar.h"

#include <QHBoxLayout>

namespace quorvane::gui {

HistoryBar::HistoryBar(const QString& label, const char* period_box_name, const char* status_name,
                       HistoryPeriod initial, HistorySource source, QWidget* parent)
    : QWidget(parent) {
    rows_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    rows_->setContentsMargins(8, 6, 8, 6);
    auto* layout = new QHBoxLayout;
    own_controls_ = new QHBoxLayout;
    rows_->addLayout(layout, 1);
    rows_->addLayout(own_controls_);
    auto* caption = new QLabel(label, this);
    period_box_ = make_period_box(period_box_name, initial, this);
    caption->setBuddy(period_box_);
    status_ = new QLabel(this);
    status_->setObjectName(QLatin1String(status_name));
    status_->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(period_box_);
    layout->addWidget(status_, 1);

    connect(period_box_, &QComboBox::currentIndexChanged, this, &HistoryBar::changed);
    connect(source.recorder, &app::HistoryRecorder::committed, this, &HistoryBar::changed);
    refresh_.setInterval(kHistoryRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &HistoryBar::changed);
}

void HistoryBar::add_control(QWidget* control) {
    own_controls_->addWidget(control);
}

void HistoryBar::fit_to_width(int width) {
    const QMargins margins = rows_->contentsMargins();
    // Item 0 is the row with the caption, since it was added first. With side margins of 8, rows
    // of 300 and 200 and a spacing of 6, one row needs 522, so a width of 521 stacks them.
    const int one_row = margins.left() + rows_->itemAt(0)->sizeHint().width() + rows_->spacing() +
                        own_controls_->sizeHint().width() + margins.right();
    rows_->setDirection(width < one_row ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void HistoryBar::showEvent(QShowEvent* event) {
    emit changed();
    refresh_.start();
    QWidget::showEvent(event);
}

void HistoryBar::hideEvent(QHideEvent* event) {
    refresh_.stop();
    QWidget::hideEvent(event);
}

}  // namespace quorvane::gui
