/*
 * Makes owner-only files, either by replacing the whole content through AtomicFile or by creating
 * an empty one.
 */
#include "common/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file.h"

namespace quorvane {

Result<void> write_private_file(const std::string& path, std::string_view bytes) {
    AtomicFile file(path, kPrivateFileMode);
    if (!file.write(bytes) || !file.commit())
        return Failure{file.failure_text()};
    return {};
}

void create_private_file(const std::string& path) {
    // O_EXCL makes open fail on an existing path, so a file already there keeps its content and
    // mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0)
        return;
    ::fchmod(fd, kPrivateFileMode);  // whatever the umask took away
    ::close(fd);
}

}  // namespace quorvane
