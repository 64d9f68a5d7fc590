// The reception history of a running station: the file, what feeds it, and when it is written.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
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

// When the recorder writes, and how it waits for another program's lock on the file.
struct RecorderTiming {
    int commit_interval_ms = 1000;  // the longest a reception waits to be written
    // Each write waits this long for the lock, holding up the thread; then it is tried again
    // a commit interval later.
    int busy_wait_ms = 100;
    int lock_notice_ms = 5000;  // a wait for the lock is told once it lasted this long
    // A burst is written as soon as this many receptions wait, so that it takes little memory.
    std::size_t most_waiting = 1024;
};

// Opens the history at `path` and keeps every reception of the tracker in it. What comes in is
// written in one transaction at most once per commit interval (a single-shot timer started by
// the first reception after a write), at once when a burst brings many, and whenever commit()
// is called: on a stop, a signal, at the end of a replay, and when the recorder goes. While
// another program holds the file, what comes in is held and written once it is free, tried
// every commit interval; a wait of some seconds is told once, and so is its end with how many
// receptions could not be held. A problem with the file is told once, as a raw pane line and a
// trace line with its text; the station goes on without the history.
class HistoryRecorder : public QObject {
    Q_OBJECT

  public:
    HistoryRecorder(const std::string& path, dx::DxTracker& tracker, const Options& options,
                    log::Trace& trace, log::Pane& raw_pane, const RecorderTiming& timing = {},
                    QObject* parent = nullptr);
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
    void tell(const std::string& text);
    void reception_queued();
    void lock_waited();
    void lock_ended();

    RecorderTiming timing_;
    log::Trace& trace_;
    log::Pane& raw_pane_;
    history::History store_;
    dx::HistoryFeed feed_;
    QTimer commit_timer_;
    Subscription queued_;
    QElapsedTimer lock_wait_;  // valid while the file is locked
    bool lock_told_ = false;
    std::uint64_t not_kept_before_wait_ = 0;
};

// What is told of another program's lock on the history at `path`.
std::string history_locked_text(std::string_view path);
std::string history_free_again_text(std::string_view path);
std::string history_not_kept_text(std::string_view path, std::uint64_t not_kept);

}  // namespace quorvane::app
