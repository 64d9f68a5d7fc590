/*
 * Keeps a descriptor from being closed twice by setting the field to -1 before ::close runs, and
 * writes buffers out whole.
 */
#include "common/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace quorvane {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        (void)close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    (void)close();
}

bool FileDescriptor::close() {
    if (fd_ < 0)
        return true;
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // Interrupted before any byte was taken: the same bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace quorvane
