// A picture of the window for the documentation, taken when the environment asks for one.
#pragma once

class QWidget;

namespace quorvane::gui {

// When QUORVANE_GRAB_WINDOW names a PNG file, saves a picture of `window` there after
// QUORVANE_GRAB_AFTER_MS milliseconds (default 5000) and ends the program. Used by
// scripts/screenshot.sh; not an option a user needs.
void grab_window_if_asked(QWidget& window);

}  // namespace quorvane::gui
