// config.ini kept in memory instead of on disk: the settings store reads and saves it as it does
// a file, without a system call, so that a fuzzer runs thousands of inputs a second.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/file_store.h"

namespace quorvane::fuzz {

class MemoryStore final : public settings::FileStore {
  public:
    // Puts a file there, as another program would.
    void put(const std::string& path, std::string_view bytes) {
        File& file = files_[path];
        file.bytes = bytes;
        file.stamp = next_stamp(bytes.size());
    }

    settings::FileStamp stamp_of(const std::string& path) override {
        const auto it = files_.find(path);
        return it == files_.end() ? settings::FileStamp{} : it->second.stamp;
    }
    // Later than every stamp given out: each change shows in the stamp at once.
    settings::FileTime now() override { return {changes_, 2}; }
    std::optional<std::string> read(const std::string& path) override {
        const auto it = files_.find(path);
        if (it == files_.end())
            return std::nullopt;
        return it->second.bytes;
    }
    Result<settings::FileStamp> replace(const std::string& path, std::string_view bytes) override {
        put(path, bytes);
        return files_[path].stamp;
    }

  private:
    struct File {
        std::string bytes;
        settings::FileStamp stamp;
    };

    // Each change is a new file (a new inode), stamped one second after the one before.
    settings::FileStamp next_stamp(std::size_t size) {
        ++changes_;
        settings::FileStamp stamp;
        stamp.exists = true;
        stamp.inode = static_cast<std::uint64_t>(changes_);
        stamp.size = static_cast<std::int64_t>(size);
        stamp.modified = {changes_, 1};
        return stamp;
    }

    std::map<std::string, File> files_;
    std::int64_t changes_ = 0;
};

}  // namespace quorvane::fuzz
