// The window's choice of how far the receptions map reaches.
#pragma once

#include <QComboBox>
#include <array>

namespace quorvane::gui {

// The fixed reaches offered after "Automatic" (as far as the farthest station), in kilometres:
// rings the map draws anyway, so that the outer ring is the one chosen.
inline constexpr std::array<int, 5> kMapRangesKm{400, 800, 1600, 3200, 6400};

// A box offering "Automatic" and the fixed reaches, showing "Automatic".
QComboBox* make_range_box(const char* object_name, QWidget* parent);

// The reach the box shows, in kilometres; 0: automatic.
int range_of(const QComboBox& box);

// Shows `km` when the box offers it, else "Automatic".
void show_range(QComboBox& box, int km);

}  // namespace quorvane::gui
