/*
 * Answers a widget's tooltip events with a text that depends on the point under the pointer.
 */
#include "gui/hover_tip.h"

#include <QHelpEvent>
#include <QToolTip>

namespace quorvane::gui {

bool answer_tooltip(QWidget& widget, QEvent* event,
                    const std::function<QString(const QPoint&)>& describe) {
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = describe(help->pos());
    if (text.isEmpty()) {
        // A tip still showing from another spot must not linger over an empty one.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, &widget);
    }
    return true;
}

}  // namespace quorvane::gui
