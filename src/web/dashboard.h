// The monitor's browser dashboard: the page, its live events and the answers drawn from the
// receptions, served read-only on one address.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "app/station.h"
#include "web/http_server.h"
#include "web/listen_address.h"
#include "web/live_feed.h"
#include "web/shared_answers.h"
#include "web/station_scenes.h"

namespace quorvane::web {

class Dashboard : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSceneSizePx = 640;  // the window's map; the page scales it
    static constexpr int kMostStationsListed = 100;
    static constexpr int kReceptionsEventMs = 1000;  // "new receptions" told at most this often

    // Follows `station` from now on (it must outlive the dashboard); serves nothing before
    // listen().
    explicit Dashboard(app::Station& station, HttpLimits limits = {}, QObject* parent = nullptr);

    // False, with error_text(), when the address cannot be listened on.
    bool listen(const ListenAddress& where);
    QString error_text() const { return server_.error_text(); }
    quint16 port() const { return server_.port(); }
    const HttpServer& server() const { return server_; }
    const SharedAnswers& answers() const { return answers_; }

  private:
    HttpResponse route(const HttpRequest& request);
    HttpResponse event_stream();
    HttpResponse shared(const HttpRequest& request, const char* kind);
    void receptions_changed();
    void tell_receptions();

    HttpServer server_;
    LiveFeed feed_;
    StationScenes scenes_;
    QElapsedTimer monotonic_;
    SharedAnswers answers_;
    QTimer receptions_quiet_;  // after a "receptions" event, the next waits this long
    bool receptions_pending_ = false;
};

}  // namespace quorvane::web
