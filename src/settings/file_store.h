// Where config.ini lies, as its store reads and replaces it: the disk in the program; memory in
// a fuzzer, which then reads and saves thousands of files a second.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/disk_file.h"

namespace quorvane::settings {

class FileStore {
  public:
    virtual ~FileStore() = default;

    // What tells that someone else changed or replaced the file.
    virtual FileStamp stamp_of(const std::string& path) = 0;
    // Now, on the clock that changes are stamped with.
    virtual FileTime now() = 0;
    // The whole file; nothing when it cannot be read.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Replaces the whole file at once, or leaves it as it was and says why.
    virtual Result<FileStamp> replace(const std::string& path, std::string_view bytes) = 0;
};

// The disk, as disk_file.h reaches it.
FileStore& disk_store();

}  // namespace quorvane::settings
