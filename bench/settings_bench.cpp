// Cost of the settings store with many learned stations: a look-up (with its check of the
// file on disk), a store that changes nothing, and a store that changes a locator.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ini_document.h"
#include "settings/settings.h"

namespace {

using quorvane::settings::Settings;

constexpr std::size_t kLookupStride = 7919;  // a prime: walks the table out of file order

std::string callsign_of(std::size_t i) {
    return "ST" + std::to_string(i) + "-" + std::to_string(i % 16);
}

// A data folder whose config.ini holds the first-run options and `count` stations.
class StoreWithStations {
  public:
    explicit StoreWithStations(std::size_t count) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
        settings_ = std::make_unique<Settings>(folder_);
        settings_->init_settings();
        settings_->set_deferred_saving(true);
        for (std::size_t i = 0; i < count; ++i) {
            callsigns_.push_back(callsign_of(i));
            settings_->store_station_locator(callsigns_.back(), "JM19HN");
        }
        settings_->set_deferred_saving(false);
    }
    ~StoreWithStations() {
        settings_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    Settings& settings() { return *settings_; }
    const std::string& callsign(std::size_t i) const { return callsigns_[i % callsigns_.size()]; }
    std::size_t size() const { return callsigns_.size(); }

  private:
    std::string folder_;
    std::unique_ptr<Settings> settings_;
    std::vector<std::string> callsigns_;
};

void BM_LookupStation(benchmark::State& state) {
    StoreWithStations store(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.settings().lookup_station_locator(store.callsign(i)));
        i += kLookupStride;
    }
}
BENCHMARK(BM_LookupStation)->Arg(100)->Arg(100000);

// The look-up's share that is the check of the file on disk.
void BM_StatConfigFile(benchmark::State& state) {
    StoreWithStations store(static_cast<std::size_t>(state.range(0)));
    const std::string path = store.settings().config_path();
    for (auto _ : state) {
        struct stat st {};
        benchmark::DoNotOptimize(::stat(path.c_str(), &st));
    }
}
BENCHMARK(BM_StatConfigFile)->Arg(100000);

// For comparison: fstat() of an open descriptor skips the path walk (but alone it would not
// see the file replaced by a rename).
void BM_FstatOpenConfigFile(benchmark::State& state) {
    StoreWithStations store(static_cast<std::size_t>(state.range(0)));
    const int fd = ::open(store.settings().config_path().c_str(), O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        struct stat st {};
        benchmark::DoNotOptimize(::fstat(fd, &st));
    }
    ::close(fd);
}
BENCHMARK(BM_FstatOpenConfigFile)->Arg(100000);

// The look-up's share that is the in-memory index alone.
void BM_LookupInMemoryOnly(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::string text = "[STATIONS]\r\n";
    std::vector<std::string> callsigns;
    for (std::size_t i = 0; i < count; ++i) {
        callsigns.push_back(callsign_of(i));
        text += callsigns.back() + "=JM19HN\r\n";
    }
    const auto document = quorvane::settings::IniDocument::parse(text);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.raw_value("STATIONS", callsigns[i % count]));
        i += kLookupStride;
    }
}
BENCHMARK(BM_LookupInMemoryOnly)->Arg(100000);

void BM_StoreUnchanged(benchmark::State& state) {
    StoreWithStations store(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        store.settings().store_station_locator(store.callsign(i), "JM19HN");
        i += kLookupStride;
    }
}
BENCHMARK(BM_StoreUnchanged)->Arg(100)->Arg(100000);

// Each store rewrites the whole file (atomically, flushed to disk).
void BM_StoreChangedLocator(benchmark::State& state) {
    StoreWithStations store(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        // Each visit of a station flips its locator, so every store changes something.
        const bool odd_round = ((i / store.size()) & 1) != 0;
        store.settings().store_station_locator(store.callsign(i), odd_round ? "JM19HN" : "JN19HN");
        ++i;
    }
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(store.settings().config_path()));
}
BENCHMARK(BM_StoreChangedLocator)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
