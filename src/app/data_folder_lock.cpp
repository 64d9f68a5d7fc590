/*
 * Keeps two programs off one data folder with two locks taken in order: flock on the folder
 * itself, then a lock file in it that names the holder. take() makes the folder, lock_folder()
 * polls for the flock, and claim_lock_file() judges the file found there and writes its own over
 * it. The flock lasts as long as the descriptor in folder_, and whether that is valid tells
 * claim_lock_file() how to read the file.
 */
#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "common/private_file.h"
#include "common/whole_number.h"
#include "settings/data_folder.h"
#include "settings/disk_file.h"

namespace quorvane::app {
namespace {

constexpr auto kRetryEvery = std::chrono::milliseconds(20);

// What a lock file says of its holder: process id, program, host name and machine id, one a line.
struct Holder {
    long long pid = 0;
    std::string program;
    std::string host;
    std::string machine_id;
};

// A final newline adds no empty line; without one, the rest of the text is the last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Nothing when the file is missing, empty or garbled.
std::optional<Holder> holder_in(const std::string& path) {
    const std::optional<std::string> text = settings::read_whole_file(path);
    if (!text)
        return std::nullopt;
    const std::vector<std::string> lines = lines_of(*text);
    if (lines.size() < 3)
        return std::nullopt;
    // kill() takes 0 and negative numbers as process groups, so such a number must not reach
    // process_runs().
    const std::optional<long long> pid = parse_whole_number<long long>(lines[0]);
    if (!pid || *pid <= 0)
        return std::nullopt;
    return Holder{*pid, lines[1], lines[2], lines.size() > 3 ? lines[3] : ""};
}

std::string this_host() {
    return QSysInfo::machineHostName().toStdString();
}

std::string this_machine_id() {
    return QSysInfo::machineUniqueId().toStdString();
}

// A different host name alone is not enough: a matching machine id means the same machine under
// another name. With no id in the file, the host name decides.
bool on_another_machine(const Holder& holder) {
    if (holder.host.empty() || holder.host == this_host())
        return false;
    return holder.machine_id.empty() || holder.machine_id != this_machine_id();
}

// Signal 0 sends nothing and only checks that the process exists; EPERM means that it does but
// belongs to another user.
bool process_runs(long long pid) {
    return pid == QCoreApplication::applicationPid() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
           errno == EPERM;
}

// The order of the lines is the one holder_in() reads them back in.
std::string own_lock_text() {
    return std::to_string(QCoreApplication::applicationPid()) + "\n" +
           QCoreApplication::applicationName().toStdString() + "\n" + this_host() + "\n" +
           this_machine_id() + "\n";
}

}  // namespace

DataFolderLock::DataFolderLock(std::string data_folder) : data_folder_(std::move(data_folder)) {}

// Only a file this object wrote is removed, so a refused program leaves the holder's in place.
// folder_ closes after this body, which ends the flock.
DataFolderLock::~DataFolderLock() {
    // Still under the folder's lock, so that the next holder's file is never the one removed.
    if (wrote_lock_file_)
        ::unlink(lock_path().c_str());
}

std::string DataFolderLock::lock_path() const {
    return data_folder_ + "/" + std::string(kLockFileName);
}

DataFolderLock::Outcome DataFolderLock::take(int wait_ms) {
    if (!settings::create_folder_tree(data_folder_)) {
        unavailable_ = "it cannot be created";
        return Outcome::kUnavailable;
    }
    // kUnavailable goes on to the lock file, which then decides alone; wait_ms counts for the
    // flock only.
    const Outcome folder = lock_folder(wait_ms);
    if (folder == Outcome::kHeldByAnother)
        return folder;
    return claim_lock_file();
}

// kTaken, kHeldByAnother, or kUnavailable where the folder's file system has no such lock (the
// lock file alone decides then).
DataFolderLock::Outcome DataFolderLock::lock_folder(int wait_ms) {
    folder_ = FileDescriptor(::open(data_folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
        unavailable_ = std::strerror(errno);
        return Outcome::kUnavailable;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0)
            return Outcome::kTaken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            unavailable_ = std::strerror(errno);
            // Dropped so that claim_lock_file() sees an invalid folder_ and knows that no flock is
            // held.
            folder_ = FileDescriptor();
            return Outcome::kUnavailable;
        }
        // Checked after a failed try, so a wait_ms of 0 still makes one; with 50, tries come at
        // about 0, 20, 40 and 60 ms before it gives up.
        if (std::chrono::steady_clock::now() >= deadline) {
            folder_ = FileDescriptor();
            return Outcome::kHeldByAnother;
        }
        std::this_thread::sleep_for(kRetryEvery);
    }
}

DataFolderLock::Outcome DataFolderLock::claim_lock_file() {
    const bool folder_locked = folder_.valid();
    if (const std::optional<Holder> holder = holder_in(lock_path())) {
        // Under the folder's lock, no program here holds the file: only another machine's may.
        // Without it (a file system that has no such lock), a running process here does too.
        might_be_stale_ = on_another_machine(*holder) ||
                          (!folder_locked && holder->pid != QCoreApplication::applicationPid() &&
                           process_runs(holder->pid));
        if (might_be_stale_) {
            // A refusal must not keep the flock, or this object would block others without holding
            // the folder.
            folder_ = FileDescriptor();
            return Outcome::kHeldByAnother;
        }
    }
    // A file left by a holder that is gone is written over. With the flock held, a failed write
    // still ends in kTaken, and not_writable_ keeps the reason.
    const Result<void> written = write_private_file(lock_path(), own_lock_text());
    not_writable_ = written.failure();
    wrote_lock_file_ = written.ok();
    if (!folder_locked && !wrote_lock_file_)
        return Outcome::kUnavailable;  // neither lock could be had
    unavailable_.clear();
    return Outcome::kTaken;
}

std::string DataFolderLock::holder_text() const {
    const std::optional<Holder> holder = holder_in(lock_path());
    if (!holder)
        return "a program that cannot be told";
    const std::string program = holder->program.empty() ? "a program" : holder->program;
    return program + ", process " + std::to_string(holder->pid) + " on host " + holder->host;
}

std::string folder_in_use_text(const DataFolderLock& lock) {
    std::string text = "Another Quorvane program is using the data folder " + lock.data_folder() +
                       ": " + lock.holder_text() +
                       ". Stop it first, or start this one with a data folder of its own "
                       "(--data-dir DIR).";
    // When the flock was refused, a process still has the folder locked, so deleting the file is
    // advised only where the file alone decided.
    if (lock.might_be_stale()) {
        text += " If that program is no longer running, delete " + lock.data_folder() + "/" +
                std::string(kLockFileName) + " and start this one again.";
    }
    return text;
}

}  // namespace quorvane::app
