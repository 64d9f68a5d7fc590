/*
 * Replaces a file by way of a temporary sibling: the constructor resolves links and creates the
 * sibling, write() fills it, and commit() syncs, closes and renames it. The first failure is kept
 * in error_ and makes every later write() and commit() return false. The destructor unlinks the
 * sibling unless the rename went through.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace quorvane {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file
constexpr int kNameAttempts = 100;

// True when the file exists and the user may not write it, or has taken every write permission
// away: the user froze it.
bool is_read_only(const struct stat& st, const std::string& path) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A new file beside `target`, made for this writer alone; -1 (errno set) when none can be.
int create_temporary(const std::string& target, std::string& name) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // Both ends are included and sizeof counts the closing NUL: 63 - 2 = 61, the index of the last
    // of 62 letters.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = target + ".";
        for (int i = 0; i < 6; ++i)
            name.push_back(kLetters[letter(random)]);
        // O_EXCL refuses a name already in use, even by a dangling link. Only that error is worth
        // another name.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Best effort: the rename has already happened, so a failure here is not reported.
void sync_folder(const std::string& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

}  // namespace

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
        // A relative target counts from the link's own folder: /a/link to ../b/f gives /a/../b/f.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

std::string folder_of(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

AtomicFile::AtomicFile(const std::string& path, std::optional<mode_t> mode)
    : target_(link_target(path)) {
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && is_read_only(old, target_)) {
        read_only_ = true;
        fail(EACCES);
        return;
    }
    fd_ = FileDescriptor(create_temporary(target_, temporary_));
    if (!fd_.valid()) {
        // The last name tried may be someone else's file, so it is forgotten before the destructor
        // could unlink it.
        temporary_.clear();
        fail(errno);
        return;
    }
    if (!mode && exists)
        mode = old.st_mode & 07777;
    // Set explicitly, since the umask trimmed the mode given to open().
    if (mode && ::fchmod(fd_.get(), *mode) != 0)
        fail(errno);
}

AtomicFile::~AtomicFile() {
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

std::string AtomicFile::failure_text() const {
    return read_only_ ? "the file is read-only" : std::strerror(error_);
}

bool AtomicFile::fail(int error) {
    // The first error stays, and 0 becomes EIO because ok() reads 0 as success.
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
    return false;
}

bool AtomicFile::write(std::string_view bytes) {
    if (!ok())
        return false;
    return write_all(fd_.get(), bytes) || fail(errno);
}

bool AtomicFile::commit() {
    if (!ok())
        return false;
    // Synced before the rename, so that a crash cannot leave the target's name on unwritten data.
    if (::fsync(fd_.get()) != 0 || !fd_.close())
        return fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno);
    committed_ = true;
    sync_folder(folder_of(target_));  // makes the rename itself durable
    return true;
}

}  // namespace quorvane
