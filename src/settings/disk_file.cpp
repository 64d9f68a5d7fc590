#include "settings/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/atomic_file.h"
#include "common/file_descriptor.h"
#include "common/private_file.h"

namespace quorvane::settings {
namespace {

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

Result<FileStamp> replace_file_atomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path, kPrivateFileMode);
    // The stamp is taken after the last change to the file; the rename keeps it.
    struct stat st {};
    if (!file.write(bytes) || !stamp_with_precise_time(file.fd()) || ::fstat(file.fd(), &st) != 0 ||
        !file.commit()) {
        return Failure{file.ok() ? std::strerror(errno) : file.failure_text()};
    }
    return to_stamp(st);
}

}  // namespace quorvane::settings
