// config.ini in the data folder: the options in [OPTIONS] and the learned locators in [STATIONS].
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvane::settings {

class IniFile;

// The per-user data folder: $XDG_CONFIG_HOME/Quorvane, by default ~/.config/Quorvane.
std::string default_data_folder();

// The store of config.ini. Reads see changes made on disk by others; writes reach the disk
// before they return (unless saving is deferred), replacing the file atomically.
class Settings {
  public:
    explicit Settings(std::string data_folder);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Creates the data folder (parents too, mode 0700) and, when absent, the first-run
    // config.ini (mode 0600). False when the folder cannot be created.
    bool init_settings();

    const std::string& data_folder() const { return data_folder_; }
    std::string config_path() const { return data_folder_ + "/config.ini"; }

    // [OPTIONS]: the value of `key` (trimmed, at most 1023 characters), or `missing_value`.
    std::string read_option(std::string_view key, std::string_view missing_value);
    void write_option(std::string_view key, std::string_view value);

    // [STATIONS]: the first six characters of the stored value, or "?".
    std::string lookup_station_locator(std::string_view callsign);
    // Refuses keys and values that could change the file's structure; writes nothing then.
    void store_station_locator(std::string_view callsign, std::string_view locator);

    // Deferred saving keeps changes in memory until flush() (a replay saves once, at its end).
    void set_deferred_saving(bool deferred);
    // Writes pending changes now; does nothing when there are none.
    void flush();
    bool has_pending_changes() const;
    // Drops the pending changes, so that config.ini stays as it is (a replay that may not save
    // it because another program holds the data folder).
    void discard_pending();

  private:
    std::string data_folder_;
    std::unique_ptr<IniFile> file_;
};

}  // namespace quorvane::settings
