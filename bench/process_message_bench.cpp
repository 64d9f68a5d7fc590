// Lines per second through process_message over the captured traffic: the parse and its trace
// alone, and the whole call with config.ini on disk (trace off, as most users run it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aprs/message_processor.h"
#include "aprs/packet_parser.h"
#include "common/clock.h"
#include "common/options.h"
#include "dx/dx_tracker.h"
#include "dx/spot_sender.h"
#include "log/pane.h"
#include "log/trace.h"
#include "settings/settings.h"

namespace {

using namespace quorvane;

const std::vector<std::string>& real_lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> result;
        std::ifstream in(QUORVANE_SHARED_DATA_DIR "/aprs-real.txt", std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            result.push_back(line);
        return result;
    }();
    return lines;
}

// A data folder of its own, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Everything process_message talks to, trace off, spots counted but not sent.
struct Station {
    explicit Station(bool server_mode) {
        options.callsign = "SR9NSK";
        options.locator = "JN99JO";
        options.qrg = "144.800";
        options.server = server_mode;
        settings.init_settings();
    }
    ScratchFolder folder;
    Options options;
    ManualClock clock{LocalDateTime{2026, 12, 15, 10, 0, 0, 0}};
    log::Trace trace{clock, options, folder.path()};
    settings::Settings settings{folder.path()};
    log::Pane dx_pane;
    log::Pane spots_pane;
    dx::SpotSender spots{options, clock, trace, spots_pane, nullptr};
    dx::DxTracker tracker{options, clock, trace, dx_pane, spots};
    aprs::MessageProcessor processor{options, trace, settings, tracker, spots};
};

bool have_lines(benchmark::State& state) {
    if (!real_lines().empty())
        return true;
    state.SkipWithError("aprs-real.txt not found (needs ../shared/data)");
    return false;
}

void count_lines(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(real_lines().size()));
}

// parse_packet alone: the pure header split.
void BM_ParsePacket(benchmark::State& state) {
    if (!have_lines(state))
        return;
    const aprs::ParseContext context{state.range(0) != 0, "SR9NSK", ""};
    for (auto _ : state) {
        for (const std::string& line : real_lines()) {
            benchmark::DoNotOptimize(aprs::parse_packet(line, context));
        }
    }
    count_lines(state);
}
BENCHMARK(BM_ParsePacket)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The waiting caption, the parse and its trace lines (trace off).
void BM_ProcessMessageParseSteps(benchmark::State& state) {
    if (!have_lines(state))
        return;
    Station station(state.range(0) != 0);
    for (auto _ : state) {
        for (const std::string& line : real_lines()) {
            benchmark::DoNotOptimize(station.processor.parse_and_trace(line));
        }
    }
    count_lines(state);
}
BENCHMARK(BM_ProcessMessageParseSteps)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The whole call over the first `count` lines (0: all of them). deferred=0: every learned
// position is written to config.ini at once (flushed to disk), as the window does; deferred=1:
// config.ini is saved once at the end, as a replay does.
void process_lines(benchmark::State& state, bool deferred, std::size_t count) {
    const std::vector<std::string>& all = real_lines();
    const std::size_t lines = count == 0 ? all.size() : std::min(count, all.size());
    for (auto _ : state) {
        state.PauseTiming();
        auto station = std::make_unique<Station>(false);
        station->settings.set_deferred_saving(deferred);
        state.ResumeTiming();
        for (std::size_t i = 0; i < lines; ++i)
            station->processor.process_message(all[i]);
        if (deferred)
            station->settings.flush();
        state.PauseTiming();
        station.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(lines));
}

void BM_ProcessMessageFullDeferredSaving(benchmark::State& state) {
    if (have_lines(state))
        process_lines(state, true, 0);
}
BENCHMARK(BM_ProcessMessageFullDeferredSaving)->Unit(benchmark::kMillisecond);

// Each save waits for the disk, so this one runs over the first 5,000 lines only.
void BM_ProcessMessageFullImmediateSaving(benchmark::State& state) {
    if (have_lines(state))
        process_lines(state, false, 5000);
}
BENCHMARK(BM_ProcessMessageFullImmediateSaving)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
