/*
 * Collects changes of the station's panes, captions and link and hands them to the sink as
 * event-stream text in batches. Observers only mark what changed and start the batch timer;
 * flush() then builds the events, reading captions and link as they are at that moment. Pane text
 * gathers in panes_ between flushes, and other events in extra_events_. snapshot() gives the whole
 * state and flushes first if a batch is waiting.
 */
#include "web/live_feed.h"

#include <QJsonDocument>
#include <QTimer>

#include "common/dx_distance.h"
#include "common/version.h"
#include "web/json_text.h"

namespace quorvane::web {
namespace {

// Indexed like panes_ and the constructor's list of panes; the three orders must agree.
constexpr std::array<const char*, 3> kPaneNames{"raw", "dx", "spots"};

// The newest lines of a pane's text, no more than a pane holds before it is emptied: from the
// first line break within its last log::Pane::kCap bytes. True when anything was cut.
bool keep_newest(std::string& text) {
    if (text.size() <= log::Pane::kCap)
        return false;
    // If the text is 10 bytes over the cap, the search starts at 10; a break found at 14 removes
    // the first 14 bytes and the text begins with that break. Without a break exactly 10 bytes go.
    const std::size_t from = text.size() - log::Pane::kCap;
    const std::size_t line = text.find("\r\n", from);
    text.erase(0, line == std::string::npos ? from : line);
    return true;
}

std::string newest_of(std::string_view pane_text) {
    std::string text(pane_text);
    keep_newest(text);
    return text;
}

}  // namespace

QByteArray stream_event(const char* name, const QJsonObject& data) {
    // Compact JSON holds no line break: the whole event is one data line.
    return QByteArray("event: ") + name +
           "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

LiveFeed::LiveFeed(app::Station& station, Sink sink, QObject* parent)
    : QObject(parent), station_(station), sink_(std::move(sink)) {
    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, &LiveFeed::flush);
    std::array<log::Pane*, 3> panes{&station_.raw_pane(), &station_.dx_pane(),
                                    &station_.spots_pane()};
    for (int i = 0; i < 3; ++i) {
        subscriptions_.push_back(panes[i]->observe_changes(
            [this, i](bool cleared, std::string_view added) { pane_changed(i, cleared, added); }));
    }
    subscriptions_.push_back(
        station_.dx().observe_caption([this](const std::string&) { caption_changed(); }));
    subscriptions_.push_back(
        station_.spots().observe_caption([this](const std::string&) { caption_changed(); }));
    connect(&station_.monitor(), &link::Monitor::state_changed, this, [this] { schedule_flush(); });
    // Records the link's words at the start, so that the first flush sends a link event only if
    // they have changed since, and snapshot() has a text and time to show.
    note_link_change();
}

// Merges a change into what already waits. A clear makes earlier waiting text pointless, so a
// clear followed by "A" and "B" leaves as one event with cleared set and the text "AB". Cutting
// the text also sets cleared, because what remains no longer joins on to what the page has.
void LiveFeed::pane_changed(int pane, bool cleared, std::string_view added) {
    PendingPane& pending = panes_[pane];
    if (cleared) {
        pending.cleared = true;
        pending.added.clear();
    }
    pending.changed = true;
    pending.added += added;
    // What the page would push out of its pane before showing is not sent.
    if (keep_newest(pending.added))
        pending.cleared = true;
    schedule_flush();
}

void LiveFeed::caption_changed() {
    captions_changed_ = true;
    schedule_flush();
}

void LiveFeed::add_event(const char* name, const QJsonObject& data) {
    extra_events_ += stream_event(name, data);
    schedule_flush();
}

void LiveFeed::schedule_flush() {
    // A running timer is not restarted: changes at 0 and 200 ms both leave at 250 ms, and a steady
    // flow cannot put the batch off.
    if (!batch_.isActive())
        batch_.start();
}

void LiveFeed::flush() {
    // snapshot() calls this directly while the timer still runs; without the stop it would fire
    // again for the same batch.
    batch_.stop();
    QByteArray events;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        PendingPane& pending = panes_[i];
        if (!pending.changed)
            continue;
        events += stream_event("pane", {{"pane", kPaneNames[i]},
                                        {"cleared", pending.cleared},
                                        {"text", json_pane_text(pending.added)}});
        // Back to unchanged, so the next batch holds only newer text.
        pending = PendingPane{};
    }
    if (captions_changed_) {
        events += stream_event("captions", {{"best", json_text(station_.dx().best_dx_caption())},
                                            {"spots", json_text(station_.spots().caption())}});
        captions_changed_ = false;
    }
    // The link's words change with its state and with a device's login (told in the raw pane).
    if (link_words() != link_sent_) {
        // Must come before link_json(), which reads the words and time stored here.
        note_link_change();
        events += stream_event("link", link_json());
    }
    // Emptied before the sink runs, so an event added from within the sink waits for the next
    // batch.
    events += std::exchange(extra_events_, QByteArray());
    // A state change that leaves the words the same may produce nothing to send.
    if (!events.isEmpty())
        sink_(events);
}

void LiveFeed::note_link_change() {
    link_sent_ = link_words();
    link_since_ = pane_time_text(station_.clock().now());
}

// The words double as the key for detecting a change: flush() compares them with link_sent_, so a
// new login is noticed even while the state stays the same.
std::string LiveFeed::link_words() const {
    const link::Monitor& monitor = station_.monitor();
    const Options& options = station_.options();
    switch (monitor.state()) {
        case link::LinkState::kStopped:
            return "Not monitoring";
        case link::LinkState::kConnecting:
            return options.kiss ? "Connecting to the KISS TNC" : "Connecting to the APRS server";
        case link::LinkState::kConnected:
            return options.kiss ? "KISS TNC connected" : "Connected to the APRS server";
        case link::LinkState::kListening:
            return "Server listening on port " + std::to_string(monitor.listening_port());
        case link::LinkState::kDeviceConnected:
            if (monitor.device_verified())
                return "Device logged in as " + monitor.device_login() + ", verified";
            return "Device connected, not verified";
        case link::LinkState::kWaitingToRetry:
            return options.kiss ? "KISS TNC lost: retrying soon" : "Link lost: retrying soon";
    }
    return "Unknown";
}

QJsonObject LiveFeed::link_json() const {
    return {{"state", QString::fromUtf8(link::link_state_name(station_.monitor().state()))},
            {"text", json_text(link_sent_)},
            {"since", json_text(link_since_)}};
}

QJsonObject LiveFeed::snapshot() {
    // The sink may be called here, before the snapshot is returned. The flush also brings
    // link_sent_ and link_since_ up to date for link_json() below.
    if (batch_.isActive())
        flush();
    const Options& options = station_.options();
    return {
        {"version",
         QString::fromUtf8(kAppVersion.data(), static_cast<qsizetype>(kAppVersion.size()))},
        {"callsign", json_text(options.callsign)},
        {"locator", json_text(options.locator)},
        {"qrg", json_text(options.qrg)},
        {"dx_above_km", kDxAboveKm},
        {"pane_chars", static_cast<qint64>(log::Pane::kCap)},
        {"link", link_json()},
        {"best", json_text(station_.dx().best_dx_caption())},
        {"spots", json_text(station_.spots().caption())},
        {"panes", QJsonObject{{"raw", json_pane_text(newest_of(station_.raw_pane().text()))},
                              {"dx", json_pane_text(newest_of(station_.dx_pane().text()))},
                              {"spots", json_pane_text(newest_of(station_.spots_pane().text()))}}}};
}

}  // namespace quorvane::web
