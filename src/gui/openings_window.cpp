/*
 * Shows the band openings of the chosen period as a square chart below a bar that picks the period
 * and shows the status. Painting and hovering both go through chart(), the one place that reads
 * the history and builds the drawing. A change reported by the bar only marks the data stale and
 * asks for a repaint, so the reading waits until the chart is next needed. The rows last read are
 * kept, so that a new window size rebuilds the drawing from them alone.
 */
#include "gui/openings_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "draw/openings_chart.h"
#include "gui/display_text.h"
#include "gui/hover_tip.h"
#include "gui/map_painter.h"
#include "gui/window_placement.h"

namespace quorvane::gui {

OpeningsWindow::OpeningsWindow(HistorySource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source) {
    setObjectName(QStringLiteral("OpeningsWindow"));
    setWindowTitle(QStringLiteral("Quorvane - Band openings"));
    setMinimumSize(360, 400);

    // Made before the first resize, which takes the bar's height into account.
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

// Placed every time: shown again, a window keeps its last place, which may be over the map.
// Before the first showing its frame is not known yet: the map's is taken for it.
void OpeningsWindow::open_beside(const QWidget& map, HistoryPeriod period) {
    QComboBox* box = period_box();
    box->setCurrentIndex(box->findData(static_cast<int>(period)));
    const QSize map_frame = map.frameGeometry().size() - map.size();
    // Once explicitly shown or hidden, the window measures its own frame: the outer size less the
    // inner one.
    const QSize frame =
        testAttribute(Qt::WA_WState_ExplicitShowHide) ? frameGeometry().size() - size() : map_frame;
    // Placement works on outer sizes, while resize() takes the inner one: the frame is added here
    // and taken off again below. With a frame of 10 by 40, the least size of 360 by 400 goes in as
    // 370 by 440.
    const QRect placed = place_beside(map.frameGeometry(), size() + frame, minimumSize() + frame,
                                      map.screen()->availableGeometry());
    resize(placed.size() - frame);
    move(placed.topLeft());
    show();
    raise();
    activateWindow();
}

const draw::OpeningsChart& OpeningsWindow::chart() {
    if (stale_) {
        // One reading of the clock serves both the query and the axis, so the two cannot disagree
        // about now.
        const LocalDateTime now = source_.clock->now();
        const history::TimeRange read = period_range(bar_->period(), now);
        auto hours = source_.recorder->store().openings(read);
        bar_->set_status(hours.ok() ? QString() : display_text(*hours.failure));
        hours_ = std::move(hours.rows);
        // The time axis runs up to the hour of now, heard in or not.
        range_ = {read.since, now};
    }
    // The flag is still needed here, so it is cleared only after the rebuild.
    if (stale_ || chart_.size != chart_size()) {
        chart_ = draw::build_openings_chart(hours_, chart_size(), range_);
        stale_ = false;
    }
    return chart_;
}

QPointF OpeningsWindow::chart_origin() const {
    return square_below(size(), bar_height()).topLeft();
}

QString OpeningsWindow::description_at(const QPoint& point) {
    const draw::OpeningsChart& drawn = chart();
    // The same origin as in paintEvent, so that the bar found is the one drawn under the pointer.
    const QPointF at = QPointF(point) - chart_origin();
    const draw::OpeningsBar* bar = draw::bar_at(drawn, at.x(), at.y());
    return bar != nullptr ? display_text(draw::bar_description(*bar)) : QString();
}

bool OpeningsWindow::event(QEvent* event) {
    if (answer_tooltip(*this, event, [this](const QPoint& at) { return description_at(at); }))
        return true;
    return QWidget::event(event);
}

void OpeningsWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const draw::Scene& drawn = chart();
    painter.translate(chart_origin());
    paint_scene(painter, drawn);
}

void OpeningsWindow::resizeEvent(QResizeEvent* event) {
    // No layout holds the bar: its width has to follow the window's here.
    bar_->setGeometry(0, 0, width(), bar_height());
    QWidget::resizeEvent(event);
}

// Read again at the next paint: commits come once a second at most.
void OpeningsWindow::history_changed() {
    stale_ = true;
    // Requests are merged by Qt, so several changes before a paint cost one read.
    update();
}

}  // namespace quorvane::gui
