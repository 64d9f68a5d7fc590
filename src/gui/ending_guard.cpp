#include "gui/ending_guard.h"

#include <QCoreApplication>

#include <cstdlib>

namespace quorvane::gui {
namespace {

// The station to save when the program is ended by exit() from inside the event loop: Qt's
// answer to a broken X connection. Its stack objects are never destroyed then.
app::Station* g_station_at_exit = nullptr;

extern "C" void save_station_at_exit() {
    if (g_station_at_exit != nullptr)
        g_station_at_exit->save_now();
}

}  // namespace

EndingGuard::EndingGuard(app::Station& station, QObject* parent) : QObject(parent) {
    // Registered once, and late: exit() runs it before the destructors of everything that was
    // made before it, the parts of Qt the station may still touch among them.
    static const bool registered = std::atexit(save_station_at_exit) == 0;
    if (registered)
        g_station_at_exit = &station;
    connect(&caught_signals_, &app::SignalNotifier::caught, this, [&station] {
        station.stop_and_save();
        QCoreApplication::quit();
    });
}

EndingGuard::~EndingGuard() {
    g_station_at_exit = nullptr;
}

}  // namespace quorvane::gui
