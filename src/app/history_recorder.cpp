/*
 * Writes receptions to the history file in batches and tells the operator when another program's
 * lock holds that up. A reception the tracker reports reaches reception_queued(), which starts the
 * commit timer or, in a burst, calls commit() at once. After each try commit() asks the store
 * whether it still waits for the lock and passes to lock_waited() or lock_ended(), which share
 * lock_wait_ as the mark of a wait in progress.
 */
#include "app/history_recorder.h"

namespace quorvane::app {

std::string history_locked_text(std::string_view path) {
    return "The reception history " + std::string(path) +
           " is locked by another program. Receptions are held in memory (up to " +
           std::to_string(history::kMostHeldWhileLocked) + ") and written once it is free.";
}

std::string history_free_again_text(std::string_view path) {
    return "The reception history " + std::string(path) +
           " is free again: the receptions held were written.";
}

std::string history_not_kept_text(std::string_view path, std::uint64_t not_kept) {
    return std::to_string(not_kept) + " receptions were not kept while the reception history " +
           std::string(path) + " was locked: memory held " +
           std::to_string(history::kMostHeldWhileLocked) + " already.";
}

// The order of the members matters: store_ gets a callback into tell(), which needs trace_ and
// raw_pane_ set, and feed_ needs store_.
HistoryRecorder::HistoryRecorder(const std::string& path, dx::DxTracker& tracker,
                                 const Options& options, log::Trace& trace, log::Pane& raw_pane,
                                 const RecorderTiming& timing, QObject* parent)
    : QObject(parent),
      timing_(timing),
      trace_(trace),
      raw_pane_(raw_pane),
      store_(
          path, [this](const history::Problem& problem) { tell(problem.text); },
          history::HistoryTiming{timing.busy_wait_ms}),
      feed_(store_, tracker, options, trace) {
    commit_timer_.setSingleShot(true);
    commit_timer_.setInterval(timing.commit_interval_ms);
    connect(&commit_timer_, &QTimer::timeout, this, &HistoryRecorder::commit);
    // Subscribed after the feed: the reception is queued by the time this is told.
    queued_ = tracker.observe_receptions([this](const dx::Reception&) { reception_queued(); });
}

// The store writes what it still holds as it goes; nobody is told of that last write: those who
// listen may be gone already.
HistoryRecorder::~HistoryRecorder() = default;

bool HistoryRecorder::commit() {
    commit_timer_.stop();
    const bool had_queue = store_.queued() > 0;
    const bool written = store_.commit();
    if (store_.waiting_for_lock()) {
        lock_waited();
        commit_timer_.start();  // tried again, whether more comes in or not
        return false;
    }
    lock_ended();
    if (written && had_queue)
        emit committed();
    return written;
}

void HistoryRecorder::reception_queued() {
    // While the file is locked only the timer tries again; otherwise each reception on a full
    // queue would hold up the thread for up to busy_wait_ms.
    if (store_.queued() >= timing_.most_waiting && !store_.waiting_for_lock()) {
        commit();
        return;
    }
    // A running timer is not restarted: with the default interval, receptions at 0 and 900 ms are
    // both written at about 1000 ms.
    if (!commit_timer_.isActive() && store_.queued() > 0)
        commit_timer_.start();
}

void HistoryRecorder::lock_waited() {
    if (!lock_wait_.isValid()) {
        lock_wait_.start();
        not_kept_before_wait_ = store_.not_kept_while_locked();
    }
    if (!lock_told_ && lock_wait_.elapsed() >= timing_.lock_notice_ms) {
        tell(history_locked_text(store_.path()));
        lock_told_ = true;
    }
}

void HistoryRecorder::lock_ended() {
    if (!lock_wait_.isValid())
        return;
    if (lock_told_ && store_.working())
        tell(history_free_again_text(store_.path()));
    // The store's count runs on across waits, so the difference is what this wait lost: 12 before
    // and 15 now tells of 3.
    if (const std::uint64_t not_kept = store_.not_kept_while_locked() - not_kept_before_wait_)
        tell(history_not_kept_text(store_.path(), not_kept));
    lock_wait_.invalidate();
    lock_told_ = false;
}

void HistoryRecorder::tell(const std::string& text) {
    raw_pane_.append_line(text);
    trace_.write_trace(text);
}

}  // namespace quorvane::app
