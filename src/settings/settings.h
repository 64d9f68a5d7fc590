// config.ini in the data folder: the options in [OPTIONS] and the learned locators in [STATIONS].
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/observable.h"

namespace quorvane::settings {

class FileStore;
class IniFile;

// The per-user data folder: $XDG_CONFIG_HOME/Quorvane, by default ~/.config/Quorvane.
std::string default_data_folder();

// The settings file in a data folder: config.ini.
inline std::string config_file_in(const std::string& data_folder) {
    return data_folder + "/config.ini";
}

// The store of config.ini. Reads see changes made on disk by others; writes reach the disk
// before they return (unless saving is deferred), replacing the file atomically.
class Settings {
  public:
    // config.ini in `data_folder`, read and saved through `store` (the disk when none).
    explicit Settings(std::string data_folder, FileStore* store = nullptr);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Creates the data folder (parents too, mode 0700) and, when absent, the first-run
    // config.ini (mode 0600). False when the folder cannot be created.
    bool init_settings();

    const std::string& data_folder() const { return data_folder_; }
    std::string config_path() const { return config_file_in(data_folder_); }

    // [OPTIONS]: the value of `key` (trimmed, at most 1023 characters), or `missing_value`.
    std::string read_option(std::string_view key, std::string_view missing_value);
    void write_option(std::string_view key, std::string_view value);

    // [STATIONS]: the first six characters of the stored value, or "?".
    std::string lookup_station_locator(std::string_view callsign);
    // Refuses keys and values that could change the file's structure; writes nothing then.
    void store_station_locator(std::string_view callsign, std::string_view locator);

    // Deferred saving keeps changes in memory until flush() (a replay saves once, at its end).
    void set_deferred_saving(bool deferred);
    // Learned locators wait in memory for flush() or the next option saved, so that a busy
    // receiver does not rewrite config.ini for every new station; options are saved at once.
    // Where the file refuses them (read-only, a full disk), it stays as it is, and they still
    // answer look-ups for the rest of the run.
    void set_learning_deferred(bool deferred) { learning_deferred_ = deferred; }
    // Writes pending changes now; does nothing when there are none.
    void flush();

    // Told when a change could not be saved, with why ("the file is read-only", or the system's
    // words): once, and again only after a save that succeeded or for another reason.
    using SaveProblems = Observable<std::string_view /*why*/>;
    Subscription observe_save_problems(SaveProblems::Observer observer) {
        return save_problems_.subscribe(std::move(observer));
    }
    bool has_pending_changes() const;
    // Drops the pending changes, so that config.ini stays as it is (a replay that may not save
    // it because another program holds the data folder).
    void discard_pending();

  private:
    void note_saved(bool saved);

    std::string data_folder_;
    FileStore& store_;
    std::unique_ptr<IniFile> file_;
    bool learning_deferred_ = false;
    std::string told_problem_;  // the save problem told last; empty after a save
    SaveProblems save_problems_;
};

}  // namespace quorvane::settings
