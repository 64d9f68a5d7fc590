#include "cli/log_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane::cli {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// Waits until the input can be read; false when `stop_fd` became readable first.
bool wait_for_input(int fd, int stop_fd) {
    if (stop_fd < 0)
        return true;
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return true;  // let the read report the trouble
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents != 0)
            return true;
    }
}

}  // namespace

LogReader::LogReader(const std::string& path) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        owns_fd_ = true;
    }
}

LogReader::~LogReader() {
    if (owns_fd_ && fd_ >= 0)
        ::close(fd_);
}

bool LogReader::next(std::string_view& line) {
    for (;;) {
        const std::size_t lf = buffer_.find('\n', start_);
        if (lf != std::string::npos) {
            std::size_t end = lf;
            if (end > start_ && buffer_[end - 1] == '\r')
                --end;
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = lf + 1;
            return true;
        }
        if (at_end_ || !fill()) {
            if (start_ >= buffer_.size())
                return false;
            std::size_t end = buffer_.size();
            if (buffer_[end - 1] == '\r')
                --end;
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = buffer_.size();
            return true;
        }
    }
}

// Keeps the unfinished line and reads the next block behind it. False at the end of input or
// when the read was interrupted or failed.
bool LogReader::fill() {
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + kBlock);
    if (before_read_)
        before_read_();
    if (!wait_for_input(fd_, stop_fd_)) {
        buffer_.resize(old_size);
        at_end_ = true;
        return false;
    }
    const ssize_t n = ::read(fd_, buffer_.data() + old_size, kBlock);
    buffer_.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n <= 0) {
        at_end_ = true;  // EINTR too: a signal ends the replay
        return false;
    }
    return true;
}

}  // namespace quorvane::cli
