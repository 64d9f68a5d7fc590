// The disk side of config.ini: telling whether it changed, reading it whole, replacing it whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace quorvane::settings {

// A point in time as the file system keeps it.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
    friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

// What stat() says about a file: enough to tell that someone else changed or replaced it.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    FileTime modified;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stamp_of(const std::string& path);

// The clock the kernel stamps modifications with (coarse: it may lag the precise time).
FileTime file_system_now();

// True when a later change of the file is bound to give it a modification time other than
// `modified`, given that its bytes were read at (or after) `read_at`.
bool later_change_shows(const FileTime& modified, const FileTime& read_at);

// The whole file as bytes; empty when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// Replaces `path` with `bytes` atomically: a temporary file in the same folder (mode 0600),
// flushed to disk, renamed over the old one. A symbolic link stays: its target is replaced, in
// the target's folder. A file the user made read-only is kept as it is. On failure the old file
// is left whole and no temporary file remains. The stamp of the new file, or why it was left
// as it was ("the file is read-only", or the system's words).
Result<FileStamp> replace_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace quorvane::settings
