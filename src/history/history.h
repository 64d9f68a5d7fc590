// The reception history: every reception of a station heard directly, kept in an SQLite file
// that outlives the run, and the range queries the charts and tables are drawn from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "history/answers.h"
#include "history/problem.h"
#include "history/reception.h"

namespace quorvane::history {

// The history's file in a data folder: history.sqlite.
inline std::string history_file_in(const std::string& data_folder) {
    return data_folder + "/history.sqlite";
}

// Receptions held at most while another program holds the file (some 15 MB); those that come
// beyond are not kept.
inline constexpr std::size_t kMostHeldWhileLocked = 131072;

// The history's waits and bounds, with the system's defaults; tests shorten them.
struct HistoryTiming {
    int busy_wait_ms = 1000;  // for another program's lock, before it counts as locked
    std::size_t most_held = kMostHeldWhileLocked;
};

// The store. add() queues in memory; commit() writes the queue in one transaction. While
// another program holds the file's lock, the queue is held (up to HistoryTiming::most_held
// receptions) for the next commit. Any other failure (at opening or at any write) is told once to
// the problem observer; from then on the store records nothing and drops what it is given, and the
// program goes on without it. Queries read what was committed.
class History {
  public:
    using ProblemObserver = std::function<void(const Problem& problem)>;

    // Receptions the queue holds at most: when add() fills it, add() commits it itself, so
    // memory stays bounded (about 2 MB) when commit() is not called, as in a long replay.
    static constexpr std::size_t kQueueCapacity = 16384;
    // The wait for another program's lock when the history closes with receptions queued.
    static constexpr int kClosingWaitMs = 10000;

    // Opens `path`, creating it (mode 0600; its -wal and -shm files follow that mode) when it
    // is absent, and bringing an older layout up to date. A problem is told to `observer`
    // before the constructor returns. A layout newer than this program's is never written.
    History(std::string path, ProblemObserver observer, HistoryTiming timing = {});
    // Opens `path` for the queries alone: the file is never written, nor made, nor upgraded
    // (see read_only_open.h), and its folder may be one the user cannot write. A problem is
    // kept in problem(), in words that speak of reading only; nothing is recorded.
    static History for_reading(std::string path, HistoryTiming timing = {});
    // Commits what is still queued, waiting up to kClosingWaitMs for another program's lock;
    // a problem then is not told.
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Queues one reception (milliseconds dropped). Nothing reaches the file before commit(),
    // unless the queue is full.
    std::optional<Refusal> add(const Reception& reception) { return add(Reception(reception)); }
    std::optional<Refusal> add(Reception&& reception);
    // Writes the queue in one transaction: true when it is on disk (or was empty). False with
    // waiting_for_lock() when another program held the file past the busy wait: the queue is
    // kept for the next try.
    bool commit();
    // The same, waiting up to `busy_wait_ms` for another program's lock this once.
    bool commit_waiting(int busy_wait_ms);

    // False once a problem stopped the store (or it never opened, or opened for reading).
    bool working() const { return working_; }
    // True when the queries can be answered.
    bool readable() const { return readable_; }
    const std::optional<Problem>& problem() const { return problem_; }
    std::size_t queued() const { return queue_.size(); }
    const std::string& path() const { return path_; }
    // Receptions written since the history opened, and those not written because it held them
    // already (the same second, callsign and locator).
    std::uint64_t written() const { return written_; }
    std::uint64_t already_held() const { return already_held_; }
    // True from a commit that found the file locked by another program until one that wrote.
    bool waiting_for_lock() const { return waiting_for_lock_; }
    // Receptions not kept because most_held were held already while the file was locked.
    std::uint64_t not_kept_while_locked() const { return not_kept_while_locked_; }

    // The farthest reception of each 10-degree sector of bearing.
    Result<Coverage> coverage(const TimeRange& range = {}) const;
    // Each hour with receptions: its farthest, and how many DX stations it had; in order.
    Result<std::vector<HourOpening>> openings(const TimeRange& range = {}) const;
    // Each day with receptions and its farthest; in order.
    Result<std::vector<DayBest>> best_per_day(const TimeRange& range = {}) const;
    // Each callsign's farthest reception and how often it was heard; farthest first, then by
    // callsign.
    Result<std::vector<StationBest>> best_per_station(const TimeRange& range = {}) const;
    // Every reception in time order as CSV with a header row; the rows count is the number of
    // receptions.
    Result<std::int64_t> export_csv(const CsvSink& sink, const TimeRange& range = {}) const;
    Result<std::int64_t> export_csv(std::ostream& out, const TimeRange& range = {}) const;
    // The last spot time of each callsign spotted within `range` and not heard within 400 km
    // after it: the `most` latest, earliest first. A restart need not spot again what it
    // spotted minutes ago; its cost does not grow with the receptions kept since.
    Result<std::vector<StationSpot>> recent_spots(const TimeRange& range, std::size_t most) const;

    // Commits the queue, then deletes the receptions before `before`; how many went. A failure
    // stops the store like a failed commit.
    Result<std::int64_t> prune_before(const LocalDateTime& before);

  private:
    class Connection;
    struct ForReading {};

    History(std::string path, HistoryTiming timing, ForReading);
    void open();
    void open_for_reading();
    bool writable();
    void settle_moved_file();
    void stop(const Problem& problem);
    template <typename Rows, typename Query>
    Result<Rows> ask(const Query& query) const;
    std::string unreadable_text() const;

    std::string path_;
    ProblemObserver observer_;
    HistoryTiming timing_;
    std::unique_ptr<Connection> connection_;
    std::vector<Reception> queue_;
    std::optional<Problem> problem_;
    std::pair<std::uint64_t, std::uint64_t> file_identity_{};  // device and inode when opened
    bool working_ = false;
    bool readable_ = false;  // the layout is current
    std::uint64_t written_ = 0;
    std::uint64_t already_held_ = 0;
    bool waiting_for_lock_ = false;
    std::uint64_t not_kept_while_locked_ = 0;
};

}  // namespace quorvane::history
