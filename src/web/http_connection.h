// One client of the dashboard's server: reads its request heads within the bounds, answers
// them one at a time, and may become an event stream.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <string>

#include "web/http_limits.h"
#include "web/http_request.h"
#include "web/http_response.h"

namespace quorvane::web {

class HttpConnection : public QObject {
    Q_OBJECT

  public:
    using Router = std::function<HttpResponse(const HttpRequest&)>;

    // Takes `socket` (made its child). `router` and `limits` must outlive the connection.
    HttpConnection(QTcpSocket* socket, const Router& router, const HttpLimits& limits,
                   QObject* parent = nullptr);

    bool streaming() const { return state_ == State::kStreaming; }
    // An event for a stream: dropped with the client when too much waits for it already.
    void send_event(const QByteArray& bytes);
    // Ends the connection at once.
    void drop();

  signals:
    // The connection is over; the server deletes it.
    void finished();

  private:
    enum class State { kReadingHead, kAnswering, kStreaming, kClosing, kDone };

    void read_more();
    void take_head();
    void answer(const HttpRequest& request);
    void answer_and_close(const HttpResponse& response);
    void queue(const QByteArray& bytes);
    void written();
    void wait_for_request();
    void finish();

    QTcpSocket* socket_;
    const Router& router_;
    const HttpLimits& limits_;
    State state_ = State::kReadingHead;
    bool close_after_answer_ = false;
    std::string received_;
    QTimer request_wait_;  // a request head must be complete by then
    QTimer stall_;         // bytes wait and the client takes none
};

}  // namespace quorvane::web
