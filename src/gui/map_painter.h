// Draws the receptions map with QPainter: the same code for the window and for PNG files.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>

#include "dx/map_scene.h"

class QPainter;

namespace quorvane::gui {

// The font a map text is drawn in (DejaVu Sans at its size).
QFont map_font(const dx::MapText& text);

// Draws the scene with its top left corner at the painter's origin.
void paint_map(QPainter& painter, const dx::MapScene& scene);

// The scene in an image of its own size. Text needs a QGuiApplication.
QImage render_map_image(const dx::MapScene& scene);

// The largest square a window of `size` has below `top` (its bar), in the middle of that room:
// where a map or a chart is drawn.
QRectF square_below(const QSize& size, int top);

}  // namespace quorvane::gui
