/*
 * Stores each reach in kilometres as the data of its combo box entry, with 0 for the automatic
 * one.
 */
#include "gui/map_range.h"

#include <algorithm>

namespace quorvane::gui {

QComboBox* make_range_box(const char* object_name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(object_name));
    box->addItem(QStringLiteral("Automatic"), 0);
    for (const int km : kMapRangesKm)
        box->addItem(QStringLiteral("%1 km").arg(km), km);
    return box;
}

int range_of(const QComboBox& box) {
    return box.currentData().toInt();
}

void show_range(QComboBox& box, int km) {
    // For 500, which is not offered, findData gives -1, raised to 0, the index of "Automatic".
    box.setCurrentIndex(std::max(0, box.findData(km)));
}

}  // namespace quorvane::gui
