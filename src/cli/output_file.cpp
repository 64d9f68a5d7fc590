#include "cli/output_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "app/data_folder_lock.h"
#include "common/atomic_file.h"
#include "history/history.h"
#include "settings/settings.h"

namespace quorvane::cli {
namespace {

// What a path names: the file itself (device and inode), or, for a file that is not there yet,
// its folder and its name there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;  // empty for a file that is there
    bool operator==(const FileIdentity&) const = default;
};

// None when not even the folder is there: then the path is no file at all.
std::optional<FileIdentity> identity_of(const std::string& path) {
    const std::string target = link_target(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return FileIdentity{st.st_dev, st.st_ino, {}};
    if (::stat(folder_of(target).c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, std::filesystem::path(target).filename().string()};
}

void add_history(std::vector<KeptFile>& kept, const std::string& history) {
    // SQLite keeps its -wal and -shm files beside the file a link names.
    const std::string file = link_target(history);
    kept.push_back({history, "the reception history"});
    kept.push_back({file + "-wal", "the reception history's log"});
    kept.push_back({file + "-shm", "the reception history's shared memory"});
}

}  // namespace

std::vector<KeptFile> kept_files(const std::string& data_folder, const std::string& history) {
    std::vector<KeptFile> kept;
    add_history(kept, history);
    if (const std::string own = history::history_file_in(data_folder); own != history)
        add_history(kept, own);
    kept.push_back({settings::config_file_in(data_folder), "config.ini"});
    kept.push_back({data_folder + "/" + std::string(app::kLockFileName), "the data folder's lock"});
    return kept;
}

std::vector<KeptFile> kept_files(const app::StationConfig& config) {
    const std::string folder = app::data_folder_of(config);
    return kept_files(folder, config.history_file.value_or(history::history_file_in(folder)));
}

std::string kept_file_refusal(std::string_view option, const std::string& output,
                              const std::vector<KeptFile>& kept) {
    const std::optional<FileIdentity> written = identity_of(output);
    if (!written)
        return {};
    for (const KeptFile& file : kept) {
        if (identity_of(file.path) == written) {
            return std::string(option) + " " + output + " would overwrite " + file.what + " " +
                   file.path + "; name another file";
        }
    }
    return {};
}

Result<void> write_output_file(const std::string& path, std::string_view text) {
    AtomicFile file(path, std::nullopt);
    if (!file.write(text) || !file.commit())
        return Failure{file.failure_text()};
    return {};
}

}  // namespace quorvane::cli
