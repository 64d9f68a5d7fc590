// The tooltip of a drawing: what is under the pointer, told where the pointer rests.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorvane::gui {

// Tells what `describe` says of the point of a tooltip event over `widget` (widget
// coordinates), or hides the tip where it says nothing. False when `event` is of another kind.
bool answer_tooltip(QWidget& widget, QEvent* event,
                    const std::function<QString(const QPoint&)>& describe);

}  // namespace quorvane::gui
