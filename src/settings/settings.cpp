/*
 * Maps options and station locators to two sections of one ini file and reports saves that fail.
 * Reads and writes go through a single IniFile, so options and locators share its pending changes:
 * an option saved at once takes waiting locators to disk with it. Most write results pass through
 * note_saved(), which keeps observers from hearing the same problem again and again.
 */
#include "settings/settings.h"

#include "common/options.h"
#include "common/unknown.h"
#include "settings/data_folder.h"
#include "settings/file_store.h"
#include "settings/ini_file.h"

namespace quorvane::settings {
namespace {

constexpr std::string_view kOptionsSection = "OPTIONS";
constexpr std::string_view kStationsSection = "STATIONS";
constexpr std::size_t kLocatorLength = 6;

}  // namespace

// The order of the members matters: config_path() reads data_folder_, and IniFile keeps a
// reference to the store, so both must be set before file_ is made.
Settings::Settings(std::string data_folder, FileStore* store)
    : data_folder_(std::move(data_folder)),
      store_(store ? *store : disk_store()),
      file_(std::make_unique<IniFile>(config_path(), store_)) {}

// A replay that ends without flushing, or a monitor that stops, still keeps what it learned.
Settings::~Settings() {
    (void)file_->flush();
}

bool Settings::init_settings() {
    if (!create_folder_tree(data_folder_))
        return false;
    if (store_.stamp_of(config_path()).exists)
        return true;  // left as it is, however few keys
    const bool was_deferred = file_->deferred_saving();
    file_->set_deferred_saving(true);  // the nine keys in one save
    for (const OptionKey& option : kOptionKeys) {
        if (option.first_run_value)
            (void)file_->write(kOptionsSection, option.key, *option.first_run_value);
    }
    // Flushed here because set_deferred_saving() discards the outcome of its own flush, which then
    // finds nothing pending. A failed save is told to observers but does not change the return
    // value, which speaks only of the folder.
    note_saved(file_->flush());
    file_->set_deferred_saving(was_deferred);
    return true;
}

std::string Settings::read_option(std::string_view key, std::string_view missing_value) {
    std::optional<std::string> value = file_->read(kOptionsSection, key);
    return value ? std::move(*value) : std::string(missing_value);
}

void Settings::write_option(std::string_view key, std::string_view value) {
    note_saved(file_->write(kOptionsSection, key, value) != WriteResult::kNotSaved);
}

std::string Settings::lookup_station_locator(std::string_view callsign) {
    const std::optional<std::string> value = file_->read(kStationsSection, callsign);
    // The empty check guards front(). Any value starting with the unknown mark counts as unknown,
    // not just the mark alone.
    if (!value || (!value->empty() && value->front() == kUnknown.front())) {
        return std::string(kUnknown);
    }
    // The locator is stored at full length and cut only here: "JO62QM15" is returned as "JO62QM",
    // and a shorter one comes back whole.
    return value->substr(0, kLocatorLength);
}

void Settings::store_station_locator(std::string_view callsign, std::string_view locator) {
    const IniFile::Saving saving =
        learning_deferred_ ? IniFile::Saving::kLater : IniFile::Saving::kNow;
    note_saved(file_->write(kStationsSection, callsign, locator, saving) != WriteResult::kNotSaved);
}

void Settings::set_deferred_saving(bool deferred) {
    file_->set_deferred_saving(deferred);
}

void Settings::flush() {
    note_saved(file_->flush());
}

void Settings::note_saved(bool saved) {
    if (saved) {
        // "Saved" also covers writes that were unchanged, refused or kept for later, none of which
        // reached the disk. Only an empty last_failure() shows that a save worked, so only then
        // may the same problem be told again.
        if (file_->last_failure().empty())
            told_problem_.clear();
        return;
    }
    if (file_->last_failure() == told_problem_)
        return;
    // Set before notifying, so an observer that writes again and fails for the same reason is not
    // called a second time.
    told_problem_ = file_->last_failure();
    save_problems_.notify(told_problem_);
}

bool Settings::has_pending_changes() const {
    return file_->has_pending_changes();
}

void Settings::discard_pending() {
    file_->discard_pending();
}

}  // namespace quorvane::settings
