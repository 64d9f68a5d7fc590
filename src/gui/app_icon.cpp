#include "gui/app_icon.h"

// The resources live in a static library: naming them here keeps the linker from dropping them.
static void init_gui_resources() {
    Q_INIT_RESOURCE(quorvane_gui);
}

namespace quorvane::gui {

QIcon app_icon() {
    init_gui_resources();
    return QIcon(QStringLiteral(":/quorvane/quorvane.svg"));
}

}  // namespace quorvane::gui
