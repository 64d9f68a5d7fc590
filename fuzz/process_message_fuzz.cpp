// process_message on arbitrary bytes, in client and in server mode, with a real config.ini in a
// temporary folder and a sink that keeps the spot datagrams instead of sending them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "aprs/message_processor.h"
#include "common/clock.h"
#include "common/options.h"
#include "dx/datagram_sink.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "fuzz_support.h"
#include "log/pane.h"
#include "log/trace.h"
#include "settings/settings.h"

namespace quorvane::fuzz {
namespace {

// config.ini after some nights: the options and a few stations learned before.
constexpr std::string_view kConfig =
    "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=JO62QM\r\nMyQRG=144.800\r\n"
    "[STATIONS]\r\nDB0ABC-10=JO62QN\r\nOK1XYZ=JO70FB\r\nEA4ZZZ=IN80DK\r\nW1AW=FN31PR\r\n";

// Stations learned by the fuzzer pile up in config.ini; start again from kConfig this often.
constexpr int kRunsPerConfig = 2000;

class RecordingSink final : public dx::DatagramSink {
  public:
    std::optional<SocketError> close() override { return std::nullopt; }
    std::optional<SocketError> send(std::string_view datagram) override {
        require(!datagram.empty(), "an empty spot datagram");
        ++sent;
        return std::nullopt;
    }
    std::uint64_t sent = 0;
};

// The station below the link, built once: the fuzzer calls it many thousand times a second.
struct Station {
    Station() {
        options.callsign = "N0CALL";
        options.locator = "JO62QM";
        options.qrg = "144.800";
        // Tracing off, but a mirror, so that every trace text is still built.
        trace_lines = trace.observe_lines(
            [](std::string_view line) { require(!line.empty(), "an empty trace"); });
        fresh_config();
        require(settings.init_settings(), "the scratch data folder could not be made");
        spots.start_counting();
    }

    void fresh_config() { write_whole_file(settings.config_path(), kConfig); }

    // Far enough on that the 15-minute rule lets every station be spotted again.
    void advance_clock() {
        LocalDateTime t = clock.now();
        t.minute += 16;
        t.hour += t.minute / 60;
        t.minute %= 60;
        t.day += t.hour / 24;
        t.hour %= 24;
        if (t.day > 28)
            t.day = 1;
        clock.set(t);
    }

    Options options;
    ManualClock clock{LocalDateTime{2026, 12, 15, 10, 0, 0, 0}};
    log::Trace trace{clock, options, scratch_folder()};
    settings::Settings settings{scratch_folder()};
    log::Pane dx_pane;
    log::Pane spots_pane;
    RecordingSink sink;
    dx::SpotSender spots{options, clock, trace, spots_pane, &sink};
    dx::DxTracker tracker{options, clock, trace, dx_pane, spots};
    aprs::MessageProcessor processor{options, trace, settings, tracker, spots};
    Subscription trace_lines;
    int runs = 0;
};

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvane::fuzz::Station;
    static Station station;
    if (++station.runs % quorvane::fuzz::kRunsPerConfig == 0)
        station.fresh_config();
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    station.options.server = false;
    station.processor.set_device_callsign("");
    station.processor.process_message(line);

    station.options.server = true;
    station.processor.set_device_callsign("N0CALL-10");
    station.processor.process_message(line);

    station.advance_clock();
    return 0;
}
