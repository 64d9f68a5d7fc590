#include "log/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorvane::log {
namespace {

constexpr mode_t kFileMode = 0600;    // the trace may hold what the user typed
constexpr mode_t kFolderMode = 0700;

int open_for_append(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
}

}  // namespace

Trace::Trace(const Clock& clock, const Options& options, std::string data_folder)
    : clock_(clock), options_(options), data_folder_(std::move(data_folder)) {}

void Trace::write_trace(std::string_view text) {
    if (!wanted()) return;
    std::string line = trace_stamp(clock_.now());
    line += text;
    if (mirror_) mirror_(line);
    if (!options_.trace) return;
    line += "\r\n";
    append_to_file(line);
}

void Trace::append_to_file(std::string_view line) {
    const std::string file = path();
    int fd = open_for_append(file);
    if (fd < 0 && errno == ENOENT) {
        // The folder was deleted while we ran: make it again (one level) and try once more.
        ::mkdir(data_folder_.c_str(), kFolderMode);
        fd = open_for_append(file);
    }
    if (fd < 0) return;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void Trace::delete_file() { std::remove(path().c_str()); }

}  // namespace quorvane::log
