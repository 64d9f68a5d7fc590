// One program at a time on a data folder: a lock on the folder itself, and the lock file
// quorvane.lock in it that names the holder.
#pragma once

#include <string>
#include <string_view>

#include "common/file_descriptor.h"

namespace quorvane::app {

inline constexpr std::string_view kLockFileName = "quorvane.lock";

// The window and quorvane-cli monitor hold the lock for their whole run, a replay only while it
// saves config.ini, so that two programs never listen, learn and save beside each other. The
// lock is the system's lock on the folder, opened for reading only: it needs no right to write
// there, holds between users, and ends with its holder however that ends. quorvane.lock, written
// where the folder allows it, tells a second program who holds the folder; one that no running
// program here holds is taken over whatever it says. One naming another machine that shares the
// folder stands: whether its holder still runs cannot be known here.
class DataFolderLock {
  public:
    enum class Outcome {
        kTaken,
        kHeldByAnother,
        kUnavailable,  // the folder cannot be made, opened or locked
    };

    explicit DataFolderLock(std::string data_folder);
    ~DataFolderLock();  // lets go of the lock
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock, waiting up to `wait_ms` for the holder to let go. Creates the data folder
    // (mode 0700) when it is missing.
    Outcome take(int wait_ms = 0);

    const std::string& data_folder() const { return data_folder_; }
    // After kHeldByAnother: "PROGRAM, process PID on host HOST", as the lock file tells.
    std::string holder_text() const;
    // After kHeldByAnother: true when only the lock file says so (a holder on another machine
    // sharing the folder, or a file system without the folder's lock), so that it may be a lock
    // its holder left behind.
    bool might_be_stale() const { return might_be_stale_; }
    // After kTaken: why nothing can be written into the folder (the system's words), or empty.
    const std::string& not_writable() const { return not_writable_; }
    // After kUnavailable: why (the system's words, or "it cannot be created").
    const std::string& unavailable() const { return unavailable_; }

  private:
    Outcome lock_folder(int wait_ms);
    Outcome claim_lock_file();
    std::string lock_path() const;

    std::string data_folder_;
    FileDescriptor folder_;  // holds the lock while open
    bool wrote_lock_file_ = false;
    bool might_be_stale_ = false;
    std::string not_writable_;
    std::string unavailable_;
};

// Why a window or a monitor does not start on a folder that `lock` found held by another.
std::string folder_in_use_text(const DataFolderLock& lock);

}  // namespace quorvane::app
