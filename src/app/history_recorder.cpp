#include "app/history_recorder.h"

#include <algorithm>
#include <charconv>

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

int history_commit_ms_from(std::string_view test_timing, int fallback) {
    constexpr std::string_view kName = "history_commit_ms=";
    for (std::size_t at = 0; at < test_timing.size();) {
        const std::size_t comma = std::min(test_timing.find(',', at), test_timing.size());
        const std::string_view item = test_timing.substr(at, comma - at);
        at = comma + 1;
        if (!item.starts_with(kName))
            continue;
        const std::string_view value = item.substr(kName.size());
        int ms = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
        if (error == std::errc() && end == value.data() + value.size() && ms >= 0)
            fallback = ms;
    }
    return fallback;
}

}  // namespace quorvane::app
