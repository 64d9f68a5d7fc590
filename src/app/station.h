// The running station: builds and wires every component, runs startup, and handles the fields.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/recorder_timing.h"
#include "aprs/message_processor.h"
#include "common/clock.h"
#include "common/option_overrides.h"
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

class DataFolderLock;
class HistoryRecorder;

struct StationConfig {
    std::string data_folder;                          // empty: the per-user folder
    std::optional<SpotDestination> spot_destination;  // --spot-host; else SpotHost or the default
    OptionOverrides overrides;                        // values for this run only (never saved)
    link::LinkTiming timing;
    bool send_spots = true;  // false: spots are counted and shown, not sent
    // Look the spot host's name up once, blocking, at startup (a replay has no event loop to
    // wait for an answer).
    bool resolve_spot_host_at_start = false;
    // Learned locators are saved at most this often while the event loop runs (and at stop and
    // at exit): a busy receiver learns many stations a second.
    int learned_save_ms = 10000;
    // The reception history: kept in `history_file`, or in the data folder's history.sqlite
    // when none is named; not kept at all when `keep_history` is false.
    bool keep_history = true;
    std::optional<std::string> history_file;
    // Take the spots of the last 15 minutes back from the history at the start (not in a
    // replay, whose times are the log's, not the wall clock's).
    bool restore_recent_spots = true;
    RecorderTiming history_timing;
};

// The data folder a configuration names, or the per-user one.
std::string data_folder_of(const StationConfig& config);

// The texts the option fields and the startup show.
inline constexpr std::string_view kWrongFrequencyText =
    "Wrong frequency format. Enter it as MHz dot kHz, like 144.800 or 144.390";
inline constexpr std::string_view kHelpCallsignText =
    "Enter your amateur radio callsign. You must be a licensed radio amateur to use this "
    "program.";
inline constexpr std::string_view kHelpQrgText =
    "Enter the frequency in MHz in which your radio is receiving APRS. For instance 144.800, "
    "144.390, etc.";
inline constexpr std::string_view kHelpLocatorText =
    "Enter your QTH locator / grid square (six characters, like JM19HN, MN23AB...) Would you "
    "like to calculate it using Google Maps?";
inline constexpr std::string_view kMapPagePath = "/callbook/gmap.php";

class Station : public QObject {
    Q_OBJECT

  public:
    Station(StationConfig config, Prompt& prompt, const Clock& clock);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Takes the data folder for the whole run (the window, the monitor), before start(). False,
    // after telling the user which program holds it, when another one does. Else true, after
    // telling what will not be kept when the folder cannot be written, or that it cannot be
    // locked.
    bool claim_data_folder();

    // The startup sequence: counters, title, settings, fields, auto-start, spot socket, title
    // line in the trace.
    void start();
    bool loading() const { return loading_; }
    const std::string& title() const { return title_; }
    // Where config.ini and Trace.txt lie.
    const std::string& data_folder() const { return data_folder_; }
    const Clock& clock() const { return clock_; }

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
    // The KISS TNC's fields (station_kiss_fields.cpp). The KISS box and the server box exclude
    // each other: ticking one clears and saves the other.
    void kiss_clicked();
    void kiss_link_chosen();  // over TCP or on a serial device
    void kiss_host_left();
    void kiss_port_left();
    void kiss_device_left();
    void kiss_baud_left();
    void auto_mon_clicked();
    void trace_clicked();
    // The map window's period or range was chosen (options() holds both): kept for the next run.
    void map_choice_made();
    void help_callsign();
    void help_qrg();
    void help_locator();

    // The end of a run that a signal or a lost display asks for: monitoring is stopped as the
    // stop button does, then everything held is written.
    void stop_and_save();
    // Writes what is held in memory now: the history's queued receptions and the learned
    // locators. Runs no event loop, so that it serves while the program is being ended.
    void save_now();

    void reset_dx();     // CBResetDx
    void reset_spots();  // CBResetSpots
    void view_trace();   // LViewTrace: opens the data folder

    std::string map_page_url() const;
    const SpotDestination& spot_destination() const { return spot_destination_; }

    // The shell's open, true when the desktop took the target: a front end that can show
    // documents sets it. When it cannot, the user is told where to go by hand.
    void set_document_opener(std::function<bool(const std::string& target)> opener);

    log::Pane& raw_pane() { return raw_pane_; }
    log::Pane& dx_pane() { return dx_pane_; }
    log::Pane& spots_pane() { return spots_pane_; }
    log::Trace& trace() { return *trace_; }
    settings::Settings& settings() { return *settings_; }
    dx::SpotSender& spots() { return *spots_; }
    dx::DxTracker& dx() { return *dx_; }
    aprs::MessageProcessor& processor() { return *processor_; }
    link::Monitor& monitor() { return *monitor_; }
    // The reception history, from start() on; none when this run keeps none.
    HistoryRecorder* history() { return history_.get(); }
    // Where the history is kept, or empty when this run keeps none.
    std::string history_path() const;

  signals:
    // options() changed outside the user's typing (startup, upper-casing, layout).
    void fields_changed();

  private:
    void read_options();
    void use_first_run_values();
    void apply_overrides();
    // A KISS TNC replaces client and server mode: the packets are parsed as a client's.
    void keep_one_source();
    void open_spot_socket();
    void open_history();
    // Saves what the field holds under its key.
    void save_option(std::string Options::*field);
    void save_option(bool Options::*field);
    void save_option(const OptionKey& row);
    // Saves the field when `problem` is empty, else tells it and saves nothing.
    void save_checked(std::string Options::*field, const std::string& problem);
    // Cleans a typed text as leaving its field does.
    void clean_field(std::string Options::*field);
    void tell_fields_changed();
    void save_learned_now_and_then();
    void open_or_tell(const std::string& target, const std::string& cannot_open_text);
    std::string folder_not_writable_text(const std::string& why) const;

    StationConfig config_;
    Prompt& prompt_;
    const Clock& clock_;
    std::string data_folder_;
    // Declared before what writes into the folder, so that it is let go of after them.
    std::unique_ptr<DataFolderLock> folder_lock_;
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
    QTimer learned_save_timer_;
    Subscription save_problems_;
    bool save_problem_shown_ = false;  // in the raw pane, once a run
    // After the tracker it listens to, so that it goes (and writes its last batch) first.
    std::unique_ptr<HistoryRecorder> history_;
    std::function<bool(const std::string&)> open_document_;
};

}  // namespace quorvane::app
