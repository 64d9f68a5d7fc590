#include "cli/monitor_command.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/command_line.h"
#include "app/signal_watch.h"
#include "cli/pane_printer.h"
#include "cli/stderr_prompt.h"

namespace quorvane::cli {
namespace {

// Shows the panes and captions of the station as prefixed lines, for as long as the returned
// subscriptions live.
std::vector<Subscription> print_station(app::Station& station, PanePrinter& printer) {
    printer.watch(station.raw_pane(), "raw: ");
    printer.watch(station.dx_pane(), "dx: ");
    printer.watch(station.spots_pane(), "spot: ");
    printer.set_flush_request([&printer] {
        QTimer::singleShot(0, QCoreApplication::instance(), [&printer] { printer.flush(); });
    });
    std::vector<Subscription> captions;
    captions.push_back(station.dx().observe_caption(
        [&printer](const std::string& caption) { printer.caption_changed("best: ", caption); }));
    captions.push_back(station.spots().observe_caption(
        [&printer](const std::string& caption) { printer.caption_changed("spots: ", caption); }));
    return captions;
}

}  // namespace

int run_monitor(app::StationConfig config) {
    config.overrides.monitor_on_startup = true;  // toggle_monitoring runs during the startup
    app::SignalNotifier signal_notifier;
    StderrPrompt prompt;
    SystemClock clock;
    app::Station station(std::move(config), prompt, clock);
    if (!station.claim_data_folder())
        return app::kExitRefused;
    PanePrinter printer(stdout);
    const std::vector<Subscription> captions = print_station(station, printer);

    auto finish = [&printer](int status) {
        printer.flush();
        QCoreApplication::exit(status);
    };
    QObject::connect(&signal_notifier, &app::SignalNotifier::caught, [&] {
        // Everything received before the signal is on disk before the program ends.
        station.stop_and_save();
        finish(app::kExitOk);
    });
    QObject::connect(&station.monitor(), &link::Monitor::gave_up, &signal_notifier, [&] {
        // Leave the link's handler first; a service manager restarts the program.
        QTimer::singleShot(0, QCoreApplication::instance(), [&] { finish(app::kExitFailed); });
    });

    station.start();
    printer.flush();
    if (!station.monitor().monitoring())
        return app::kExitRefused;
    return QCoreApplication::exec();
}

}  // namespace quorvane::cli
