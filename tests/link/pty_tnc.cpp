#include "link/pty_tnc.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>

namespace quorvane::test {

bool PtyTnc::plug_in() {
    unplug();
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        return false;
    ::close(slave);  // the pair lives as long as the master
    // A program the test starts must not hold the master open too: unplugging would not be.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    const std::string staged = path_ + ".new";
    std::error_code failed;
    std::filesystem::remove(staged, failed);
    std::filesystem::create_symlink(name, staged, failed);
    if (!failed)
        std::filesystem::rename(staged, path_, failed);
    return !failed;
}

// The path goes with the device, as udev's links do: the pseudo-terminal's number is soon given
// to another pair (another test's), which the program must not open in its place.
void PtyTnc::unplug() {
    if (master_ < 0)
        return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    ::close(master_);
    master_ = -1;
}

bool PtyTnc::write(std::string_view bytes) {
    return master_ >= 0 &&
           ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace quorvane::test
