/*
 * Builds the parts of the station, starts them in a fixed order and carries field edits to the
 * settings. The data folder is claimed first; the start then loads the options, lays the command
 * line's values over them, opens the history, starts monitoring if asked to and opens the spot
 * socket. After that a front end changes options_ first and calls the matching handler, which
 * works from what it finds there. Learned locators wait in memory for a timer, a monitor stop or
 * save_now; the last two also commit the history.
 */
#include "app/station.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSignalBlocker>
#include <QString>

#include <filesystem>

#include "app/data_folder_lock.h"
#include "app/history_recorder.h"
#include "app/spot_destination.h"
#include "common/text.h"
#include "common/unknown.h"
#include "common/version.h"
#include "dx/history_feed.h"
#include "dx/locator.h"
#include "link/preferred_address.h"
#include "link/udp_spot_socket.h"
#include "settings/data_folder.h"

namespace quorvane::app {
namespace {

constexpr std::string_view kTitlePrefix = "Quorvane - V ";

std::string folder_not_created_text(const std::string& folder) {
    return "The data folder " + folder +
           " cannot be created. Quorvane goes on with the first-run options, and nothing will "
           "be saved.";
}

std::string folder_not_locked_text(const std::string& folder, const std::string& why) {
    return "The data folder " + folder + " cannot be locked (" + why +
           "): another Quorvane program could use it at the same time, and the two would send "
           "the same spots.";
}

std::string config_not_saved_text(const std::string& path, std::string_view why) {
    return "The options cannot be saved in " + path + " (" + std::string(why) +
           "): what is changed holds for this run only.";
}

std::string cannot_open_page_text(const std::string& url) {
    return "Quorvane cannot open the map page here. Open this address in your web browser: " + url;
}

std::string cannot_open_folder_text(const std::string& folder) {
    return "Quorvane cannot open the data folder here. Trace.txt and config.ini are in: " + folder;
}

// The address of a host name, looked up now (blocking); the name itself when it has none, so
// that the socket reports the failure at each send.
std::string resolved_now(const std::string& host) {
    // A numeric address needs no lookup and is returned as typed.
    if (!QHostAddress(QString::fromStdString(host)).isNull())
        return host;
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    if (info.error() != QHostInfo::NoError)
        return host;
    const std::optional<QHostAddress> chosen = link::preferred_address(info.addresses());
    return chosen ? chosen->toString().toStdString() : host;
}

}  // namespace

std::string data_folder_of(const StationConfig& config) {
    return config.data_folder.empty() ? settings::default_data_folder() : config.data_folder;
}

Station::Station(StationConfig config, Prompt& prompt, const Clock& clock)
    : config_(std::move(config)),
      prompt_(prompt),
      clock_(clock),
      data_folder_(data_folder_of(config_)),
      spot_destination_(config_.spot_destination.value_or(default_spot_destination())) {
    // The parts take references to those made before them, which fixes the order: the sender needs
    // the trace, the tracker needs the sender, the processor needs both the tracker and the
    // sender, and the monitor needs the processor. The sender begins with no sink and gets one in
    // open_spot_socket. options_ still holds its initial values here; start() fills it through the
    // same references.
    settings_ = std::make_unique<settings::Settings>(data_folder_);
    trace_ = std::make_unique<log::Trace>(clock_, options_, data_folder_);
    spots_ = std::make_unique<dx::SpotSender>(options_, clock_, *trace_, spots_pane_, nullptr);
    dx_ = std::make_unique<dx::DxTracker>(options_, clock_, *trace_, dx_pane_, *spots_);
    processor_ =
        std::make_unique<aprs::MessageProcessor>(options_, *trace_, *settings_, *dx_, *spots_);
    monitor_ = std::make_unique<link::Monitor>(options_, *trace_, raw_pane_, spots_pane_, prompt_,
                                               *processor_, config_.timing);
    save_learned_now_and_then();
    save_problems_ = settings_->observe_save_problems([this](std::string_view why) {
        trace_->write_trace("** config.ini not saved: " + std::string(why) + " **");
        // With tracing off the pane is the only place the user can learn it.
        if (!save_problem_shown_) {
            // A failing save can come back at each timer tick, so the pane gets one line a run,
            // while the trace is handed every failure.
            save_problem_shown_ = true;
            raw_pane_.append_line(config_not_saved_text(settings_->config_path(), why));
        }
    });
}

void Station::save_learned_now_and_then() {
    // Learned locators now count as pending changes until a flush. The timer writes them in
    // batches, by default every 10000 ms, and skips a tick with nothing pending. It fires only
    // while an event loop runs, so the monitor's stop flushes as well.
    settings_->set_learning_deferred(true);
    learned_save_timer_.setInterval(config_.learned_save_ms);
    QObject::connect(&learned_save_timer_, &QTimer::timeout, this, [this] {
        if (settings_->has_pending_changes())
            settings_->flush();
    });
    learned_save_timer_.start();
    QObject::connect(monitor_.get(), &link::Monitor::state_changed, this,
                     [this](link::LinkState state) {
                         if (state == link::LinkState::kStopped)
                             settings_->flush();
                     });
}

// Defined here because the header only forward-declares DataFolderLock and HistoryRecorder, and a
// unique_ptr needs the complete type to delete what it holds.
Station::~Station() = default;

bool Station::claim_data_folder() {
    // Kept in a member, so that the claim lasts as long as the station and not just for this call.
    folder_lock_ = std::make_unique<DataFolderLock>(data_folder_);
    switch (folder_lock_->take()) {
        case DataFolderLock::Outcome::kHeldByAnother:
            prompt_.error(folder_in_use_text(*folder_lock_));
            return false;
        case DataFolderLock::Outcome::kUnavailable:
            // A folder that cannot be made is told by the start, which goes on without it.
            if (settings::folder_exists(data_folder_))
                prompt_.inform(folder_not_locked_text(data_folder_, folder_lock_->unavailable()));
            return true;
        case DataFolderLock::Outcome::kTaken:
            // The lock can be taken and the folder still refuse writing. The run goes on then, and
            // the user hears what will be lost.
            if (!folder_lock_->not_writable().empty())
                prompt_.inform(folder_not_writable_text(folder_lock_->not_writable()));
            return true;
    }
    return true;
}

// What this run cannot keep in a folder it cannot write.
std::string Station::folder_not_writable_text(const std::string& why) const {
    // The history is named in the warning only when it lies directly in the data folder, compared
    // as paths without resolving links. A history file kept elsewhere, or none at all, is left
    // out.
    const std::string history = history_path();
    const bool history_here =
        !history.empty() && std::filesystem::path(history).parent_path() == data_folder_;
    return "The data folder " + data_folder_ + " cannot be written (" + why +
           "). Nothing Quorvane learns or changes in this run is kept there: not config.ini " +
           "(the options and the learned stations), not Trace.txt" +
           (history_here ? ", not the reception history." : ".");
}

void Station::start() {
    // While this is set the box handlers return at once, so a front end that refills its boxes on
    // fields_changed does not save them back as if the user had clicked.
    loading_ = true;
    spots_->start_counting();
    title_ = std::string(kTitlePrefix) + std::string(kAppVersion);
    const bool folder_made = settings_->init_settings();
    if (folder_made) {
        read_options();
    } else {
        // SpotHost is not read on this path, so spot_destination_ keeps what the constructor
        // chose: the command line's destination or the build's default.
        use_first_run_values();
        prompt_.error(folder_not_created_text(data_folder_));
    }
    // The command line's values go on last, so they win. They also come after read_options, which
    // may save the mode: what it saves is the file's meaning and not an override.
    apply_overrides();
    tell_fields_changed();
    // Without the folder nothing is saved, as the user was just told: the history neither.
    if (folder_made || config_.history_file)
        open_history();
    if (options_.monitor_on_startup)
        monitor_->toggle_monitoring();
    open_spot_socket();
    trace_->write_trace(title_);
    loading_ = false;
}

void Station::read_options() {
    for (const OptionKey& row : kOptionKeys) {
        const std::string value = settings_->read_option(row.key, row.missing_value);
        // A key missing from the file arrives here as the row's missing_value, so each row sets
        // its option either way.
        set_option_from_text(options_, row, value);
        // A file that says neither mode says client mode from now on.
        if (row.field.flag == &Options::server && value == kUnknown)
            save_option(row);
    }
    // Not a field of the window: where the spots go.
    spot_destination_ =
        choose_spot_destination(config_.spot_destination, settings_->read_option("SpotHost", ""));
}

void Station::use_first_run_values() {
    for (const OptionKey& row : kOptionKeys) {
        // Rows without a first-run value leave the option as options_ was constructed.
        if (row.first_run_value)
            set_option_from_text(options_, row, *row.first_run_value);
    }
}

// The command line's values, cleaned as the fields would clean them when left.
void Station::apply_overrides() {
    config_.overrides.apply_to(options_);
    keep_one_source();
}

void Station::open_spot_socket() {
    if (!config_.send_spots)
        return;
    // A copy, so that spot_destination_ keeps the host name for map_page_url even when the socket
    // is given the looked-up address.
    SpotDestination destination = spot_destination_;
    if (config_.resolve_spot_host_at_start)
        destination.host = resolved_now(destination.host);
    auto socket = std::make_unique<link::UdpSpotSocket>(destination);
    socket->bind();
    // The sender is given a plain pointer, which stays valid when ownership moves to the member
    // below. spot_socket_ is declared before spots_, so the socket is destroyed after the sender
    // that uses it.
    spots_->set_sink(socket.get());
    spot_socket_ = std::move(socket);
}

std::string Station::history_path() const {
    if (!config_.keep_history)
        return {};
    return config_.history_file.value_or(history::history_file_in(data_folder_));
}

// Before monitoring starts: the spots of the last minutes are taken from the history first, so
// that a restart does not spot those stations again.
void Station::open_history() {
    // A recorder that already exists is kept, so a second call neither replaces it nor connects it
    // twice.
    if (!config_.keep_history || history_)
        return;
    history_ = std::make_unique<HistoryRecorder>(history_path(), *dx_, options_, *trace_, raw_pane_,
                                                 config_.history_timing);
    if (config_.restore_recent_spots)
        dx::restore_recent_spots(*dx_, history_->store(), clock_.now());
    // What came in before a stop is written at once.
    connect(monitor_.get(), &link::Monitor::state_changed, history_.get(),
            [this](link::LinkState state) {
                // The recorder is the context of this connection, so the connection ends with it.
                // The monitor is destroyed later and can no longer reach a recorder that is gone.
                if (state == link::LinkState::kStopped)
                    history_->commit();
            });
}

void Station::callsign_left() {
    // Cleaning comes first, so that the redrawn field and the saved value are the same text.
    clean_field(&Options::callsign);
    tell_fields_changed();
    save_option(&Options::callsign);
}

void Station::locator_left() {
    clean_field(&Options::locator);
    tell_fields_changed();
    // A text that is no valid locator stays in options_ and in the field, but config.ini keeps the
    // one saved before.
    if (dx::is_valid_locator(options_.locator))
        save_option(&Options::locator);
}

void Station::qrg_left() {
    clean_field(&Options::qrg);
    tell_fields_changed();
    // An empty problem text means that the field is saved; otherwise the text is shown and
    // config.ini keeps its earlier value.
    save_checked(&Options::qrg,
                 is_number_text(options_.qrg) ? std::string() : std::string(kWrongFrequencyText));
}

void Station::ip_address_left() {
    save_option(&Options::ip_address);
}
void Station::port_left() {
    save_option(&Options::port);
}
void Station::conn_string_left() {
    save_option(&Options::conn_string);
}

void Station::server_clicked() {
    if (loading_)
        return;
    // The new state of the box is already in options_. The KISS box is cleared before the fields
    // are told, so that one redraw shows both boxes right. Unticking the server box leaves KISS
    // alone.
    if (options_.server && options_.kiss) {
        options_.kiss = false;
        save_option(&Options::kiss);
    }
    tell_fields_changed();  // the layout follows the box
    save_option(&Options::server);
}

void Station::auto_mon_clicked() {
    if (loading_)
        return;
    save_option(&Options::monitor_on_startup);
}

void Station::trace_clicked() {
    if (loading_)
        return;
    // Ticking the box begins a new trace: the old file goes first, then the title line is written
    // again, as at startup. Unticking only saves the choice and leaves the file in place.
    if (options_.trace) {
        trace_->delete_file();
        save_option(&Options::trace);
        trace_->write_trace(title_);
    } else {
        save_option(&Options::trace);
    }
}

void Station::map_choice_made() {
    save_option(&Options::map_period);
    save_option(&Options::map_range);
}

void Station::help_callsign() {
    prompt_.inform(kHelpCallsignText);
}
void Station::help_qrg() {
    prompt_.inform(kHelpQrgText);
}

void Station::help_locator() {
    if (prompt_.ask_yes_no(kHelpLocatorText)) {
        const std::string url = map_page_url();
        open_or_tell(url, cannot_open_page_text(url));
    }
}

void Station::stop_and_save() {
    // The toggle works both ways: without this check, a station that is already stopped would
    // start monitoring just as the run ends.
    if (monitor_->monitoring())
        monitor_->toggle_monitoring();
    // Needed even after a stop: when monitoring was off, no change of state has written anything.
    save_now();
}

void Station::save_now() {
    if (history_) {
        // Nothing is redrawn from it any more: the program is ending.
        const QSignalBlocker quiet(history_.get());
        history_->commit();
    }
    settings_->flush();
}

void Station::reset_dx() {
    dx_->reset_best();
}
void Station::reset_spots() {
    spots_->reset();
}

void Station::view_trace() {
    open_or_tell(data_folder_, cannot_open_folder_text(data_folder_));
}

std::string Station::map_page_url() const {
    // The page is asked for on the spot host but without the spot port, which belongs to the
    // datagrams.
    return "http://" + url_host(spot_destination_.host) + std::string(kMapPagePath);
}

void Station::set_document_opener(std::function<bool(const std::string& target)> opener) {
    open_document_ = std::move(opener);
}

// Without a desktop that takes it (no browser, no file manager), the user opens it by hand.
void Station::open_or_tell(const std::string& target, const std::string& cannot_open_text) {
    // The test for an unset opener must come first, because calling an empty std::function throws.
    if (!open_document_ || !open_document_(target))
        prompt_.inform(cannot_open_text);
}

void Station::save_option(std::string Options::*field) {
    save_option(option_key_of(field));
}
void Station::save_option(bool Options::*field) {
    save_option(option_key_of(field));
}
void Station::save_option(const OptionKey& row) {
    // The value is read from options_ at this moment, so a caller must change and clean the field
    // before saving it.
    settings_->write_option(row.key, option_text(options_, row));
}

void Station::clean_field(std::string Options::*field) {
    clean_option(options_, option_key_of(field));
}

void Station::tell_fields_changed() {
    emit fields_changed();
}

}  // namespace quorvane::app
