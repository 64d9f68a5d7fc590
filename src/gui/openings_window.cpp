#include "gui/openings_window.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "draw/openings_chart.h"
#include "gui/display_text.h"
#include "gui/map_painter.h"

namespace quorvane::gui {

OpeningsWindow::OpeningsWindow(HistorySource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source) {
    setObjectName(QStringLiteral("OpeningsWindow"));
    setWindowTitle(QStringLiteral("Quorvane - Band openings"));
    setMinimumSize(360, 400);

    bar_ = new QWidget(this);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* label = new QLabel(QStringLiteral("Period:"), bar_);
    period_box_ = make_period_box("CBOpeningsPeriod", kInitialPeriod, bar_);
    label->setBuddy(period_box_);
    status_ = new QLabel(bar_);
    status_->setObjectName(QStringLiteral("LOpeningsStatus"));
    status_->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(period_box_);
    layout->addWidget(status_, 1);
    resize(kInitialSize, kInitialSize + bar_height());

    connect(period_box_, &QComboBox::currentIndexChanged, this, &OpeningsWindow::history_changed);
    connect(source_.recorder, &app::HistoryRecorder::committed, this,
            &OpeningsWindow::history_changed);
    refresh_.setInterval(kHistoryRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &OpeningsWindow::history_changed);
}

int OpeningsWindow::bar_height() const {
    return bar_->sizeHint().height();
}

int OpeningsWindow::chart_size() const {
    return static_cast<int>(square_below(size(), bar_height()).width());
}

const draw::Scene& OpeningsWindow::chart() {
    if (stale_) {
        const LocalDateTime now = source_.clock->now();
        const history::TimeRange read = period_range(period_of(*period_box_), now);
        auto hours = source_.recorder->store().openings(read);
        status_->setText(hours.ok() ? QString() : display_text(*hours.failure));
        hours_ = std::move(hours.rows);
        // The time axis runs up to the hour of now, heard in or not.
        range_ = {read.since, now};
    }
    if (stale_ || chart_.size != chart_size()) {
        chart_ = draw::build_openings_chart(hours_, chart_size(), range_);
        stale_ = false;
    }
    return chart_;
}

QPointF OpeningsWindow::chart_origin() const {
    return square_below(size(), bar_height()).topLeft();
}

void OpeningsWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const draw::Scene& drawn = chart();
    painter.translate(chart_origin());
    paint_scene(painter, drawn);
}

void OpeningsWindow::resizeEvent(QResizeEvent* event) {
    bar_->setGeometry(0, 0, width(), bar_height());
    QWidget::resizeEvent(event);
}

void OpeningsWindow::showEvent(QShowEvent* event) {
    history_changed();
    refresh_.start();
    QWidget::showEvent(event);
}

void OpeningsWindow::hideEvent(QHideEvent* event) {
    refresh_.stop();
    QWidget::hideEvent(event);
}

// Read again at the next paint: commits come once a second at most.
void OpeningsWindow::history_changed() {
    stale_ = true;
    update();
}

}  // namespace quorvane::gui
