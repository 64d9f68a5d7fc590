// What the window program tells Qt about itself before its first window opens.
#pragma once

namespace quorvane::gui {

// The program's name, its desktop entry (quorvane.desktop, which Wayland desktops match the
// window with) and its icon. No display name: Qt would append one to every window title on
// X11 ("Quorvane - V 1.6.5 — Quorvane"), and the titles are exact.
void set_up_application();

}  // namespace quorvane::gui
