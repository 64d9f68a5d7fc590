// The running station: builds and wires every component, runs startup, and handles the fields.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "aprs/message_processor.h"
#include "common/clock.h"
#include "common/options.h"
#include "common/prompt.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "link/link_timing.h"
#include "link/monitor.h"
#include "log/pane.h"
#include "log/trace.h"
#include "settings/settings.h"

namespace quorvane::app {

// Option values given on the command line for this run only (never saved).
struct OptionOverrides {
    std::optional<std::string> callsign, locator, qrg, ip_address, port, conn_string;
    std::optional<bool> server;
};

struct StationConfig {
    std::string data_folder;  // empty: the per-user folder
    std::optional<SpotDestination> spot_destination;  // --spot-host; else SpotHost or the default
    OptionOverrides overrides;
    link::LinkTiming timing;
    bool send_spots = true;   // false: spots are counted and shown, not sent
};

class Station {
public:
    Station(StationConfig config, Prompt& prompt, const Clock& clock);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The startup sequence: counters, title, settings, fields, auto-start, spot socket, title
    // line in the trace.
    void start();
    bool loading() const { return loading_; }
    const std::string& title() const { return title_; }

    // The option fields' working values; a front end writes what the user types here.
    Options& options() { return options_; }
    bool server_layout() const { return options_.server; }

    // Option fields: called when a text field loses focus or a box is clicked (after the box's
    // new state is in options()).
    void callsign_left();
    void locator_left();
    void qrg_left();
    void ip_address_left();
    void port_left();
    void conn_string_left();
    void server_clicked();
    void auto_mon_clicked();
    void trace_clicked();
    void help_callsign();
    void help_qrg();
    void help_locator();

    void reset_dx();     // CBResetDx
    void reset_spots();  // CBResetSpots
    void view_trace();   // LViewTrace: opens the data folder

    std::string map_page_url() const;
    const SpotDestination& spot_destination() const { return spot_destination_; }

    // The shell's open: a front end that can show documents sets it.
    void set_document_opener(std::function<void(const std::string& target)> opener);
    // Told when options() changed outside the user's typing (startup, upper-casing, layout).
    void set_fields_observer(std::function<void()> observer);

    log::Pane& raw_pane() { return raw_pane_; }
    log::Pane& dx_pane() { return dx_pane_; }
    log::Pane& spots_pane() { return spots_pane_; }
    log::Trace& trace() { return *trace_; }
    settings::Settings& settings() { return *settings_; }
    dx::SpotSender& spots() { return *spots_; }
    dx::DxTracker& dx() { return *dx_; }
    aprs::MessageProcessor& processor() { return *processor_; }
    link::Monitor& monitor() { return *monitor_; }

private:
    StationConfig config_;
    Prompt& prompt_;
    const Clock& clock_;
    Options options_;
    bool loading_ = false;
    std::string title_ = "Quorvane";
    SpotDestination spot_destination_;
    log::Pane raw_pane_, dx_pane_, spots_pane_;
    std::unique_ptr<settings::Settings> settings_;
    std::unique_ptr<log::Trace> trace_;
    std::unique_ptr<dx::DatagramSink> spot_socket_;
    std::unique_ptr<dx::SpotSender> spots_;
    std::unique_ptr<dx::DxTracker> dx_;
    std::unique_ptr<aprs::MessageProcessor> processor_;
    std::unique_ptr<link::Monitor> monitor_;
    std::function<void(const std::string&)> open_document_;
    std::function<void()> fields_observer_;
};

}  // namespace quorvane::app
