#include "gui/openings_window.h"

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

    bar_ = new HistoryBar(QStringLiteral("Period:"), "CBOpeningsPeriod", "LOpeningsStatus",
                          kInitialPeriod, source_, this);
    resize(kInitialSize, kInitialSize + bar_height());
    connect(bar_, &HistoryBar::changed, this, &OpeningsWindow::history_changed);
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
        const history::TimeRange read = period_range(bar_->period(), now);
        auto hours = source_.recorder->store().openings(read);
        bar_->set_status(hours.ok() ? QString() : display_text(hours.failure()));
        hours_ = std::move(hours).value_or({});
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

// Read again at the next paint: commits come once a second at most.
void OpeningsWindow::history_changed() {
    stale_ = true;
    update();
}

}  // namespace quorvane::gui
