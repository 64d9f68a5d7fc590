// Draws a scene (the receptions map or the openings chart) with QPainter: the same code for the
// window and for PNG files.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>

#include "draw/scene.h"

class QPainter;

namespace quorvane::gui {

// The font a map text is drawn in (DejaVu Sans at its size).
QFont map_font(const draw::Text& text);

// Draws the scene with its top left corner at the painter's origin.
void paint_scene(QPainter& painter, const draw::Scene& scene);

// The scene in an image of its own size. Text needs a QGuiApplication.
QImage render_scene_image(const draw::Scene& scene);

// The largest square a window of `size` has below `top` (its bar), in the middle of that room:
// where a map or a chart is drawn.
QRectF square_below(const QSize& size, int top);

}  // namespace quorvane::gui
