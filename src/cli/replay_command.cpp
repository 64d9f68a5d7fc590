#include "cli/replay_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "app/history_recorder.h"
#include "app/signal_watch.h"
#include "cli/log_reader.h"
#include "cli/map_output.h"
#include "cli/stderr_prompt.h"
#include "common/clock.h"

namespace quorvane::cli {
namespace {

constexpr std::size_t kShortestStamp = 19;  // 2026-12-15T10:16:00
constexpr std::size_t kLongestStamp = 23;   // 2026-12-15 10:16:00.250
constexpr int kSpotDrainMs = 500;
constexpr int kSaveLockWaitMs = 3000;  // another replay's save takes milliseconds
// Without an event loop to keep going, a replay waits this long for another program's lock on
// the history at each write.
constexpr int kHistoryLockWaitMs = 60000;

struct StampedLine {
    std::optional<LocalDateTime> stamp;
    std::string_view packet;
    bool unreal_stamp = false;  // a stamp's shape, but no real time (2026-02-31, second 60)
};

// "stamp TAB packet", or the whole line as the packet when it carries no stamp.
StampedLine split_stamp(std::string_view line) {
    if (line.size() <= kShortestStamp || line[4] != '-')
        return {std::nullopt, line};
    const std::size_t tab = line.find('\t', kShortestStamp);
    if (tab == std::string_view::npos || tab > kLongestStamp)
        return {std::nullopt, line};
    std::optional<LocalDateTime> stamp = read_date_time_fields(line.substr(0, tab));
    if (!stamp)
        return {std::nullopt, line};
    if (!is_real_time(*stamp))
        return {std::nullopt, {}, true};
    return {stamp, line.substr(tab + 1)};
}

// What the summary tells: filled by the tracker's reception observer.
struct ReplayCounts {
    std::uint64_t lines = 0;
    std::uint64_t unreal_stamps = 0;  // lines skipped
    std::uint64_t first_unreal_stamp_line = 0;
    std::uint64_t receptions = 0;
    std::uint64_t dx_receptions = 0;
    std::unordered_set<std::string> heard;
};

void print_summary(app::Station& station, const ReplayCounts& counts) {
    const std::string& best = station.dx().best_dx_caption();
    std::fprintf(stderr,
                 "Lines read: %llu\nPackets: %llu\nStations heard directly: %zu\n"
                 "DX receptions: %llu\nSpots: %d\n%s\n",
                 static_cast<unsigned long long>(counts.lines),
                 static_cast<unsigned long long>(station.processor().packet_count()),
                 counts.heard.size(), static_cast<unsigned long long>(counts.dx_receptions),
                 static_cast<int>(station.spots().spot_count()),
                 station.dx().best_dx_km() > 0 ? best.c_str() : "Best DX: none");
    if (counts.unreal_stamps > 0) {
        std::fprintf(stderr,
                     "Lines skipped because their time stamp is no real time: %llu (the first is "
                     "line %llu)\n",
                     static_cast<unsigned long long>(counts.unreal_stamps),
                     static_cast<unsigned long long>(counts.first_unreal_stamp_line));
    }
    if (const app::HistoryRecorder* history = station.history(); history && history->recording()) {
        std::fprintf(
            stderr, "Kept in the reception history %s: %llu new receptions, %llu already kept\n",
            history->path().c_str(), static_cast<unsigned long long>(history->store().written()),
            static_cast<unsigned long long>(history->store().already_held()));
    }
}

Subscription mirror_trace_to_stdout(app::Station& station) {
    return station.trace().observe_lines([](std::string_view line) {
        fwrite_unlocked(line.data(), 1, line.size(), stdout);
        putc_unlocked('\n', stdout);
    });
}

// Lets the spot socket hand on what it still holds, for a bounded time.
void drain_spot_socket() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kSpotDrainMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// config.ini is saved under the data folder's lock, never beside a running window or monitor,
// which may save at any moment. Their folder stays as they keep it.
bool save_config(app::Station& station) {
    settings::Settings& settings = station.settings();
    if (!settings.has_pending_changes())
        return true;
    app::DataFolderLock lock(station.data_folder());
    if (lock.take(kSaveLockWaitMs) == app::DataFolderLock::Outcome::kHeldByAnother) {
        settings.discard_pending();
        std::fprintf(stderr,
                     "quorvane-cli: config.ini is not saved: the data folder %s is in use by %s\n",
                     station.data_folder().c_str(), lock.holder_text().c_str());
        return false;
    }
    settings.flush();
    return true;
}

// The start button's refusals; the frequency only matters when the spots really go out.
std::string_view replay_refusal(const Options& options, const ReplayRequest& request) {
    return request.send_spots ? link::own_station_refusal(options)
                              : link::own_callsign_and_locator_refusal(options);
}

void tell_history_problem(const app::HistoryRecorder& history) {
    if (history.problem())
        std::fprintf(stderr, "quorvane-cli: %s\n", history.problem()->text.c_str());
}

// Writes what the history still holds; false (told on standard error) when the history stopped
// during the replay, or receptions were not kept while another program held it.
bool commit_history(app::Station& station) {
    app::HistoryRecorder* history = station.history();
    if (history == nullptr)
        return true;
    const bool written = history->commit();
    const history::History& store = history->store();
    if (store.not_kept_while_locked() > 0) {
        std::fprintf(
            stderr, "quorvane-cli: %s\n",
            app::history_not_kept_text(store.path(), store.not_kept_while_locked()).c_str());
    }
    if (store.waiting_for_lock()) {
        std::fprintf(stderr,
                     "quorvane-cli: The reception history %s is still locked by another program: "
                     "%zu receptions were not written.\n",
                     store.path().c_str(), store.queued());
    } else if (!written) {
        tell_history_problem(*history);
    }
    return written && store.not_kept_while_locked() == 0;
}

int end_by_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return 128 + signal_number;  // should the signal not end the process
}

}  // namespace

int run_replay(app::StationConfig config, const ReplayRequest& request, ReplayMap& map) {
    app::SignalWatch signal_watch;
    config.send_spots = request.send_spots;
    config.resolve_spot_host_at_start = request.send_spots;
    config.overrides.set(&Options::monitor_on_startup, false);  // no network link in a replay
    config.restore_recent_spots = false;  // the log's times are not the wall clock's
    config.history_timing.busy_wait_ms = kHistoryLockWaitMs;
    config.history_timing.most_waiting = history::History::kQueueCapacity;  // as large as it writes
    StderrPrompt prompt;
    SystemClock wall;
    ManualClock clock(wall.now());
    app::Station station(std::move(config), prompt, clock);

    static char stdout_buffer[1 << 16];
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    Subscription trace_lines;
    if (!request.quiet)
        trace_lines = mirror_trace_to_stdout(station);
    // A whole log is one job: config.ini is written once, at the end.
    station.settings().set_deferred_saving(true);

    ReplayCounts counts;
    const Subscription count_receptions =
        station.dx().observe_receptions([&counts](const dx::Reception& reception) {
            ++counts.receptions;
            if (reception.km > kDxAboveKm)
                ++counts.dx_receptions;
            counts.heard.insert(reception.callsign);
        });
    dx::HeardStations heard;
    std::optional<dx::TrackerFeed> feed_map;
    if (map.wanted())
        feed_map.emplace(heard, station.dx(), station.options());
    if (!request.send_spots) {
        std::fputs("quorvane-cli: spots are not sent in this replay (--send-spots sends them)\n",
                   stderr);
    }

    station.start();
    if (const std::string_view refusal = replay_refusal(station.options(), request);
        !refusal.empty()) {
        std::fflush(stdout);
        prompt.inform(refusal);
        save_config(station);
        return app::kExitRefused;
    }
    if (request.send_spots) {
        std::fflush(stdout);
        // Headless, a doubt is a warning and the replay goes on.
        link::own_frequency_accepted(station.options(), station.trace(), prompt);
    }
    // The history was asked for by name: a replay that cannot keep it is not started.
    if (app::HistoryRecorder* history = station.history(); history && !history->recording()) {
        std::fflush(stdout);
        tell_history_problem(*history);
        save_config(station);
        return app::kExitRefused;
    }

    LogReader reader(request.file);
    if (!reader.ok()) {
        std::fflush(stdout);
        std::fprintf(stderr, "quorvane-cli: cannot open %s: %s\n", request.file.c_str(),
                     std::strerror(errno));
        save_config(station);
        return app::kExitRefused;
    }
    reader.set_before_read([] { std::fflush(stdout); });
    reader.set_stop_fd(signal_watch.read_fd());
    dx::HistoryFeed* history_feed = station.history() ? &station.history()->feed() : nullptr;
    std::string_view line;
    while (signal_watch.caught() == 0 && reader.next(line)) {
        ++counts.lines;
        const StampedLine stamped = split_stamp(line);
        if (stamped.unreal_stamp) {
            if (counts.unreal_stamps++ == 0)
                counts.first_unreal_stamp_line = counts.lines;
            continue;
        }
        clock.set(stamped.stamp ? *stamped.stamp : wall.now());
        // A line without a stamp is timed by its reading: it is never the same as one kept.
        if (history_feed)
            history_feed->set_keep_repeats(!stamped.stamp);
        station.processor().process_message(stamped.packet);
    }

    std::fflush(stdout);
    const bool kept = commit_history(station);
    const bool saved = save_config(station);
    if (request.send_spots)
        drain_spot_socket();
    print_summary(station, counts);
    if (signal_watch.caught() != 0)
        return end_by_signal(signal_watch.caught());
    const int status = map.finish_replay(heard, station.options().locator);
    return saved && kept ? status : std::max(status, app::kExitFailed);
}

}  // namespace quorvane::cli
