// Files that only their owner may read or write, and the folders that hold them: config.ini
// holds the APRS-IS passcode, the trace what the user typed, the history where the user listens.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace quorvane {

inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr std::filesystem::perms kPrivateFolderPermissions =
    std::filesystem::perms::owner_all;  // 0700

// Writes `bytes` as the whole file at `path`, mode 0600, through a temporary file beside it
// and a rename: a reader sees the old file or the new one, never a part. On failure, why ("the
// file is read-only", or the system's words).
Result<void> write_private_file(const std::string& path, std::string_view bytes);

// Creates `path` empty with mode 0600, whatever the umask, when it does not exist yet (so that
// a library that would create it 0644 finds it the user's own). Does nothing when it exists
// or cannot be made: the open that follows tells.
void create_private_file(const std::string& path);

}  // namespace quorvane
