// What the page shows live: the station, its link and since when, the best DX line, the spot
// counter and the three panes, as server-sent events. Changes leave together a quarter of a second
// after the first of them (a pane may still add to its last line within its handler), and of a
// pane no more than it holds: in a flood the page gets its newest text, not every chunk.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/station.h"
#include "common/observable.h"

namespace quorvane::web {

// One event of an event stream: "event: NAME", the JSON on one data line, an empty line.
QByteArray stream_event(const char* name, const QJsonObject& data);

class LiveFeed : public QObject {
    Q_OBJECT

  public:
    using Sink = std::function<void(const QByteArray& events)>;

    static constexpr int kBatchMs = 250;

    // Follows `station` from now on and hands each batch of events to `sink`. The station must
    // outlive the feed.
    LiveFeed(app::Station& station, Sink sink, QObject* parent = nullptr);

    // Everything the page shows, as of now (what waits to be sent is sent first, so that a new
    // stream that starts with this misses nothing and gets nothing twice).
    QJsonObject snapshot();
    // An event of its own, sent with the next batch.
    void add_event(const char* name, const QJsonObject& data);

  private:
    struct PendingPane {
        bool changed = false;
        bool cleared = false;
        std::string added;
    };

    void pane_changed(int pane, bool cleared, std::string_view added);
    void caption_changed();
    void schedule_flush();
    void flush();
    QJsonObject link_json() const;
    std::string link_words() const;
    void note_link_change();

    app::Station& station_;
    Sink sink_;
    std::array<PendingPane, 3> panes_;
    bool captions_changed_ = false;
    QTimer batch_;
    QByteArray extra_events_;
    std::string link_sent_;   // the link's words when the last link event left
    std::string link_since_;  // when they last changed
    std::vector<Subscription> subscriptions_;
};

}  // namespace quorvane::web
