#include "gui/map_window.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <algorithm>

#include "gui/display_text.h"
#include "gui/map_painter.h"

namespace quorvane::gui {
namespace {

constexpr double kHoverReachPx = 3;
constexpr std::size_t kMostDescribed = 5;  // marks on the same spot told in one tooltip

}  // namespace

MapWindow::MapWindow(dx::HeardStations& stations, const std::string& own_locator, QWidget* parent)
    : QWidget(parent, Qt::Window), stations_(stations), own_locator_(own_locator) {
    setObjectName(QStringLiteral("MapWindow"));
    setWindowTitle(QStringLiteral("Quorvane - Receptions map"));
    setMouseTracking(true);
    setMinimumSize(320, 320);
    resize(kInitialSize, kInitialSize);
    station_changes_ = stations_.observe_changes([this] { stations_changed(); });
}

const dx::MapScene& MapWindow::scene() {
    if (stale_ || drawn_locator_ != own_locator_) {
        drawn_locator_ = own_locator_;
        scene_ = dx::build_map_scene(stations_, std::max(1, std::min(width(), height())), 0,
                                     drawn_locator_);
        stale_ = false;
    }
    return scene_;
}

// The square map sits in the middle of a window that is not square.
QPointF MapWindow::map_origin() const {
    return QPointF((width() - scene_.size) / 2.0, (height() - scene_.size) / 2.0);
}

QString MapWindow::description_at(const QPoint& point) {
    const dx::MapScene& drawn = scene();
    const QPointF at = QPointF(point) - map_origin();
    const std::vector<std::size_t> near = dx::marks_near(drawn, at.x(), at.y(), kHoverReachPx);
    QStringList parts;
    for (std::size_t i = 0; i < near.size() && i < kMostDescribed; ++i)
        parts << display_text(dx::mark_description(drawn.marks[near[i]]));
    if (near.size() > kMostDescribed)
        parts << QStringLiteral("and %1 more here").arg(near.size() - kMostDescribed);
    return parts.join(QStringLiteral("\n\n"));
}

bool MapWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = description_at(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void MapWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const dx::MapScene& drawn = scene();
    painter.translate(map_origin());
    paint_map(painter, drawn);
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    stale_ = true;
    QWidget::resizeEvent(event);
}

// Receptions may come in bursts: the scene is built again once, at the next paint.
void MapWindow::stations_changed() {
    stale_ = true;
    update();
}

}  // namespace quorvane::gui
