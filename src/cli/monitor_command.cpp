#include "cli/monitor_command.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/signal_watch.h"
#include "cli/pane_printer.h"
#include "cli/stderr_prompt.h"
#include "common/text.h"
#include "web/dashboard.h"
#include "web/listen_address.h"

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

void tell(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "quorvane-cli: %s\n", text.c_str());
}

// A server port of 0 took a free one: the device (or a test) is told which.
void tell_free_server_port(app::Station& station) {
    const std::uint16_t port = station.monitor().listening_port();
    if (station.options().server && trim_blanks(station.options().port) == "0" && port != 0)
        tell("the APRS server listens on port " + std::to_string(port));
}

// The dashboard of --http or HttpListen; none when neither names one. Told on standard error
// where it listens, or why it cannot (then `refused` is set).
std::unique_ptr<web::Dashboard> open_dashboard(app::Station& station, bool& refused) {
    const std::string& wanted = station.options().http_listen;
    if (trim_blanks(wanted).empty())
        return nullptr;
    const std::optional<web::ListenAddress> where = web::parse_listen_address(wanted);
    if (!where) {
        tell("HttpListen wants " + std::string(web::kListenAddressForm) + ", not '" + wanted + "'");
        refused = true;
        return nullptr;
    }
    auto dashboard = std::make_unique<web::Dashboard>(station);
    if (!dashboard->listen(*where)) {
        tell("the dashboard cannot listen on " +
             web::listen_address_text(where->address, where->port) + ": " +
             dashboard->error_text().toStdString());
        refused = true;
        return nullptr;
    }
    tell("dashboard on http://" + web::listen_address_text(where->address, dashboard->port()) +
         "/");
    return dashboard;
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
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [&] { finish(app::kExitStoppedByItself); });
    });

    station.start();
    printer.flush();
    if (!station.monitor().monitoring())
        return app::kExitRefused;
    tell_free_server_port(station);
    bool refused = false;
    const std::unique_ptr<web::Dashboard> dashboard = open_dashboard(station, refused);
    if (refused) {
        station.monitor().toggle_monitoring();
        printer.flush();
        return app::kExitRefused;
    }
    return QCoreApplication::exec();
}

}  // namespace quorvane::cli
