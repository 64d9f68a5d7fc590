// config.ini on disk, held parsed in memory. Every read first checks whether the file changed
// on disk (another copy of the program, a hand edit) and reads it again only then; every write
// reaches the disk before it returns, unless saving is deferred.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/disk_file.h"
#include "settings/file_store.h"
#include "settings/ini_document.h"

namespace quorvane::settings {

enum class WriteResult {
    kSaved,         // on disk
    kKeptForLater,  // saving is deferred: in memory until flush()
    kUnchanged,     // the key already held this value: nothing written
    kRefused,       // see refusal_of(): nothing written
    kNotSaved,      // the disk refused; the change is dropped, the old file is whole
};

class IniFile {
  public:
    // The file at `path` in `store`.
    explicit IniFile(std::string path, FileStore& store = disk_store());

    const std::string& path() const { return path_; }

    // The profile value of the key (see profile_value), or nothing when it is absent. A missing
    // or unreadable file reads as all keys absent.
    std::optional<std::string> read(std::string_view section, std::string_view key);

    // When a write reaches the disk: at once, or with the next write saved at once or flush().
    enum class Saving { kNow, kLater };

    [[nodiscard]] WriteResult write(std::string_view section, std::string_view key,
                                    std::string_view value, Saving saving = Saving::kNow);

    // While deferred, writes stay in memory (and are seen by reads) until flush(). Switching
    // it off flushes.
    void set_deferred_saving(bool deferred);
    bool deferred_saving() const { return deferred_; }
    bool has_pending_changes() const { return !pending_.empty(); }

    // Saves the pending changes over whatever is on disk now. True when nothing is pending
    // afterwards because it was saved. On failure they are not saved later either (the file
    // stays as it is), but reads still see them for as long as this object lives: what was
    // learned goes on serving the run. A change saved at once that fails is dropped.
    [[nodiscard]] bool flush();
    // Why the last save failed ("the file is read-only", or the system's words); empty after a
    // save that succeeded.
    const std::string& last_failure() const { return last_failure_; }
    // Drops the pending changes: the next read shows the file as it is on disk.
    void discard_pending() { forget_unsaved(); }

  private:
    struct PendingWrite {
        std::string section;
        std::string key;
        std::string value;
    };

    void refresh();
    void look_at_disk();
    void load(const FileStamp& stamp);
    void reapply_pending();
    void remember_pending(std::string_view section, std::string_view key, std::string_view value);
    bool save();
    void keep_unsaved();
    void forget_unsaved();
    static std::string slot_of(std::string_view section, std::string_view key);

    std::string path_;
    FileStore& store_;
    IniDocument document_;
    bool loaded_ = false;
    FileStamp stamp_;  // of the file document_ was read from or saved as
    // False while a change by someone else could still leave stamp_ as it is (it came within
    // the file system clock's resolution of our read); the bytes are compared then.
    bool stamp_trusted_ = false;
    std::string unverified_bytes_;
    bool unreadable_ = false;  // it exists but cannot be read: never overwrite it blindly
    bool deferred_ = false;
    std::vector<PendingWrite> pending_;
    std::unordered_map<std::string, std::size_t> pending_slot_;  // by section "\n" key, upper
    // Pending changes a save refused, by slot: seen by reads, never saved.
    std::unordered_map<std::string, std::string> kept_unsaved_;
    std::string last_failure_;
};

}  // namespace quorvane::settings
