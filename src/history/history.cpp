#include "history/history.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "common/private_file.h"
#include "history/csv_export.h"
#include "history/failure.h"
#include "history/last_spots.h"
#include "history/local_time.h"
#include "history/prune.h"
#include "history/queries.h"
#include "history/read_only_open.h"
#include "history/reception_writer.h"
#include "history/schema.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {
namespace {

// SQLite's page cache for the file, in KiB: a running station's writes touch a few pages at the
// end of each table, and the system's file cache serves the rest; SQLite's default (2000)
// would hold 2 MB for the whole run.
constexpr int kPageCacheKib = 512;

// Device and inode of what `path` names now; zeros when nothing does.
std::pair<std::uint64_t, std::uint64_t> identity_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

// Commits are frequent and small: the write-ahead log makes each an append. A new file holds
// nothing a power cut could lose, so it is made without waiting for the disk.
void use_write_ahead_log(Database& db, bool new_file) {
    if (new_file)
        db.execute("PRAGMA synchronous = OFF");
    Statement mode(db, "PRAGMA journal_mode = WAL");
    const bool wal = mode.step() && mode.bytes(0) == "wal";
    mode.reset();
    if (!wal)
        throw SqlFailure(SQLITE_READONLY, 0, "cannot switch to write-ahead logging");
}

// From then on NORMAL synchronisation leaves the fsync to the checkpoints (a power cut may
// lose the last commits, never the file). After a large prune the log is cut back to 32 MB.
void use_normal_sync(Database& db) {
    db.execute("PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 33554432;");
}

// SQLite cannot make the -wal and -shm files beside a file it may only read, and says only
// that it cannot open it: when the file is there and may not be written, it is read-only.
ProblemKind opening_kind(const SqlFailure& failure, const std::string& path) {
    const ProblemKind kind = kind_of(failure);
    if (kind != ProblemKind::kCannotOpen || ::access(path.c_str(), F_OK) != 0)
        return kind;
    return ::access(path.c_str(), W_OK) != 0 ? ProblemKind::kReadOnly : kind;
}

}  // namespace

// The open file and what writes to it.
class History::Connection {
  public:
    Connection(const std::string& path, int busy_wait_ms) : db(path, false) {
        db.set_busy_wait(busy_wait_ms);
        db.execute("PRAGMA cache_size = -" + std::to_string(kPageCacheKib));
    }
    explicit Connection(Database&& opened) : db(std::move(opened)) {}

    Database db;
    std::unique_ptr<ReceptionWriter> writer;  // once the layout is current
};

History::History(std::string path, ProblemObserver observer, HistoryTiming timing)
    : path_(std::move(path)), observer_(std::move(observer)), timing_(timing) {
    // Taken once, at its full size: a burst then fills it without moving it, and nothing of it
    // is left behind in the heap for later allocations to grow around.
    queue_.reserve(kQueueCapacity);
    open();
}

History::History(std::string path, HistoryTiming timing, ForReading)
    : path_(std::move(path)), timing_(timing) {
    open_for_reading();
}

History History::for_reading(std::string path, HistoryTiming timing) {
    return History(std::move(path), timing, ForReading{});
}

History::~History() {
    observer_ = nullptr;
    commit_waiting(kClosingWaitMs);
}

void History::open() {
    create_private_file(path_);
    try {
        connection_ = std::make_unique<Connection>(path_, timing_.busy_wait_ms);
        file_identity_ = identity_of(path_);
        Database& db = connection_->db;
        const LayoutFound found = inspect_layout(db);
        if (found.layout == Layout::kTooNew || found.layout == Layout::kForeign) {
            connection_.reset();
            stop(found.layout == Layout::kTooNew
                     ? stop_problem(ProblemKind::kTooNew, path_,
                                    too_new_detail(found.version, kSchemaVersion))
                     : stop_problem(ProblemKind::kNotAHistory, path_, ""));
            return;
        }
        const bool new_file = found.layout == Layout::kEmpty;
        use_write_ahead_log(db, new_file);
        if (new_file) {
            create_layout(db);
            use_normal_sync(db);
        } else {
            use_normal_sync(db);
            migrate_to_current(db, found.layout);
        }
        connection_->writer = std::make_unique<ReceptionWriter>(db);
        working_ = true;
        readable_ = true;
    } catch (const SqlFailure& failure) {
        if (connection_ && !connection_->writer)
            connection_.reset();  // the layout is not known to be current: no queries either
        stop(stop_problem(opening_kind(failure, path_), path_, failure.what()));
    }
}

void History::open_for_reading() {
    ReadOnlyOpening opened = history::open_for_reading(path_, timing_.busy_wait_ms);
    if (opened.problem) {
        stop(*opened.problem);
        return;
    }
    connection_ = std::make_unique<Connection>(std::move(*opened.db));
    readable_ = true;
}

void History::stop(const Problem& problem) {
    working_ = false;
    std::vector<Reception>().swap(queue_);
    if (problem_)
        return;
    problem_ = problem;
    if (observer_)
        observer_(problem);
}

std::optional<Refusal> History::add(Reception&& reception) {
    if (!working_)
        return Refusal::kNotRecording;
    if (auto refusal = refusal_of(reception))
        return refusal;
    if (queue_.size() >= timing_.most_held) {
        ++not_kept_while_locked_;
        return Refusal::kLockedAndFull;
    }
    queue_.push_back(std::move(reception));
    // A locked file keeps the queue: the next full one tries again.
    if (queue_.size() % kQueueCapacity == 0 && !commit() && !working_)
        return Refusal::kNotRecording;  // the queue, this one with it, went with the problem
    return std::nullopt;
}

bool History::commit() {
    if (!writable())
        return false;
    if (queue_.empty()) {
        waiting_for_lock_ = false;
        return true;
    }
    try {
        Transaction transaction(connection_->db);
        const ReceptionWriter::Written written = connection_->writer->write(queue_);
        transaction.commit();
        written_ += written.added;
        already_held_ += written.already_held;
    } catch (const SqlFailure& failure) {
        connection_->writer->forget_numbers();
        waiting_for_lock_ = kind_of(failure) == ProblemKind::kLocked;
        if (!waiting_for_lock_)
            stop(stop_problem(kind_of(failure), path_, failure.what()));
        return false;
    }
    queue_.clear();
    if (queue_.capacity() > kQueueCapacity) {  // what a lock took is given back
        std::vector<Reception>().swap(queue_);
        queue_.reserve(kQueueCapacity);
    }
    waiting_for_lock_ = false;
    return true;
}

bool History::commit_waiting(int busy_wait_ms) {
    if (!connection_ || !working_)
        return commit();
    connection_->db.set_busy_wait(busy_wait_ms);
    const bool written = commit();
    connection_->db.set_busy_wait(timing_.busy_wait_ms);
    return written;
}

// SQLite goes on writing to the file it opened; once that is no longer the one at `path`
// (deleted, or replaced by a copy), what it writes would be lost or go to the wrong file.
bool History::writable() {
    if (working_ && identity_of(path_) != file_identity_) {
        settle_moved_file();
        stop(stop_problem(ProblemKind::kMoved, path_, ""));
    }
    return working_;
}

// The write-ahead log stays behind under the old name: its commits are moved into the file
// itself, wherever that went, before the log is left for good.
void History::settle_moved_file() {
    try {
        connection_->db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqlFailure&) {
        // a deleted file has nothing to keep
    }
}

std::string History::unreadable_text() const {
    if (problem_)
        return problem_->text;
    return cause_text(ProblemKind::kCannotOpen, path_, "not open");
}

template <typename Rows, typename Query>
Result<Rows> History::ask(const Query& query) const {
    if (!readable_)
        return Failure{unreadable_text()};
    try {
        return query(connection_->db);
    } catch (const SqlFailure& failure) {
        return Failure{cause_text(reading_kind_of(failure), path_, failure.what())};
    }
}

Result<Coverage> History::coverage(const TimeRange& range) const {
    return ask<Coverage>([&](Database& db) { return query_coverage(db, window_of(range)); });
}

Result<std::vector<HourOpening>> History::openings(const TimeRange& range) const {
    return ask<std::vector<HourOpening>>(
        [&](Database& db) { return query_openings(db, window_of(range)); });
}

Result<std::vector<DayBest>> History::best_per_day(const TimeRange& range) const {
    return ask<std::vector<DayBest>>(
        [&](Database& db) { return query_best_per_day(db, window_of(range)); });
}

Result<std::vector<StationBest>> History::best_per_station(const TimeRange& range) const {
    return ask<std::vector<StationBest>>(
        [&](Database& db) { return query_best_per_station(db, window_of(range)); });
}

Result<std::int64_t> History::export_csv(const CsvSink& sink, const TimeRange& range) const {
    return ask<std::int64_t>(
        [&](Database& db) { return history::export_csv(db, window_of(range), sink); });
}

Result<std::int64_t> History::export_csv(std::ostream& out, const TimeRange& range) const {
    return export_csv(
        [&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        },
        range);
}

Result<std::vector<StationSpot>> History::recent_spots(const TimeRange& range,
                                                       std::size_t most) const {
    return ask<std::vector<StationSpot>>(
        [&](Database& db) { return query_recent_spots(db, window_of(range), most); });
}

Result<std::int64_t> History::prune_before(const LocalDateTime& before) {
    if (!commit())
        return Failure{waiting_for_lock_ ? cause_text(ProblemKind::kLocked, path_, "")
                                         : unreadable_text()};
    try {
        Transaction transaction(connection_->db);
        const std::int64_t removed = prune_receptions(connection_->db, seconds_count(before));
        transaction.commit();
        return removed;
    } catch (const SqlFailure& failure) {
        stop(stop_problem(kind_of(failure), path_, failure.what()));
        return Failure{problem_->text};
    }
}

}  // namespace quorvane::history
