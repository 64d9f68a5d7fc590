// The reception history's cost on a running station's event loop: the write that the
// one-second timer makes of what came in, and what each reception costs the tracker's handler
// with the history fed. The history already holds a busy month (HISTORY_BENCH_RECEPTIONS, by
// default 2,000,000 receptions). Goal: the write of 100 receptions (a very busy second) well
// under 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/history_recorder.h"
#include "app/station.h"
#include "common/clock.h"
#include "common/prompt.h"
#include "history/history.h"

namespace {

using namespace quorvane;

class SilentPrompt final : public Prompt {
  public:
    void inform(std::string_view, std::string_view) override {}
    void error(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool ask_yes_no(std::string_view, std::string_view) override { return false; }
    bool go_on_despite(std::string_view, std::string_view, std::string_view) override {
        return true;
    }
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "station_history_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 2,000 stations around the own station, a fifth of them beyond 400 km.
struct Heard {
    std::string callsign;
    std::string locator;
    std::int16_t km;
    int bearing;
};

std::vector<Heard> stations() {
    std::mt19937 random(1141);
    std::vector<Heard> heard;
    const std::string letters = "ABCDEFGHIJKLMNOPQR", sub = "ABCDEFGHIJKLMNOPQRSTUVWX";
    for (int i = 0; i < 2000; ++i) {
        std::string locator{letters[random() % 18],
                            letters[random() % 18],
                            static_cast<char>('0' + random() % 10),
                            static_cast<char>('0' + random() % 10),
                            sub[random() % 24],
                            sub[random() % 24]};
        const auto km =
            static_cast<std::int16_t>(i % 5 == 0 ? 401 + random() % 1600 : random() % 400);
        heard.push_back(
            {"BS" + std::to_string(10000 + i), locator, km, static_cast<int>(random() % 360)});
    }
    return heard;
}

std::int64_t count_wanted() {
    const char* wanted = std::getenv("HISTORY_BENCH_RECEPTIONS");
    return wanted != nullptr ? std::max(1LL, std::atoll(wanted)) : 2'000'000;
}

// A data folder with an own station and a history of `count` receptions over the month
// before `end`.
std::string prepared_folder(std::int64_t count, const LocalDateTime& end) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    std::ofstream(pattern + "/config.ini", std::ios::binary)
        << "[OPTIONS]\r\nServer=0\r\nMyStationId=N0CALL\r\nMyLocator=JO62QM\r\n"
           "MyQRG=144.800\r\nTrace=0\r\nMonitorOnStarup=0\r\n";
    const std::vector<Heard> heard = stations();
    history::History store(history::history_file_in(pattern), [](const history::Problem& problem) {
        std::fprintf(stderr, "%s\n", problem.text.c_str());
        std::abort();
    });
    const auto last = to_local_seconds(end);
    const std::int64_t month = 30LL * 24 * 3600;
    for (std::int64_t i = 0; i < count; ++i) {
        const Heard& h = heard[static_cast<std::size_t>(i) % heard.size()];
        const auto time = last - std::chrono::seconds(month - month * i / count);
        store.add({from_local_seconds(time), h.callsign, h.locator, h.km, h.bearing, false});
    }
    store.commit();
    return pattern;
}

// The station over the prepared folder, its clock at the month's end.
struct RunningStation {
    ManualClock clock{{2026, 12, 15, 10, 0, 0}};
    SilentPrompt prompt;
    std::string folder;
    std::unique_ptr<app::Station> station;
    std::vector<Heard> heard = stations();
    std::size_t next = 0;

    RunningStation() : folder(prepared_folder(count_wanted(), clock.now())) {
        application();
        app::StationConfig config;
        config.data_folder = folder;
        config.send_spots = false;
        station = std::make_unique<app::Station>(config, prompt, clock);
        station->start();
    }
    ~RunningStation() {
        station.reset();
        std::filesystem::remove_all(folder);
    }
    // One reception, as heard-station resolution hands it to the tracker.
    void hear() {
        const Heard& h = heard[next++ % heard.size()];
        station->dx().track_dx(h.km, h.callsign, h.locator);
    }
};

// The timer's handler: one transaction for what a second brought in.
void BM_CommitOfOneSecond(benchmark::State& state) {
    RunningStation running;
    app::HistoryRecorder& recorder = *running.station->history();
    const auto receptions = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t i = 0; i < receptions; ++i)
            running.hear();
        state.ResumeTiming();
        if (!recorder.commit())
            state.SkipWithError("the history stopped");
    }
    state.counters["history_receptions"] = static_cast<double>(count_wanted());
}
BENCHMARK(BM_CommitOfOneSecond)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reception through the tracker with the history fed (queued, not written), written now and
// then so that the queue stays as a running station has it.
void BM_ReceptionWithHistory(benchmark::State& state) {
    RunningStation running;
    app::HistoryRecorder& recorder = *running.station->history();
    std::int64_t heard = 0;
    for (auto _ : state) {
        running.hear();
        if (++heard % 100 == 0) {
            state.PauseTiming();
            recorder.commit();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceptionWithHistory)->Unit(benchmark::kMicrosecond);

}  // namespace
