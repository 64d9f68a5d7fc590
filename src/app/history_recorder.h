// The reception history of a running station: the file, what feeds it, and when it is written.
#pragma once

#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <string_view>

#include "common/options.h"
#include "dx/dx_tracker.h"
#include "dx/history_feed.h"
#include "history/history.h"
#include "log/pane.h"
#include "log/trace.h"

namespace quorvane::app {

// Opens the history at `path` and keeps every reception of the tracker in it. What comes in is
// written in one transaction at most once per commit interval (a single-shot timer started by
// the first reception after a write), and whenever commit() is called: on a stop, a signal, at
// the end of a replay, and when the recorder goes. A problem with the file is told once, as a
// raw pane line and a trace line with its text; the station goes on without the history.
class HistoryRecorder : public QObject {
    Q_OBJECT

  public:
    static constexpr int kCommitIntervalMs = 1000;

    HistoryRecorder(const std::string& path, dx::DxTracker& tracker, const Options& options,
                    log::Trace& trace, log::Pane& raw_pane,
                    int commit_interval_ms = kCommitIntervalMs, QObject* parent = nullptr);
    ~HistoryRecorder() override;
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Writes what is queued now; true when it is on disk (or nothing was queued).
    bool commit();

    bool recording() const { return store_.working(); }
    const std::optional<history::Problem>& problem() const { return store_.problem(); }
    const std::string& path() const { return store_.path(); }
    // The store itself, for the queries of the charts.
    const history::History& store() const { return store_; }
    history::History& store() { return store_; }
    const dx::HistoryFeed& feed() const { return feed_; }
    dx::HistoryFeed& feed() { return feed_; }

  signals:
    // Receptions reached the file: what is drawn from it may have changed.
    void committed();

  private:
    void tell(const history::Problem& problem);
    void reception_queued();

    log::Trace& trace_;
    log::Pane& raw_pane_;
    history::History store_;
    dx::HistoryFeed feed_;
    QTimer commit_timer_;
    Subscription queued_;
};

}  // namespace quorvane::app
