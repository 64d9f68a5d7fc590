/*
 * Runs the Google tests in a process that sees a bind-mounted copy of /etc/hosts with two added
 * lines for one name. A failed step does not stop the run: its reason is kept as text, which tests
 * can read through private_hosts_refusal. An empty text means the mount is in place.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "link/private_hosts.h"
#include "support/temp_dir.h"
#include "support/test_environment.h"

namespace quorvane::link::test {
namespace {

std::string& refusal() {
    static std::string why;
    return why;
}

std::string failed(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

std::string make_private_hosts() {
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("unshare(CLONE_NEWNS)");
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making the mounts private");
    std::string path = std::filesystem::temp_directory_path() / "quorvane-hosts-XXXXXX";
    // Replaces the X's inside path itself, so the later steps use the real file name.
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return failed("mkstemp");
    ::close(descriptor);
    // The leading newline keeps the first entry off an unterminated last line.
    const std::string hosts = quorvane::test::read_file("/etc/hosts") + "\n127.0.0.2 " +
                              kSeveralAddressesName + "\n127.0.0.1 " + kSeveralAddressesName + "\n";
    std::string why;
    // mkstemp creates the file with mode 0600, hence the chmod to make it world-readable like a
    // normal hosts file.
    if (!quorvane::test::write_file(path, hosts)) {
        why = "writing " + path + " failed";
    } else if (::chmod(path.c_str(), 0644) != 0 ||
               ::mount(path.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        why = failed("bind-mounting over /etc/hosts");
    }
    ::unlink(path.c_str());  // the mount keeps the file
    return why;
}

}  // namespace

void use_private_hosts() {
    refusal() = make_private_hosts();
}

const std::string& private_hosts_refusal() {
    return refusal();
}

}  // namespace quorvane::link::test

int main(int argc, char** argv) {
    // unshare moves just the calling thread; threads started later inherit its namespace.
    quorvane::link::test::use_private_hosts();
    quorvane::test::pin_environment();
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
