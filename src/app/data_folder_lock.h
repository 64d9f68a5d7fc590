// One program at a time on a data folder: the lock file quorvane.lock in it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QLockFile;

namespace quorvane::app {

inline constexpr std::string_view kLockFileName = "quorvane.lock";

// The window and quorvane-cli monitor hold the lock for their whole run, a replay only while it
// saves config.ini, so that two programs never listen, learn and save beside each other. A lock
// left by a program that has ended on this machine (killed, crashed) is taken over.
class DataFolderLock {
  public:
    enum class Outcome {
        kTaken,
        kHeldByAnother,
        kUnavailable,  // no lock file can be made there (a folder that cannot be written)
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

  private:
    std::string data_folder_;
    std::unique_ptr<QLockFile> lock_;
};

// Why a window or a monitor does not start on a folder that `lock` found held by another.
std::string folder_in_use_text(const DataFolderLock& lock);

}  // namespace quorvane::app
