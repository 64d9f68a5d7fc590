// The link's receive side (link::Receiver: framing, the quiet timer, the tail flush, the size
// limits, login answers) fed arbitrary bytes cut into arbitrary chunks, over the tests' fake
// endpoint and on timers the fuzzer moves on itself: no event loop, no waiting.
//
// Input: one flags byte, two bytes seeding where the chunks are cut, then the received bytes.
// Flags: bit 0 server mode; bit 1 the timers run between chunks (quiet pauses); bits 2-3 the
// largest chunk (16, 600, 4096 bytes times the repeats, or all at once); bits 4-6 repeat the
// bytes 2^n times, so that small inputs reach the 16 KiB and 64 KiB limits; bit 7 the trace is
// written (its lines made and escaped).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/options.h"
#include "fuzz_support.h"
#include "link/link_timing.h"
#include "link/login_line.h"
#include "link/receiver.h"
#include "log/pane.h"
#include "log/trace.h"
#include "support/fake_endpoint.h"
#include "support/manual_timers.h"

namespace quorvane::fuzz {
namespace {

constexpr std::size_t kLargestChunk[] = {16, 600, 4096, SIZE_MAX};
constexpr std::size_t kCheckSourceBelow = 4096;  // lines are looked up in the input below this
// Just past both of the receiver's limits: a longer stream only repeats what was tried.
constexpr std::size_t kLongestStream =
    link::Receiver::kMaxBuffered + link::Receiver::kMaxLineLength + 4096;

// Every line far shorter than the line limit comes out whole and in order, however the stream
// was cut, whatever long lines stand around it (without quiet pauses, which hand on a tail as a
// line of its own; and in client mode, where no login decides what is parsed).
void check_no_short_line_lost(std::string_view stream, const std::vector<std::string>& handed_on) {
    constexpr std::size_t kShort = 1024;
    std::vector<std::string_view> expected;
    for (std::size_t start = 0; start < stream.size();) {
        std::size_t lf = stream.find('\n', start);
        const bool ended = lf != std::string_view::npos;
        std::string_view line = stream.substr(start, (ended ? lf : stream.size()) - start);
        if (ended && line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.size() < kShort && !link::is_login_line(line))
            expected.push_back(line);
        start = ended ? lf + 1 : stream.size();
    }
    std::size_t next = 0;
    for (const std::string& line : handed_on) {
        if (next < expected.size() && line == expected[next])
            ++next;
    }
    require(next == expected.size(), "a short line was lost or cut");
}

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    using namespace quorvane::fuzz;
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    const bool server_mode = flags & 1;
    const bool pauses = flags & 2;
    const int repeats = 1 << ((flags >> 4) & 7);
    const bool traced = flags & 0x80;
    // Chunks grow with the repeats, so that a long stream is not cut into thousands of calls.
    const std::size_t largest = kLargestChunk[(flags >> 2) & 3];
    Cuts cuts(static_cast<std::uint16_t>(data[1] << 8 | data[2]),
              largest == SIZE_MAX ? largest : largest * repeats);
    const std::string_view once(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string stream;
    for (int i = 0; i < repeats && stream.size() < kLongestStream; ++i)
        stream.append(once);

    Options options;
    ManualClock clock;
    log::Trace trace(clock, options, scratch_folder());
    const Subscription trace_lines =
        traced ? trace.observe_lines([](std::string_view) {}) : Subscription();
    log::Pane raw_pane;
    const link::LinkTiming timing;
    test::ManualTimers timers;
    // A pause lets every wait run out: the quiet dispatch, the login answers, the tail's flush.
    auto pause = [&] { timers.advance(timing.tail_flush_ms); };
    test::FakeEndpoint endpoint;
    // Kept for the check that no short line is lost, where it applies.
    const bool keep_lines = !server_mode && !pauses;
    std::vector<std::string> handed_on;
    // A line of a device comes with the callsign it was verified under when the line arrived:
    // nothing of a device that had not logged in with the right passcode.
    link::Receiver receiver(
        endpoint, trace, raw_pane, timing, timers,
        [&](std::string_view line, const std::string& login) {
            if (keep_lines)
                handed_on.emplace_back(line);
            require(line.find('\n') == std::string_view::npos, "a line handed on holds a LF");
            require(!link::is_login_line(line), "a login line was handed on");
            require(!server_mode || !login.empty(), "a line of an unverified device was handed on");
            if (stream.size() < kCheckSourceBelow) {
                require(stream.find(line) != std::string::npos,
                        "a line handed on was never received");
            }
        });
    endpoint.set_events(
        {.data_arrival = [&](int bytes_total) { receiver.data_arrival(bytes_total); }});
    require(!endpoint.connect(), "the fake endpoint refused to connect");
    endpoint.complete_connect();
    receiver.begin_connection(server_mode);

    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length = std::min(cuts.next(), stream.size() - at);
        endpoint.arrive(stream.substr(at, length));
        at += length;
        require(receiver.rx_buffer_size() <= link::Receiver::kMaxBuffered,
                "the receive buffer grew past its limit");
        if (pauses)
            pause();
    }
    pause();
    receiver.begin_connection(server_mode);  // the device leaves: its tail is handed on
    require(receiver.rx_buffer_size() == 0, "text left in the buffer after the connection ended");
    if (keep_lines)
        check_no_short_line_lost(stream, handed_on);
    (void)endpoint.take_sent();
    return 0;
}
