// quorvane-cli monitor under faults of its disk, its network peers and hostile input: each test
// makes one fault happen while the program runs, and checks that it keeps running and keeps
// what it promises.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "cli/cli_process.h"
#include "fault_station.h"
#include "kiss/ax25_builder.h"
#include "support/immutable.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// The descriptor number of the socket that process `pid` listens with on TCP `port`, or -1.
int station_descriptor_of_listener(qint64 pid, quint16 port) {
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            const std::size_t colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoul(local.substr(colon + 1), nullptr, 16) == port) {
                inodes.insert("socket:[" + inode + "]");
            }
        }
    }
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        if (inodes.contains(fs::read_symlink(entry.path(), error).string()))
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A descriptor of this process for another process's open descriptor, or -1 (errno set).
int descriptor_copy(qint64 pid, int descriptor) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd < 0)
        return -1;
    const int copy = static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, descriptor, 0));
    const int saved = errno;
    ::close(pidfd);
    errno = saved;
    return copy;
}

// Sees the program try to save config.ini and be refused: the temporary file it writes beside
// config.ini is made and, when the write fails, removed again, without a rename over config.ini.
class RefusedSaves {
  public:
    explicit RefusedSaves(const std::string& folder)
        : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (descriptor_ >= 0)
            ::inotify_add_watch(descriptor_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM);
    }
    ~RefusedSaves() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // Waits for the next refused save.
    bool next(int timeout_ms = 10000) {
        const int before = refused_;
        return wait_for(
            [&] {
                read_events();
                return refused_ > before;
            },
            timeout_ms);
    }

  private:
    void read_events() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(descriptor_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                take(event->mask, event->len ? std::string(event->name) : std::string());
                at += sizeof(inotify_event) + event->len;
            }
        }
    }
    void take(std::uint32_t mask, const std::string& name) {
        if (!name.starts_with("config.ini."))
            return;
        if (mask & IN_CREATE)
            made_.insert(name);
        if ((mask & IN_DELETE) && made_.erase(name) > 0)
            ++refused_;
        if (mask & IN_MOVED_FROM)
            made_.erase(name);  // renamed over config.ini: saved
    }

    int descriptor_;
    std::set<std::string> made_;
    int refused_ = 0;
};

struct Faults : ::testing::Test {
    FaultStation station;
    QTcpSocket device;

    void start_with_device(const QStringList& arguments = {}) {
        station.start(arguments);
        ASSERT_TRUE(station.connect_device(device)) << station.output();
    }
    void expect_clean_stop() {
        EXPECT_TRUE(station.alive()) << station.output();
        EXPECT_TRUE(station.stop()) << station.output();
    }
};

// Read-only config.ini, or a read-only folder: the change is not kept, the old file stays whole,
// and once the disk takes writes again the next station is stored as usual. Root ignores file
// modes, so the immutable attribute makes them read-only here.
class ReadOnlyConfig : public Faults, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadOnlyConfig, ChangeIsDroppedAndTheOldFileStaysWhole) {
    const bool whole_folder = GetParam();
    start_with_device();
    station.send(device, dx_packet("ZZ1AAA"));
    ASSERT_TRUE(station.spot_arrives("ZZ1AAA"));
    ASSERT_TRUE(station.stored_soon("ZZ1AAA", kDxLocator));
    const std::string before = read_file(station.config_path());

    Immutable read_only(whole_folder ? station.folder() : station.config_path());
    if (!read_only.on())
        GTEST_SKIP() << "chattr +i is not available on this file system or to this user";
    station.send(device, dx_packet("ZZ1AAB"));
    EXPECT_TRUE(station.spot_arrives("ZZ1AAB"));
    FaultStation::let_it_save();
    EXPECT_EQ(read_file(station.config_path()), before);
    read_only.release();

    station.send(device, dx_packet("ZZ1AAC"));
    EXPECT_TRUE(station.spot_arrives("ZZ1AAC"));
    EXPECT_TRUE(station.stored_soon("ZZ1AAC", kDxLocator));
    EXPECT_EQ(station.stored_locator("ZZ1AAA"), kDxLocator);
    EXPECT_EQ(station.stored_locator("ZZ1AAB"), "?") << "a refused change came back";
    EXPECT_EQ(fs::status(station.config_path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    expect_clean_stop();
}

INSTANTIATE_TEST_SUITE_P(FileOrFolder, ReadOnlyConfig, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Folder" : "File"; });

TEST_F(Faults, DataFolderDeletedWhileRunningIsMadeAgainByTheNextTraceLine) {
    write_file(station.config_path(), fault_config(true));
    start_with_device();
    ASSERT_TRUE(wait_for([&] { return fs::exists(station.folder() + "/Trace.txt"); }, 5000));
    fs::remove_all(station.folder());

    station.send(device, dx_packet("ZZ2AAA"));
    EXPECT_TRUE(station.spot_arrives("ZZ2AAA"));
    EXPECT_TRUE(wait_for([&] { return fs::exists(station.folder() + "/Trace.txt"); }, 5000));
    EXPECT_NE(read_file(station.folder() + "/Trace.txt").find("From:ZZ2AAA"), std::string::npos);
    EXPECT_EQ(fs::status(station.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    expect_clean_stop();
}

// A folder in Trace.txt's place cannot be opened for writing, by root either.
TEST_F(Faults, TraceFileNotWritableIsPassedOverSilently) {
    write_file(station.config_path(), fault_config(true));
    fs::create_directory(station.folder() + "/Trace.txt");
    start_with_device();
    station.send(device, dx_packet("ZZ3AAA"));
    EXPECT_TRUE(station.spot_arrives("ZZ3AAA"));
    EXPECT_TRUE(station.stored_soon("ZZ3AAA", kDxLocator));
    EXPECT_TRUE(fs::is_directory(station.folder() + "/Trace.txt"));
    expect_clean_stop();
}

// A file system with no room left: a small tmpfs over the data folder, filled up.
TEST_F(Faults, DiskFullForConfigKeepsTheOldFileWhole) {
    if (::mount("tmpfs", station.folder().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN); the file size limit "
                        "test covers a refused write";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{station.folder()};
    write_file(station.config_path(), fault_config(false));
    start_with_device();
    station.send(device, dx_packet("ZZ4AAA"));
    ASSERT_TRUE(station.spot_arrives("ZZ4AAA"));
    ASSERT_TRUE(station.stored_soon("ZZ4AAA", kDxLocator));
    const std::string before = read_file(station.config_path());
    const std::string filler = station.folder() + "/filler";
    write_file(filler, std::string(512 * 1024, 'x'));  // fills what is left; the rest is cut
    ASSERT_LT(fs::space(station.folder()).available, before.size());

    station.send(device, dx_packet("ZZ4AAB"));
    EXPECT_TRUE(station.spot_arrives("ZZ4AAB"));
    FaultStation::let_it_save();
    EXPECT_EQ(read_file(station.config_path()), before);
    fs::remove(filler);
    station.send(device, dx_packet("ZZ4AAC"));
    EXPECT_TRUE(station.spot_arrives("ZZ4AAC"));
    EXPECT_TRUE(station.stored_soon("ZZ4AAC", kDxLocator));
    EXPECT_EQ(station.stored_locator("ZZ4AAB"), "?");
    // Beside config.ini only the lock the running monitor holds on the folder and the history.
    for (const auto& entry : fs::directory_iterator(station.folder())) {
        const std::string name = entry.path().filename();
        if (name != "quorvane.lock" && !name.starts_with("history.sqlite")) {
            EXPECT_EQ(name, "config.ini") << "a temporary file was left behind";
        }
    }
    expect_clean_stop();
}

// The history's own disk fills up while the monitor runs: told once, as a raw line, and the
// station goes on spotting; what was written before stays readable.
TEST_F(Faults, HistoryOnADiskThatFillsUpIsToldOnceAndMonitoringGoesOn) {
    const std::string disk = station.folder() + "/history-disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string path = disk + "/history.sqlite";
    station.set_test_timing("history_commit_ms=20");
    start_with_device({"--history", QString::fromStdString(path)});
    station.send(device, dx_packet("ZZ8AAA"));
    ASSERT_TRUE(station.spot_arrives("ZZ8AAA"));
    ASSERT_TRUE(wait_for(
        [&] { return fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0; }, 10000));
    write_file(disk + "/filler", std::string(512 * 1024, 'x'));  // fills what is left
    ASSERT_LT(fs::space(disk).available, 4096u);

    const std::string told = "raw: The disk that holds the reception history " + path +
                             " is full. Receptions are not recorded for the rest of this run.\n";
    for (const char* callsign : {"ZZ8AAB", "ZZ8AAC", "ZZ8AAD"}) {
        station.send(device, dx_packet(callsign));
        EXPECT_TRUE(station.spot_arrives(callsign)) << station.output();
    }
    EXPECT_TRUE(wait_for([&] { return station.output().find(told) != std::string::npos; }, 10000))
        << station.output();
    expect_clean_stop();
    const std::string output = station.output();
    EXPECT_EQ(output.find(told), output.rfind(told)) << "told more than once:\n" << output;
}

// A file-size limit (ulimit -f, or LimitFSIZE= of a service) smaller than config.ini is about
// to become: the write is refused, the program goes on, and so is the last save at the stop.
TEST_F(Faults, FileSizeLimitForConfigKeepsTheOldFileWhole) {
    const std::string before = read_file(station.config_path());
    station.set_child_setup([limit = before.size() + 8] {
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    RefusedSaves refused(station.folder());
    start_with_device();
    station.send(device, dx_packet("ZZ5AAA"));
    EXPECT_TRUE(station.spot_arrives("ZZ5AAA")) << station.output();
    ASSERT_TRUE(refused.next()) << "no save of the learned station was tried";
    EXPECT_EQ(read_file(station.config_path()), before);
    station.send(device, dx_packet("ZZ5AAB"));
    EXPECT_TRUE(station.spot_arrives("ZZ5AAB")) << "not going on after a refused save";
    expect_clean_stop();
    EXPECT_EQ(read_file(station.config_path()), before);
}

// The dx and spotted columns of the first row of `callsign` in an exported history.
std::string dx_and_spotted(const std::string& csv, const std::string& callsign) {
    const std::size_t row = csv.find("," + callsign + ",");
    const std::size_t end = csv.find("\r\n", row);
    return row == std::string::npos || end == std::string::npos ? "" : csv.substr(end - 3, 3);
}

TEST_F(Faults, SpotHostThatDoesNotResolveLeavesTheProgramRunning) {
    write_file(station.config_path(), fault_config(true));
    start_with_device({"--spot-host", "no-such-host.invalid:7350"});
    station.send(device, dx_packet("ZZ6AAA") + dx_packet("ZZ6AAB"));
    EXPECT_TRUE(wait_for(
        [&] {
            return read_file(station.folder() + "/Trace.txt").find("** SendSpot Error ") !=
                   std::string::npos;
        },
        15000))
        << read_file(station.folder() + "/Trace.txt");
    // The next packet is still read, stored and shown.
    EXPECT_TRUE(wait_for(
        [&] { return station.output().find(" - ZZ6AAB in FN39XB. ") != std::string::npos; }, 10000))
        << station.output();
    EXPECT_TRUE(station.stored_soon("ZZ6AAB", kDxLocator));
    expect_clean_stop();

    // The history says both were spotted: decided, whether or not a datagram left, as a replay
    // without --send-spots keeps the same packets.
    const QString folder = QString::fromStdString(station.folder());
    const std::string monitored = run_cli({"history", "export", "--data-dir", folder}).out;
    const std::string log = station.folder() + "/heard.log";
    ASSERT_TRUE(write_file(log, dx_packet("ZZ6AAA") + dx_packet("ZZ6AAB")));
    const std::string replayed_history = station.folder() + "/replayed.sqlite";
    ASSERT_EQ(run_cli({"replay", "--quiet", "--data-dir", folder, "--history",
                       QString::fromStdString(replayed_history), QString::fromStdString(log)})
                  .exit_code,
              0);
    const std::string replayed =
        run_cli({"history", "export", "--history", QString::fromStdString(replayed_history)}).out;
    for (const std::string& csv : {monitored, replayed}) {
        EXPECT_EQ(dx_and_spotted(csv, "ZZ6AAA"), "1,1") << csv;
        EXPECT_EQ(dx_and_spotted(csv, "ZZ6AAB"), "1,1") << csv;
    }
}

// Client mode against a server that takes the connection and the login and never answers: the
// program waits on it (an APRS-IS server's keep-alives are not required), and stops at once.
TEST_F(Faults, AprsServerThatNeverSendsIsWaitedOnWithoutHarm) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    station.start_client(server.serverPort(),
                         {"--connect-string", "user N0CALL pass 13023 vers fault 1.0"});
    ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections(); }, 10000));
    QTcpSocket* client = server.nextPendingConnection();
    std::string login;
    EXPECT_TRUE(wait_for(
        [&] {
            login += client->readAll().toStdString();
            return login.find("\r\n") != std::string::npos;
        },
        10000));
    EXPECT_EQ(login, "user N0CALL pass 13023 vers fault 1.0\r\n");
    wait_for([] { return false; }, 3000);
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(server.hasPendingConnections()) << "it connected again meanwhile";
    expect_clean_stop();
    EXPECT_TRUE(wait_for([&] { return client->state() != QAbstractSocket::ConnectedState; }, 5000));
}

// Accepting fails for good (here: the listening socket is shut down from outside, as a failed
// accept leaves it): the server can hear no device any more, says so and ends with status 1, so
// that its service starts it again.
TEST_F(Faults, ServerThatCanAcceptNoMoreSaysSoAndEnds) {
    station.start();
    ASSERT_TRUE(wait_for(
        [&] {
            return station.output().find("raw: Starting server. Waiting for connections.") !=
                   std::string::npos;
        },
        10000));
    const int listener = station_descriptor_of_listener(station.pid(), station.port());
    ASSERT_GE(listener, 0) << "the listening socket was not found";
    const int copy = descriptor_copy(station.pid(), listener);
    if (copy < 0)
        GTEST_SKIP() << "pidfd_getfd is not available here: " << std::strerror(errno);
    ::shutdown(copy, SHUT_RDWR);
    ::close(copy);
    EXPECT_TRUE(station.ends_with_status(1, 15000)) << station.output();
    EXPECT_NE(station.output().find("raw: ** Communications error 10045: "), std::string::npos)
        << station.output();
}

// A device that takes the one place and says nothing is let go after the login deadline, and
// the next device gets in.
TEST_F(Faults, DeviceThatSendsNothingIsLetGoAndTheNextGetsIn) {
    station.set_test_timing("login_deadline_ms=1500");
    station.start();
    QTcpSocket silent;
    ASSERT_TRUE(wait_for(
        [&] {
            if (silent.state() == QAbstractSocket::UnconnectedState)
                silent.connectToHost(QHostAddress::LocalHost, station.port());
            return silent.state() == QAbstractSocket::ConnectedState;
        },
        10000));
    EXPECT_TRUE(
        wait_for([&] { return silent.state() == QAbstractSocket::UnconnectedState; }, 40000))
        << "the silent device was never let go";
    ASSERT_TRUE(station.connect_device(device)) << station.output();
    station.send(device, dx_packet("ZZ7AAA"));
    EXPECT_TRUE(station.spot_arrives("ZZ7AAA"));
    expect_clean_stop();
}

// The unfinished line is handed on alone, never glued to the next device's first line: a whole
// packet without its line end is parsed as it is, and the next device's login still reads.
TEST_F(Faults, DeviceClosingMidLineLeavesNothingBehindForTheNext) {
    write_file(station.config_path(), fault_config(true));
    start_with_device();
    std::string unended = dx_packet("ZZ8AAA");
    unended.resize(unended.size() - 2);  // without its CR LF
    station.send(device, unended);
    device.waitForBytesWritten(1000);
    device.disconnectFromHost();
    ASSERT_TRUE(
        wait_for([&] { return device.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QTcpSocket next;
    ASSERT_TRUE(station.connect_device(next, "N0CALL-9")) << station.output();
    EXPECT_TRUE(station.spot_arrives("ZZ8AAA")) << station.output();
    station.send(next, dx_packet("ZZ8AAB"));
    EXPECT_TRUE(station.spot_arrives("ZZ8AAB"));
    expect_clean_stop();
    // The line was dispatched alone: its trace line ends where the packet ends.
    EXPECT_NE(read_file(station.folder() + "/Trace.txt")
                  .find("      Processsing message: " + unended + "\r\n"),
              std::string::npos)
        << read_file(station.folder() + "/Trace.txt");
}

// 100 MB without a line end: dropped piece by piece, the memory stays bounded, and the line
// after it is read as usual. From the device in server mode, from the APRS-IS server in client
// mode, and from a KISS TNC.
class Flood : public Faults {
  protected:
    void flood_then_dx_packet(QTcpSocket& peer) {
        flood_then(peer, std::string(1024 * 1024, 'x'), "\r\n" + dx_packet("ZZ9AAA"));
    }
    // 100 MB of `block` after block, then `after`, which must bring the spot of ZZ9AAA.
    void flood_then(QTcpSocket& peer, const std::string& block, const std::string& after) {
        const long before_kb = process_memory_kb(station.pid(), "VmRSS");
        const std::size_t blocks = 100 * 1024 * 1024 / block.size();
        for (std::size_t sent = 0; sent < blocks && station.alive(); ++sent) {
            station.send(peer, block);
            wait_for([&] { return peer.bytesToWrite() < 4 * 1024 * 1024; }, 30000);
        }
        ASSERT_TRUE(wait_for([&] { return peer.bytesToWrite() == 0; }, 60000));
        station.send(peer, after);
        EXPECT_TRUE(station.spot_arrives("ZZ9AAA", 30000));
        const long peak_kb = process_memory_kb(station.pid(), "VmHWM");
        EXPECT_LT(peak_kb - before_kb, kMostGrowthKb)
            << "resident memory went from " << before_kb << " kB to a peak of " << peak_kb << " kB";
        RecordProperty("rss_before_kb", std::to_string(before_kb));
        RecordProperty("rss_peak_kb", std::to_string(peak_kb));
        expect_clean_stop();
    }
    // Far below the 100 MB: what is read is never kept beyond one line's limit and one chunk.
    static constexpr long kMostGrowthKb = 32 * 1024;
};

TEST_F(Flood, FromTheDeviceKeepsMemoryBounded) {
    station.start({}, true);
    ASSERT_TRUE(station.connect_device(device)) << station.output();
    flood_then_dx_packet(device);
}

TEST_F(Flood, FromTheAprsServerKeepsMemoryBounded) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    station.start_client(server.serverPort(), {}, true);
    ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections(); }, 10000));
    flood_then_dx_packet(*server.nextPendingConnection());
}

// The far station's packet as the KISS TNC hands it on.
std::string dx_frame() {
    std::string line = dx_packet("ZZ9AAA");
    line.resize(line.size() - 2);  // without its CR LF
    const std::optional<RfPacket> packet = rf_packet_of(line);
    return packet ? kiss_frame(ax25_ui_frame(packet->header, packet->info)) : std::string();
}

// Random bytes (FENDs among them: a stream of broken frames), one frame that never ends, and
// frames each over the 2 KiB limit.
struct KissFloodCase {
    const char* name;
    std::string block;
};

void PrintTo(const KissFloodCase& c, std::ostream* out) {
    *out << c.name;
}

std::string random_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(7350);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random()); });
    return bytes;
}

struct KissFlood : Flood, ::testing::WithParamInterface<KissFloodCase> {};

TEST_P(KissFlood, FromTheTncKeepsMemoryBounded) {
    QTcpServer tnc;
    ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost, 0));
    station.start_kiss(tnc.serverPort(), {}, true);
    ASSERT_TRUE(wait_for([&] { return tnc.hasPendingConnections(); }, 10000));
    const std::string frame = dx_frame();
    ASSERT_FALSE(frame.empty());
    QTcpSocket& link = *tnc.nextPendingConnection();
    station.send(link, "\xC0");  // a frame begins
    flood_then(link, GetParam().block, frame);
}

INSTANTIATE_TEST_SUITE_P(
    Kiss, KissFlood,
    ::testing::Values(KissFloodCase{"random_bytes", random_bytes(1024 * 1024)},
                      KissFloodCase{"endless_frame", std::string(1024 * 1024, 'A')},
                      KissFloodCase{"over_long_frames", kiss_frame(std::string(4093, 'A'))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::test
