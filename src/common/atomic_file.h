// Replacing a file whole or not at all: the new bytes go to a temporary file beside it, which is
// flushed to disk and renamed over it only once everything was written. A failure on the way
// leaves the old file as it was, and no temporary file behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/file_descriptor.h"

namespace quorvane {

// The file a path stands for: a symbolic link's target (followed to its end), else the path.
std::string link_target(const std::string& path);

// The folder a path lies in ("." for a bare name).
std::string folder_of(const std::string& path);

class AtomicFile {
  public:
    // Begins replacing `path`; a symbolic link stays, its target is replaced, in the target's
    // folder. The new file gets `mode`, or when none is given the old file's mode, or for a new
    // file the mode any new file gets (0666 less the umask). A file the user may not write, or
    // took every write permission from (which root would otherwise pass over), is left alone:
    // the replacement fails at once.
    AtomicFile(const std::string& path, std::optional<mode_t> mode);
    // Removes the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False after any failure; error() then says why.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    // The failure was the old file's being read-only.
    bool read_only() const { return read_only_; }
    // The failure in words: "the file is read-only", or the system's.
    std::string failure_text() const;

    // The temporary file, for a writer that opens it by name or stamps it.
    int fd() const { return fd_.get(); }
    const std::string& temporary_path() const { return temporary_; }
    // The file replaced: the path, or its link's target.
    const std::string& target() const { return target_; }

    bool write(std::string_view bytes);
    // Flushes the file to disk, renames it over the target and flushes the folder. False on any
    // failure (now or before): the target is then as it was, and the temporary file gone.
    bool commit();

  private:
    bool fail(int error);

    std::string target_;
    std::string temporary_;
    FileDescriptor fd_;
    int error_ = 0;
    bool read_only_ = false;
    bool committed_ = false;
};

}  // namespace quorvane
