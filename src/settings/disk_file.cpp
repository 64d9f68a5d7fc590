#include "settings/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/file_descriptor.h"

namespace quorvane::settings {
namespace {

constexpr mode_t kFileMode = 0600;  // the connection string holds the APRS-IS passcode
// File systems that keep whole seconds only (their stamps end in .000000000) may round a
// later change into the same second; wait that long before trusting the stamp.
constexpr std::int64_t kWholeSecondSlack = 2;

FileTime to_file_time(const timespec& ts) {
    return {ts.tv_sec, ts.tv_nsec};
}

FileStamp to_stamp(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = to_file_time(st.st_mtim);
    return stamp;
}

std::string folder_of(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Our own saves carry the precise time, which a later write by anyone else (stamped by the
// kernel's coarse clock) will not repeat: the saved stamp can be trusted at once.
bool stamp_with_precise_time(int fd) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    if (::clock_gettime(CLOCK_REALTIME, &times[1]) != 0)
        return false;
    return ::futimens(fd, times) == 0;
}

void sync_folder(const std::string& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// Writes, stamps and flushes the temporary file; the stamp it will keep after the rename.
std::optional<FileStamp> fill_temporary(int fd, std::string_view bytes) {
    if (::fchmod(fd, kFileMode) != 0 || !write_all(fd, bytes) || !stamp_with_precise_time(fd) ||
        ::fsync(fd) != 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return to_stamp(st);
}

// The file a path stands for: a symbolic link's target (followed to its end), else the path.
std::string link_target(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMostLinks = 40;  // as the system allows in a path
    fs::path current = path;
    for (int i = 0; i < kMostLinks; ++i) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            break;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

// True when the file exists and the user may not write it, or has taken every write permission
// away (which a program running as root would otherwise ignore): the user froze it.
bool is_read_only(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

FileStamp stamp_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return to_stamp(st);
}

FileTime file_system_now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return to_file_time(ts);
}

bool later_change_shows(const FileTime& modified, const FileTime& read_at) {
    if (modified.nanoseconds == 0) {
        return FileTime{modified.seconds + kWholeSecondSlack, 0} <= read_at;
    }
    return modified < read_at;
}

std::optional<std::string> read_whole_file(const std::string& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    std::string bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

Replacement replace_file_atomically(const std::string& path, std::string_view bytes) {
    const std::string target = link_target(path);
    if (is_read_only(target))
        return {std::nullopt, "the file is read-only"};
    std::string temporary = target + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return {std::nullopt, std::strerror(errno)};
    std::optional<FileStamp> stamp = fill_temporary(fd.get(), bytes);
    int failure = stamp ? 0 : errno;
    if (!fd.close() && stamp) {
        failure = errno;
        stamp.reset();
    }
    if (stamp && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failure = errno;
        stamp.reset();
    }
    if (!stamp) {
        ::unlink(temporary.c_str());
        return {std::nullopt, std::strerror(failure)};
    }
    sync_folder(folder_of(target));  // makes the rename itself durable
    return {stamp, {}};
}

}  // namespace quorvane::settings
