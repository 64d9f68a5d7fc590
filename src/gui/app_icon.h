// The program's icon (an antenna sending waves), for the window and the tray.
#pragma once

#include <QIcon>

namespace quorvane::gui {

// Drawn from the SVG in the program's resources; empty when Qt's SVG support is not installed.
QIcon app_icon();

}  // namespace quorvane::gui
