#include "app/history_recorder.h"

namespace quorvane::app {

HistoryRecorder::HistoryRecorder(const std::string& path, dx::DxTracker& tracker,
                                 const Options& options, log::Trace& trace, log::Pane& raw_pane,
                                 int commit_interval_ms, QObject* parent)
    : QObject(parent),
      trace_(trace),
      raw_pane_(raw_pane),
      store_(path, [this](const history::Problem& problem) { tell(problem); }),
      feed_(store_, tracker, options, trace) {
    commit_timer_.setSingleShot(true);
    commit_timer_.setInterval(commit_interval_ms);
    connect(&commit_timer_, &QTimer::timeout, this, &HistoryRecorder::commit);
    // Subscribed after the feed: the reception is queued by the time this is told.
    queued_ = tracker.observe_receptions([this](const dx::Reception&) { reception_queued(); });
}

// Nobody is told of this last write: those who listen may be gone already.
HistoryRecorder::~HistoryRecorder() {
    store_.commit();
}

bool HistoryRecorder::commit() {
    commit_timer_.stop();
    const bool had_queue = store_.queued() > 0;
    const bool written = store_.commit();
    if (written && had_queue)
        emit committed();
    return written;
}

void HistoryRecorder::reception_queued() {
    if (!commit_timer_.isActive() && store_.queued() > 0)
        commit_timer_.start();
}

void HistoryRecorder::tell(const history::Problem& problem) {
    raw_pane_.append_line(problem.text);
    trace_.write_trace(problem.text);
}

}  // namespace quorvane::app
