/*
 * Accepts clients up to the bound, gives each an HttpConnection and sends event bytes to those
 * that stream. A connection stays in clients_ until its finished() signal leads to forget().
 * Connections hold references to router_ and limits_, so the destructor deletes them before those
 * members go.
 */
#include "web/http_server.h"

#include <QNetworkProxy>

#include <algorithm>

namespace quorvane::web {
namespace {

constexpr int kServiceUnavailable = 503;
// An event stream's comment line: keeps proxies and the page's reconnection at ease.
const QByteArray kKeepAliveComment = ": keep-alive\n\n";

}  // namespace

HttpServer::HttpServer(Router router, HttpLimits limits, QObject* parent)
    : QObject(parent), router_(std::move(router)), limits_(limits) {
    server_.setProxy(QNetworkProxy::NoProxy);
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::take_connections);
    keepalive_.setInterval(limits_.stream_keepalive_ms);
    connect(&keepalive_, &QTimer::timeout, this, [this] { send_to_streams(kKeepAliveComment); });
}

HttpServer::~HttpServer() {
    server_.close();
    // Disconnected first, so that a finished() during deletion cannot call forget() and change
    // clients_ under this loop.
    for (HttpConnection* connection : clients_) {
        disconnect(connection, nullptr, this, nullptr);
        delete connection;
    }
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    if (!server_.listen(address, port))
        return false;
    keepalive_.start();
    return true;
}

int HttpServer::stream_count() const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                          [](const HttpConnection* c) { return c->streaming(); }));
}

void HttpServer::take_connections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // With a bound of 32 the thirty-third client is refused; it never enters clients_.
        if (static_cast<int>(clients_.size()) >= limits_.max_clients) {
            refuse(socket);
            continue;
        }
        auto* connection = new HttpConnection(socket, router_, limits_, this);
        clients_.push_back(connection);
        connect(connection, &HttpConnection::finished, this,
                [this, connection] { forget(connection); });
    }
}

// One client too many: told so, and let go within a second whether or not it reads.
void HttpServer::refuse(QTcpSocket* socket) {
    ++refused_;
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The socket is also the timer's context: if it is deleted earlier, the lambda does not run.
    QTimer::singleShot(limits_.refused_linger_ms, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(response_head(status_response(kServiceUnavailable), false) +
                  status_response(kServiceUnavailable).body);
    // Closes only after the bytes written above have left; the timer ends a wait that lasts too
    // long.
    socket->disconnectFromHost();
}

// Runs within the connection's own signal, hence deleteLater(). This also keeps the pointers in
// send_to_streams' copy valid during its walk.
void HttpServer::forget(HttpConnection* connection) {
    std::erase(clients_, connection);
    connection->deleteLater();
}

void HttpServer::send_to_streams(const QByteArray& bytes) {
    // A dropped stream leaves the list while it is walked: walk a copy.
    const std::vector<HttpConnection*> clients = clients_;
    for (HttpConnection* connection : clients) {
        if (connection->streaming())
            connection->send_event(bytes);
    }
}

}  // namespace quorvane::web
