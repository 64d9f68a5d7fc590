/*
 * Serves the dashboard over HTTP by matching the request path against page files, a live event
 * stream, a state snapshot and three answers computed from receptions. Those answers go through
 * answers_, keyed by kind and period, so that requests for the same one can share it. When the
 * scenes change, the answers are invalidated and a "receptions" event goes out through feed_ to
 * the open streams, spaced by a single-shot timer.
 */
#include "web/dashboard.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <optional>
#include <string_view>

#include "draw/svg.h"
#include "history/period.h"
#include "web/page_files.h"

namespace quorvane::web {
namespace {

constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
// How soon a page that lost its stream tries again.
constexpr char kRetryField[] = "retry: 3000\n\n";

// The period a request names (the day when it names none); none for an unknown one.
std::optional<history::HistoryPeriod> period_of(const HttpRequest& request) {
    return history::period_named(request.query_value("period").value_or("day"));
}

QJsonArray period_choices() {
    QJsonArray choices;
    for (const history::HistoryPeriod period : history::kHistoryPeriods) {
        const std::string_view token = history::period_token(period);
        // The length is passed because a string_view need not end in a NUL.
        choices.append(QJsonObject{
            {"token", QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size()))},
            {"words", QString::fromStdString(history::period_words(period))}});
    }
    return choices;
}

HttpResponse json_response(const QJsonObject& object) {
    HttpResponse response;
    response.content_type = "application/json";
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse svg_response(const draw::Scene& scene) {
    HttpResponse response;
    response.content_type = "image/svg+xml";
    response.body = QByteArray::fromStdString(draw::scene_svg(scene));
    return response;
}

}  // namespace

// Members are built in the order the class declares them, so server_ exists before feed_, which
// sends through it, and monotonic_ before answers_, which reads it as its clock. The clock has no
// meaningful reading until start() runs in the body.
Dashboard::Dashboard(app::Station& station, HttpLimits limits, QObject* parent)
    : QObject(parent),
      server_([this](const HttpRequest& request) { return route(request); }, limits),
      feed_(station, [this](const QByteArray& events) { server_.send_to_streams(events); }),
      scenes_(station),
      answers_([this] { return monotonic_.elapsed(); }) {
    monotonic_.start();
    receptions_quiet_.setSingleShot(true);
    receptions_quiet_.setInterval(kReceptionsEventMs);
    connect(&scenes_, &StationScenes::changed, this, &Dashboard::receptions_changed);
    connect(&receptions_quiet_, &QTimer::timeout, this, [this] {
        // Nothing arrived during the quiet time when this is false; the timer then stays stopped
        // and the next reception is told at once.
        if (receptions_pending_)
            tell_receptions();
    });
}

bool Dashboard::listen(const ListenAddress& where) {
    return server_.listen(where.address, where.port);
}

HttpResponse Dashboard::route(const HttpRequest& request) {
    // Page files are tried first, so a file with the same path as one of the answers below would
    // hide it.
    if (std::optional<HttpResponse> file = page_file(request.path))
        return *file;
    if (request.path == "/events")
        return event_stream();
    if (request.path == "/state.json") {
        QJsonObject state = feed_.snapshot();
        state["periods"] = period_choices();
        return json_response(state);
    }
    if (request.path == "/map.svg")
        return shared(request, "map");
    if (request.path == "/openings.svg")
        return shared(request, "openings");
    if (request.path == "/best.json")
        return shared(request, "best");
    return status_response(kNotFound);
}

// The stream starts with everything the page shows; the changes follow as they happen.
HttpResponse Dashboard::event_stream() {
    QJsonObject state = feed_.snapshot();
    state["periods"] = period_choices();
    HttpResponse response;
    response.content_type = "text/event-stream; charset=utf-8";
    // Tells HttpConnection to keep the connection open and pass later events on. A HEAD request
    // gets only the head, and its connection is closed.
    response.event_stream = true;
    // The retry field ends with its own blank line, so it stands apart from the "state" event that
    // follows.
    response.body = kRetryField + stream_event("state", state);
    return response;
}

HttpResponse Dashboard::shared(const HttpRequest& request, const char* kind) {
    const std::optional<history::HistoryPeriod> period = period_of(request);
    // Unknown periods are turned away before a key is made, so requests cannot fill answers_ with
    // keys of their own invention: there is one for each kind and known period at most.
    if (!period)
        return status_response(kBadRequest);
    const std::string key = std::string(kind) + ":" + std::string(history::period_token(*period));
    // As a string_view, the comparisons below look at the text; comparing the char pointers would
    // test addresses.
    const std::string_view what = kind;
    // The lambda holds references to period and what, so it may run only before shared() returns.
    return answers_.get(key, [&]() -> HttpResponse {
        if (what == "map")
            return svg_response(scenes_.map(*period, kSceneSizePx));
        if (what == "openings")
            return svg_response(scenes_.openings(*period, kSceneSizePx));
        // No test for "best": any kind other than the two above ends here, so a new kind needs its
        // own branch.
        return json_response(scenes_.best(*period, kMostStationsListed));
    });
}

// New receptions: the answers are out of date, and the pages hear of it at most once a second.
void Dashboard::receptions_changed() {
    answers_.invalidate();
    // With changes at 0, 200 and 700 ms, the first is told at once, the other two only set the
    // flag, and a single event at about 1000 ms covers both.
    if (receptions_quiet_.isActive()) {
        receptions_pending_ = true;
        return;
    }
    tell_receptions();
}

void Dashboard::tell_receptions() {
    receptions_pending_ = false;
    // The generation is read after receptions_changed() has invalidated the answers, or, for a
    // delayed event, after the latest of several invalidations.
    feed_.add_event("receptions", {{"generation", static_cast<qint64>(answers_.generation())}});
    // Each event starts the quiet time anew, the delayed ones included, so a steady flow of
    // receptions keeps the same spacing.
    receptions_quiet_.start();
}

}  // namespace quorvane::web
