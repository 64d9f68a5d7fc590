/*
 * Gives Qt the application name, desktop file name and default window icon through static setters
 * on QApplication.
 */
#include "gui/application_setup.h"

#include <QApplication>

#include "gui/app_icon.h"

namespace quorvane::gui {

void set_up_application() {
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    QApplication::setWindowIcon(app_icon());
}

}  // namespace quorvane::gui
