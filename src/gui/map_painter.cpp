/*
 * Paints a scene's shapes in their stored order, so later ones cover earlier ones. Each shape goes
 * to the draw() overload for its type, which sets the pen, brush or font it relies on, because the
 * painter keeps what the shape before it set. A window and an image share this path; only the
 * painter's target differs.
 */
#include "gui/map_painter.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <variant>

#include "gui/display_text.h"

namespace quorvane::gui {
namespace {

QColor colour(const draw::Colour& c) {
    return QColor(c.red, c.green, c.blue);
}

QPen pen(const draw::Colour& c, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen result(colour(c), width, style);
    // Qt counts dashes in pen widths, so dividing keeps them the same length on any pen: at width
    // 2 the pattern is 2 and 1.5, drawn as 4 and 3.
    if (style == Qt::DashLine)
        result.setDashPattern({4.0 / width, 3.0 / width});  // in pen widths, as SVG's "4 3"
    return result;
}

void draw(QPainter& painter, const draw::Circle& circle) {
    painter.setPen(pen(circle.colour, circle.width, circle.dashed ? Qt::DashLine : Qt::SolidLine));
    // Without this a circle would be filled with the brush of an earlier dot or polygon.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(circle.cx, circle.cy), circle.radius, circle.radius);
}

void draw(QPainter& painter, const draw::Line& line) {
    painter.setPen(pen(line.colour, line.width));
    painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
}

void draw(QPainter& painter, const draw::Dot& dot) {
    painter.setPen(pen(dot.outline, dot.outline_width));
    painter.setBrush(colour(dot.fill));
    painter.drawEllipse(QPointF(dot.cx, dot.cy), dot.radius, dot.radius);
}

void draw(QPainter& painter, const draw::Rect& rect) {
    painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height), colour(rect.fill));
}

void draw(QPainter& painter, const draw::Polygon& polygon) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(polygon.points.size()));
    for (const draw::Point& point : polygon.points)
        points << QPointF(point.x, point.y);
    QPen outline = pen(polygon.outline, polygon.width);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.setPen(outline);
    if (polygon.fill_opacity > 0) {
        QColor fill = colour(polygon.fill);
        fill.setAlphaF(static_cast<float>(polygon.fill_opacity));
        painter.setBrush(fill);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPolygon(points);
}

// The text's vertical middle at y, its start, middle or end at x.
void draw(QPainter& painter, const draw::Text& text) {
    const QFont font = map_font(text);
    painter.setFont(font);
    painter.setPen(colour(text.colour));
    const QString words = display_text(text.text);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(words);
    double x = text.x;
    if (text.anchor == draw::TextAnchor::kMiddle)
        x -= width / 2;
    else if (text.anchor == draw::TextAnchor::kEnd)
        x -= width;
    // drawText takes the baseline, not the middle. With y 100, ascent 12 and descent 4 the
    // baseline is 104, and the text spans 92 to 108, centred on 100.
    const double baseline = text.y + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), words);
}

}  // namespace

QFont map_font(const draw::Text& text) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only pixel sizes above 0, so a size of 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(qMax(1, qRound(text.size)));
    font.setBold(text.bold);
    return font;
}

void paint_scene(QPainter& painter, const draw::Scene& scene) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, scene.size, scene.size), colour(scene.background));
    // A primitive type without a draw() overload fails to compile here.
    for (const draw::Primitive& primitive : scene.primitives)
        std::visit([&painter](const auto& shape) { draw(painter, shape); }, primitive);
    painter.restore();
}

QImage render_scene_image(const draw::Scene& scene) {
    QImage image(scene.size, scene.size, QImage::Format_RGB32);
    image.fill(colour(scene.background));
    QPainter painter(&image);
    paint_scene(painter, scene);
    painter.end();
    return image;
}

// For a size of 640 by 700 and a top of 40, the side is min(640, 660) = 640 and the square starts
// at (0, 50), halving the 20 left over. The side stays at least 1 even when the bar leaves no
// room.
QRectF square_below(const QSize& size, int top) {
    const int side = std::max(1, std::min(size.width(), size.height() - top));
    return {(size.width() - side) / 2.0, top + (size.height() - top - side) / 2.0,
            static_cast<double>(side), static_cast<double>(side)};
}

}  // namespace quorvane::gui
