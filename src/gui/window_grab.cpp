/*
 * Saves the window as a PNG after a delay and ends the program, with exit code 0 if the picture
 * was saved and 1 if not.
 */
#include "gui/window_grab.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace quorvane::gui {

void grab_window_if_asked(QWidget& window) {
    const QString path = qEnvironmentVariable("QUORVANE_GRAB_WINDOW");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay_ms = qEnvironmentVariableIntValue("QUORVANE_GRAB_AFTER_MS", &ok);
    if (!ok || delay_ms < 0)
        delay_ms = 5000;
    // With the window as context, the timer's call is dropped if the window is destroyed first.
    QTimer::singleShot(delay_ms, &window, [&window, path] {
        const bool saved = window.grab().save(path, "PNG");
        if (!saved)
            std::fprintf(stderr, "quorvane: cannot save %s\n", qPrintable(path));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace quorvane::gui
