// The dashboard's small HTTP/1.1 server, GET and HEAD only, bounded in clients, head sizes,
// waits and queued bytes.
//
// Built on QTcpServer rather than Qt 6.4's QHttpServer: that one is a technical preview and has
// no setting for any of these bounds (clients, head size, idle and stalled clients, bytes queued
// for a client that does not read), and the dashboard needs only a handful of fixed answers and
// one event stream.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <vector>

#include "web/http_connection.h"
#include "web/http_limits.h"

namespace quorvane::web {

class HttpServer : public QObject {
    Q_OBJECT

  public:
    using Router = HttpConnection::Router;

    explicit HttpServer(Router router, HttpLimits limits = {}, QObject* parent = nullptr);
    ~HttpServer() override;

    // False, with error_text(), when the address cannot be listened on. Port 0 takes a free one.
    bool listen(const QHostAddress& address, quint16 port);
    QString error_text() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }
    QHostAddress address() const { return server_.serverAddress(); }

    int client_count() const { return static_cast<int>(clients_.size()); }
    int stream_count() const;
    // Clients answered 503 since the start, for the tests and the trace.
    int refused_count() const { return refused_; }

    // The bytes to every event stream; a stream that has too much waiting already is dropped.
    void send_to_streams(const QByteArray& bytes);

  private:
    void take_connections();
    void refuse(QTcpSocket* socket);
    void forget(HttpConnection* connection);

    Router router_;
    HttpLimits limits_;
    QTcpServer server_;
    std::vector<HttpConnection*> clients_;
    QTimer keepalive_;
    int refused_ = 0;
};

}  // namespace quorvane::web
