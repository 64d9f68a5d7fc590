// quorvane-cli monitor --kiss on a live loopback link, as a TNC sees it: the time from a
// complete frame to its spot datagram, and the peak memory under 100 MB floods (garbage, and one
// frame that never ends), beside the text link's under a line that never ends.
//
//   kiss_link_bench [--cli QUORVANE_CLI] [--frames N] [--flood-mb MB]
//
// Plays the TNC (a TCP server on 127.0.0.1) and the spot collector (UDP on 127.0.0.1) itself,
// with plain blocking sockets, so that its own overhead stays out of the figures. Measure a
// release build.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/version.h"
#include "kiss/ax25_builder.h"

// Handed to posix_spawn so that the monitor runs in this program's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using quorvane::test::ax25_ui_frame;
using quorvane::test::kiss_frame;

// The station, locator and frequency here come back in each spot, so spot_of() has to be changed
// along with them.
constexpr const char* kOwnStation =
    "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=JN58TD\r\nMyQRG=144.800\r\n";
// 4903.50N 07201.75W lies in FN39XB, about 5800 km from JN58TD.
constexpr const char* kFarPosition = "!4903.50N/07201.75W-";
// Used both for the stations written to the config and in the expected spot; it has to match the
// position above.
constexpr const char* kFarLocator = "FN39XB";
constexpr int kWaitMs = 30000;

// A failed step ends the program with status 1, so the helpers need no error results for their
// callers to check.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "kiss_link_bench: %s\n", why.c_str());
    std::exit(1);
}

// Sole owner of a descriptor, with -1 for none. The move operations rule out copying, so no
// descriptor is closed twice.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The source is left with -1, so its destructor closes nothing.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // The descriptor held before passes to `other` and is closed when that one is destroyed.
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A socket bound to 127.0.0.1 on a port the system chooses, and that port.
std::pair<Fd, int> bound_socket(int type) {
    // Close-on-exec keeps the monitor, started later, from inheriting the bench's own sockets.
    Fd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(0);
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address))
        fail("cannot bind a socket on 127.0.0.1");
    // Only after the bind does getsockname give the port that the system chose in place of 0.
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // Listening begins before the monitor is started, so its first connection attempt already
    // finds the port open.
    if (type == SOCK_STREAM && ::listen(fd.get(), 1) != 0)
        fail("cannot listen on 127.0.0.1");
    return {std::move(fd), ntohs(address.sin_port)};
}

// False on a timeout. A hangup or error also counts as readable; the call that follows then
// reports it.
bool readable_within(int fd, int ms) {
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, ms) == 1;
}

// A write may take only part of the bytes, so the rest is offered again. The socket blocks when
// its buffers are full, which holds the flood to the speed at which the monitor reads.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0)
            fail("the monitor stopped reading");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Empty both when no datagram comes in time and when receiving fails, so the caller has one case
// to handle.
std::optional<std::string> datagram_within(int fd, int ms) {
    if (!readable_within(fd, ms))
        return std::nullopt;
    char buffer[512];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    return got < 0 ? std::nullopt : std::optional<std::string>(std::string(buffer, got));
}

// Goes through /proc/PID/status word by word: after "VmHWM:" the next number is the value in kB.
// Gives 0 if the process or the field is not there.
long memory_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string word; status >> word;) {
        if (word == field + ":") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return 0;
}

// quorvane-cli monitor on a data folder of its own, its output thrown away.
class Monitor {
  public:
    Monitor(const std::string& cli, const std::string& config, std::vector<std::string> arguments) {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char folder_template[] = "/tmp/kiss-link-bench-XXXXXX";
        if (::mkdtemp(folder_template) == nullptr)
            fail("cannot make a data folder");
        folder_ = folder_template;
        std::ofstream(folder_ + "/config.ini", std::ios::binary) << config;
        // Put in front of the caller's arguments, so the command reads: cli monitor --data-dir
        // FOLDER, then the options of the measurement.
        arguments.insert(arguments.begin(), {cli, "monitor", "--data-dir", folder_});
        // Points into the strings of `arguments`, which must not change from here until the spawn.
        // The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The program is taken as a path and not looked up in PATH. A failure comes back as a
        // nonzero error number.
        if (posix_spawn(&pid_, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            fail("cannot start " + cli);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Waits for the process to end before removing the folder, so nothing is still writing there;
    // the wait also keeps it from staying on as a zombie.
    ~Monitor() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::string folder_;
};

Fd accept_within(int listener, int ms) {
    if (!readable_within(listener, ms))
        fail("the monitor did not connect");
    return Fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// The exact text a spot must have, built from the config at the top: MyQRG=144.800 appears as
// 144800, and the sender's version comes last.
std::string spot_of(const std::string& call) {
    return "APRS|N0CALL|JN58TD|144800|" + call + "|" + kFarLocator + "|" +
           std::string(quorvane::kAppVersion);
}

// The values must be sorted already and there must be at least one. For 2000 values p99 is 0.99 *
// 1999 + 0.5 = 1979.51, so index 1979.
double percentile(std::vector<double> sorted, double p) {
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[at];
}

// Frame complete at the TNC's end to datagram at the collector, once per far station.
void measure_latency(const std::string& cli, int frames) {
    // The first 20 frames are sent and checked like the rest, but their times are left out of the
    // figures.
    constexpr int kWarmUp = 20;
    std::string config = std::string(kOwnStation) + "[STATIONS]\r\n";
    std::vector<std::string> calls;
    for (int n = 0; n < frames + kWarmUp; ++n) {
        char call[16];
        // Four digits, so calls repeat after 10000. main() allows at most 9000 frames, and with
        // the warm-up that makes 9020 different calls.
        std::snprintf(call, sizeof call, "KB%04d", n % 10000);
        calls.emplace_back(call);
        // Known already: the station store has nothing to save, as for a station heard before.
        config += calls.back() + "=" + kFarLocator + "\r\n";
    }
    // Both sockets come before the monitor, whose arguments need their ports. At the end the order
    // is reversed: the link closes, the monitor is stopped, then the sockets go.
    auto [tnc, tnc_port] = bound_socket(SOCK_STREAM);
    auto [collector, collector_port] = bound_socket(SOCK_DGRAM);
    Monitor monitor(cli, config,
                    {"--kiss", "127.0.0.1:" + std::to_string(tnc_port), "--spot-host",
                     "127.0.0.1:" + std::to_string(collector_port)});
    const Fd link = accept_within(tnc.get(), kWaitMs);
    std::vector<double> micros;
    for (std::size_t n = 0; n < calls.size(); ++n) {
        const std::string frame =
            kiss_frame(ax25_ui_frame(calls[n] + ">APRS,WIDE2-1", kFarPosition));
        // Each frame is sent only after the spot for the one before it, and after this pause, so
        // no frame queues behind another and the time is that of a single frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Taken after the frame is built, so only the write, the monitor's work and the datagram's
        // way back are timed.
        const Clock::time_point sent = Clock::now();
        write_all(link.get(), frame);
        const std::optional<std::string> spot = datagram_within(collector.get(), kWaitMs);
        const Clock::time_point received = Clock::now();
        // A missing spot compares unequal as well. The exact match also catches a second spot for
        // an earlier call, which would otherwise shift all later times.
        if (spot != spot_of(calls[n]))
            fail("no spot, or another, for " + calls[n] + ": " + spot.value_or("(none)"));
        if (n >= kWarmUp)
            micros.push_back(std::chrono::duration<double, std::micro>(received - sent).count());
    }
    // percentile() and the front and back printed as min and max all need this order.
    std::sort(micros.begin(), micros.end());
    std::printf("frame to spot datagram, %zu frames over TCP on 127.0.0.1 (microseconds):\n",
                micros.size());
    std::printf("  min %.0f  median %.0f  p90 %.0f  p99 %.0f  max %.0f\n", micros.front(),
                percentile(micros, 0.5), percentile(micros, 0.9), percentile(micros, 0.99),
                micros.back());
}

// Sends `megabytes` of flood, then one far station, and reports the memory once it is spotted.
void measure_flood(const std::string& cli, const char* name, std::vector<std::string> arguments,
                   const std::string& first, const std::string& flood_block, int megabytes,
                   const std::string& after) {
    auto [peer, peer_port] = bound_socket(SOCK_STREAM);
    auto [collector, collector_port] = bound_socket(SOCK_DGRAM);
    for (std::string& a : arguments) {
        if (const std::size_t at = a.find("PORT"); at != std::string::npos)
            a.replace(at, 4, std::to_string(peer_port));
    }
    arguments.insert(arguments.end(),
                     {"--spot-host", "127.0.0.1:" + std::to_string(collector_port)});
    Monitor monitor(cli, kOwnStation, arguments);
    const Fd link = accept_within(peer.get(), kWaitMs);
    // Time for the start-up to settle, so that the resident size read next is that of an idle,
    // connected monitor.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before_kb = memory_kb(monitor.pid(), "VmRSS");
    const Clock::time_point start = Clock::now();
    write_all(link.get(), first);
    // Whole blocks only: 100 MB in blocks of 1 MiB makes 100 writes.
    const int blocks = megabytes * (1024 * 1024) / static_cast<int>(flood_block.size());
    for (int n = 0; n < blocks; ++n)
        write_all(link.get(), flood_block);
    write_all(link.get(), after);
    // TCP keeps the order, so this spot shows that the monitor read the whole flood and still
    // works. It must be for ZZ9AAA, the call that each caller's `after` carries.
    if (datagram_within(collector.get(), kWaitMs) != spot_of("ZZ9AAA"))
        fail(std::string("no spot after the flood: ") + name);
    // Runs until the spot arrives, so the rate covers the monitor reading the flood and not just
    // the sending.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long peak_kb = memory_kb(monitor.pid(), "VmHWM");
    std::printf("  %-44s RSS before %6ld kB, peak %6ld kB, %5.1f MB/s\n", name, before_kb, peak_kb,
                megabytes / seconds);
}

void measure_floods(const std::string& cli, int megabytes) {
    std::printf("peak memory (VmHWM) under %d MB, then a far station that must be spotted:\n",
                megabytes);
    const std::string far_frame = kiss_frame(ax25_ui_frame("ZZ9AAA>APRS,WIDE2-1", kFarPosition));
    std::string garbage(1024 * 1024, '\0');
    // A fixed seed gives the same garbage in each run, so peaks can be compared.
    std::mt19937 random(7350);
    // Each value is cut to its low byte, so a FEND, 0xC0, turns up about once in 256 bytes, some
    // 4096 times per block.
    std::generate(garbage.begin(), garbage.end(), [&] { return static_cast<char>(random()); });
    const std::vector<std::string> kiss = {"--kiss", "127.0.0.1:PORT"};
    measure_flood(cli, "KISS: random bytes (FENDs among them)", kiss, "", garbage, megabytes,
                  far_frame);
    // A FEND opens the frame; no other ever comes.
    measure_flood(cli, "KISS: one frame that never ends (no FEND)", kiss, "\xC0",
                  std::string(1024 * 1024, 'A'), megabytes, far_frame);
    // KISS adds three bytes around 4093 letters that need no escaping, so a block is 4096 bytes
    // and 100 MB makes 25,600 frames.
    measure_flood(cli, "KISS: frame after frame, each over 2 KiB", kiss, "",
                  kiss_frame(std::string(4096 - 3, 'A')), megabytes, far_frame);
    // The text sent after the flood opens with CRLF: it ends the endless line, so that the far
    // station starts a line of its own.
    measure_flood(cli, "text link: one line that never ends (no LF)",
                  {"--client", "--host", "127.0.0.1", "--port", "PORT"}, "",
                  std::string(1024 * 1024, 'x'), megabytes,
                  std::string("\r\nZZ9AAA>APRS,WIDE2-1:") + kFarPosition + "\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Without this, writing to a monitor that has closed the link would kill the bench by signal;
    // now write() fails and write_all() can report it.
    std::signal(SIGPIPE, SIG_IGN);
    std::string cli = QUORVANE_CLI_PROGRAM;
    int frames = 2000;
    int flood_mb = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cli")
            cli = argv[i + 1];
        else if (option == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (option == "--flood-mb")
            flood_mb = std::atoi(argv[i + 1]);
        else
            fail("unknown option " + option);
    }
    // atoi gives 0 for text that is not a number, so such a value is refused here too.
    if (frames < 1 || frames > 9000 || flood_mb < 1)
        fail("--frames wants 1 to 9000, --flood-mb a number above 0");
    measure_latency(cli, frames);
    measure_floods(cli, flood_mb);
    return 0;
}
