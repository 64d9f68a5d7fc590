#include "gui/focus_out_filter.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QWidget>

namespace quorvane::gui {

FocusOutFilter::FocusOutFilter(QWidget* watched, std::function<void()> on_left)
    : QObject(watched), on_left_(std::move(on_left)) {
    watched->installEventFilter(this);
}

bool FocusOutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Handled after the focus change is complete: the handler may open a message box,
            // which must not run inside the focus change.
            QMetaObject::invokeMethod(
                this, [this] { on_left_(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane::gui
