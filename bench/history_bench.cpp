// Speed and size of the reception history: receptions written per second through add() and
// commit(), the cost of the per-second commit of a busy station, and the range queries over a
// year of receptions (10 million by default; HISTORY_BENCH_RECEPTIONS=N for another count).
// Goals: 200,000 receptions/s written; coverage and openings over 10 million in under 1 s
// each, the openings chart drawn from them in under 300 ms; under 64 bytes of file per
// reception; the commit of 100 receptions well under 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/openings_chart.h"
#include "history/history.h"
#include "history/local_time.h"

namespace {

using namespace quorvane;
using namespace quorvane::history;

// A station as the generator hears it: where it is, seen from the own locator.
struct Station {
    std::string callsign;
    std::string locator;
    int km = 0;
    int bearing = 0;
};

std::string random_callsign(std::mt19937& random) {
    static const std::array<const char*, 20> prefixes = {"DL", "F",  "EA", "G",  "I",  "OE", "HB9",
                                                         "PA", "ON", "OK", "SP", "S5", "9A", "OZ",
                                                         "SM", "LA", "YO", "HA", "OM", "CT"};
    std::uniform_int_distribution<int> letter('A', 'Z'), digit(0, 9), suffix_length(2, 3),
        ssid(0, 15), prefix(0, prefixes.size() - 1);
    std::string callsign = prefixes[static_cast<std::size_t>(prefix(random))];
    callsign += static_cast<char>('0' + digit(random));
    for (int i = suffix_length(random); i > 0; --i)
        callsign += static_cast<char>(letter(random));
    if (const int id = ssid(random); id > 0) {
        callsign += '-';
        callsign += std::to_string(id);
    }
    return callsign;
}

std::string random_locator(std::mt19937& random) {
    std::uniform_int_distribution<int> field('A', 'R'), square('0', '9'), sub('A', 'X');
    return {static_cast<char>(field(random)),  static_cast<char>(field(random)),
            static_cast<char>(square(random)), static_cast<char>(square(random)),
            static_cast<char>(sub(random)),    static_cast<char>(sub(random))};
}

// 2,000 stations: most within 400 km, a fifth beyond (up to 2,000 km), all around the compass.
std::vector<Station> make_stations(std::mt19937& random) {
    std::vector<Station> stations;
    std::uniform_int_distribution<int> near(3, 400), far(401, 2000), bearing(0, 359);
    std::bernoulli_distribution is_far(0.2);
    for (int i = 0; i < 2000; ++i) {
        stations.push_back({random_callsign(random), random_locator(random),
                            is_far(random) ? far(random) : near(random), bearing(random)});
    }
    std::stable_partition(stations.begin(), stations.end(),
                          [](const Station& s) { return s.km <= kDxAboveKm; });
    return stations;
}

// Receptions hour after hour from 1 January 2026: near stations mostly, far ones in the
// openings (one hour in twelve, a few hours long) and now and then otherwise.
class ReceptionSource {
  public:
    explicit ReceptionSource(std::int64_t per_hour)
        : random_(20261215), stations_(make_stations(random_)), per_hour_(per_hour) {
        near_count_ = static_cast<std::size_t>(
            std::count_if(stations_.begin(), stations_.end(),
                          [](const Station& s) { return s.km <= kDxAboveKm; }));
    }

    Reception next() {
        if (left_in_hour_ == 0)
            start_hour();
        --left_in_hour_;
        const Station& station = pick();
        Reception reception;
        reception.time = from_seconds_count(hour_ * kSecondsPerHour + seconds_[left_in_hour_]);
        reception.callsign = station.callsign;
        reception.locator = station.locator;
        reception.km = station.km;
        reception.bearing = station.bearing;
        reception.spotted = station.km > kDxAboveKm && spot_(random_);
        return reception;
    }

    std::int64_t hour() const { return hour_; }

  private:
    void start_hour() {
        ++hour_;
        opening_ = (hour_ / 4) % 3 == 0 && std::bernoulli_distribution(0.25)(random_);
        left_in_hour_ = static_cast<std::size_t>(per_hour_);
        seconds_.resize(left_in_hour_);
        std::uniform_int_distribution<std::int64_t> second(0, kSecondsPerHour - 1);
        for (auto& s : seconds_)
            s = second(random_);
        std::sort(seconds_.rbegin(), seconds_.rend());  // taken from the back: in time order
    }

    const Station& pick() {
        const bool far = std::bernoulli_distribution(opening_ ? 0.5 : 0.03)(random_);
        const std::size_t from = far ? near_count_ : 0;
        const std::size_t to = far ? stations_.size() : near_count_;
        return stations_[std::uniform_int_distribution<std::size_t>(from, to - 1)(random_)];
    }

    std::mt19937 random_;
    std::vector<Station> stations_;
    std::size_t near_count_ = 0;
    std::int64_t per_hour_;
    std::int64_t hour_ = seconds_count({2026, 1, 1, 0, 0, 0}) / kSecondsPerHour - 1;
    std::vector<std::int64_t> seconds_;
    std::size_t left_in_hour_ = 0;
    bool opening_ = false;
    std::bernoulli_distribution spot_{0.05};
};

std::string temporary_folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-history-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void fail_on_problem(const Problem& problem) {
    std::fprintf(stderr, "history problem: %s\n", problem.text.c_str());
    std::abort();
}

// The year of receptions, made once and shared by the query benchmarks.
class YearOfReceptions {
  public:
    static YearOfReceptions& get() {
        static YearOfReceptions year;
        return year;
    }
    ~YearOfReceptions() {
        history_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    History& history() { return *history_; }
    std::int64_t receptions() const { return receptions_; }
    double bytes_per_reception() const { return bytes_per_reception_; }
    double seconds_to_make() const { return seconds_to_make_; }
    ReceptionSource& source() { return source_; }
    TimeRange range_with_edges() const { return range_; }

  private:
    YearOfReceptions()
        : folder_(temporary_folder()),
          receptions_(count_wanted()),
          source_(std::max<std::int64_t>(1, receptions_ / 8760)) {
        const std::string path = folder_ + "/history.db";
        const auto start = std::chrono::steady_clock::now();
        {
            History history(path, fail_on_problem);
            for (std::int64_t i = 0; i < receptions_; ++i)
                history.add(source_.next());
            history.commit();
        }  // closing checkpoints the log into the file
        seconds_to_make_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes_per_reception_ = static_cast<double>(std::filesystem::file_size(path)) /
                               static_cast<double>(receptions_);
        history_ = std::make_unique<History>(path, fail_on_problem);
        const std::int64_t first = seconds_count({2026, 1, 1, 0, 0, 0});
        const std::int64_t last = source_.hour() * kSecondsPerHour;
        range_ = {from_seconds_count(first + 1234), from_seconds_count(last - 4321)};
    }

    static std::int64_t count_wanted() {
        const char* wanted = std::getenv("HISTORY_BENCH_RECEPTIONS");
        return wanted != nullptr ? std::max(1LL, std::atoll(wanted)) : 10'000'000;
    }

    std::string folder_;
    std::int64_t receptions_;
    ReceptionSource source_;
    std::unique_ptr<History> history_;
    double bytes_per_reception_ = 0;
    double seconds_to_make_ = 0;
    TimeRange range_;
};

void add_year_counters(benchmark::State& state) {
    YearOfReceptions& year = YearOfReceptions::get();
    state.counters["receptions"] = static_cast<double>(year.receptions());
    state.counters["file_bytes_per_reception"] = year.bytes_per_reception();
    state.counters["made_per_second"] =
        static_cast<double>(year.receptions()) / year.seconds_to_make();
}

// add() and commit() in batches of `range(0)` receptions, into a new file.
void BM_Write(benchmark::State& state) {
    const std::string folder = temporary_folder();
    {
        History history(folder + "/history.db", fail_on_problem);
        ReceptionSource source(1141);
        const auto batch = state.range(0);
        for (auto _ : state) {
            for (std::int64_t i = 0; i < batch; ++i)
                history.add(source.next());
            history.commit();
        }
        state.SetItemsProcessed(state.iterations() * batch);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Write)->Arg(100)->Arg(1000)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// A busy station's commit, once a second, into the year of receptions.
void BM_CommitOfOneSecond(benchmark::State& state) {
    YearOfReceptions& year = YearOfReceptions::get();
    const auto batch = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t i = 0; i < batch; ++i)
            year.history().add(year.source().next());
        state.ResumeTiming();
        year.history().commit();
    }
    add_year_counters(state);
}
BENCHMARK(BM_CommitOfOneSecond)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Query>
void run_query(benchmark::State& state, const Query& query) {
    YearOfReceptions& year = YearOfReceptions::get();
    const TimeRange range = state.range(0) == 0 ? TimeRange{} : year.range_with_edges();
    for (auto _ : state) {
        auto answer = query(year.history(), range);
        if (!answer.ok())
            state.SkipWithError(answer.failure->c_str());
        benchmark::DoNotOptimize(answer);
    }
    add_year_counters(state);
}

// Arg 0: the whole file; 1: a year that starts and ends inside an hour and a day.
void BM_Coverage(benchmark::State& state) {
    run_query(state, [](History& h, const TimeRange& r) { return h.coverage(r); });
}
BENCHMARK(BM_Coverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Openings(benchmark::State& state) {
    run_query(state, [](History& h, const TimeRange& r) { return h.openings(r); });
}
BENCHMARK(BM_Openings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the openings window does on each refresh: the query, then the chart of 640 px.
void BM_OpeningsChart(benchmark::State& state) {
    run_query(state, [](History& h, const TimeRange& r) {
        auto answer = h.openings(r);
        benchmark::DoNotOptimize(draw::build_openings_chart(answer.rows, 640, r));
        return answer;
    });
}
BENCHMARK(BM_OpeningsChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BestPerDay(benchmark::State& state) {
    run_query(state, [](History& h, const TimeRange& r) { return h.best_per_day(r); });
}
BENCHMARK(BM_BestPerDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BestPerStation(benchmark::State& state) {
    run_query(state, [](History& h, const TimeRange& r) { return h.best_per_station(r); });
}
BENCHMARK(BM_BestPerStation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A month of CSV, counted and dropped.
void BM_ExportCsvMonth(benchmark::State& state) {
    YearOfReceptions& year = YearOfReceptions::get();
    const TimeRange june{LocalDateTime{2026, 6, 1}, LocalDateTime{2026, 7, 1}};
    std::int64_t rows = 0;
    for (auto _ : state) {
        std::size_t bytes = 0;
        rows = year.history()
                   .export_csv([&bytes](std::string_view piece) { bytes += piece.size(); }, june)
                   .rows;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    add_year_counters(state);
}
BENCHMARK(BM_ExportCsvMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
