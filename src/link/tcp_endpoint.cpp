#include "link/tcp_endpoint.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "common/file_descriptor.h"
#include "link/qt_socket_error.h"
#include "link/tcp_dialer.h"

namespace quorvane::link {
namespace {

// How long a closed connection may still flush what was sent before it is cut.
constexpr int kLingerMs = 5000;
// The most a socket takes from the kernel per DataArrival. Unlimited, a peer that floods the
// link (or a slow moment of ours) hands over megabytes at once, and each copy of the chunk (the
// raw pane, standard output, the receive buffer) costs that much again.
constexpr qint64 kReadChunk = 64 * 1024;

// An IPv4 address written as IPv6 (::ffff:127.0.0.1) as the IPv4 address it is; any other as
// it is. Qt cannot listen on the mapped form.
QHostAddress plain_address(const QHostAddress& address) {
    bool is_v4 = false;
    const quint32 v4 = address.toIPv4Address(&is_v4);
    return is_v4 ? QHostAddress(v4) : address;
}

std::string address_text(const QHostAddress& address) {
    return plain_address(address).toString().toStdString();
}

// After the end of a connection was read: true when it was a reset (the socket is closed at
// once), false for the peer's orderly close (the socket waits for our side's close).
bool was_reset(int watch) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (watch < 0 || ::getsockopt(watch, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
}

// The system error a socket failed with, from the words Qt keeps of it when it files the failure
// under NetworkError; nothing when the words are not the system's.
std::optional<int> errno_described_as(const std::string& description) {
    static constexpr int kConnectionFailures[] = {
        ECONNABORTED, ECONNRESET, ETIMEDOUT, EHOSTUNREACH, ENETUNREACH, ENETDOWN, EPIPE,
    };
    for (const int number : kConnectionFailures) {
        if (description == std::strerror(number))
            return number;
    }
    return std::nullopt;
}

}  // namespace

bool disconnect_is_error(QAbstractSocket::SocketError error) {
    return error != QAbstractSocket::RemoteHostClosedError &&
           error != QAbstractSocket::UnknownSocketError;
}

std::optional<SocketError> connection_end_error(QAbstractSocket::SocketError error,
                                                const QString& description, int watch) {
    if (error == QAbstractSocket::RemoteHostClosedError)
        return was_reset(watch) ? std::optional(socket_error(winsock::kConnectionReset))
                                : std::nullopt;
    if (!disconnect_is_error(error))
        return std::nullopt;
    if (error == QAbstractSocket::NetworkError) {
        if (const std::optional<int> number = errno_described_as(description.toStdString()))
            return socket_error_from_errno(*number);
    }
    return socket_error_from_qt(error);
}

struct TcpEndpoint::Impl {
    Events events;
    std::function<void(int request_id)> connection_requests;
    QObject context;  // receives every socket signal; parent of the sockets
    QTcpServer server;
    TcpDialer dialer;
    QTcpSocket* socket = nullptr;
    // A second descriptor of the socket's connection, which outlives Qt's own: it tells how the
    // connection ended after Qt has closed it.
    FileDescriptor watch;
    std::map<int, QTcpSocket*> pending;
    int next_request_id = 0;
    int state = kClosed;
    std::string remote_host;
    std::uint16_t remote_port = 0;
    std::string local_address;
    std::uint16_t local_port = 0;

    Impl() {
        // The link is a plain connection on the user's network: no proxy is asked about it.
        server.setProxy(QNetworkProxy::NoProxy);
        QObject::connect(&server, &QTcpServer::newConnection, &context,
                         [this] { take_connection_requests(); });
        // Qt stops accepting after such a failure (no file handles left, say): the listening
        // is over, and the handlers must hear it.
        QObject::connect(&server, &QTcpServer::acceptError, &context,
                         [this](QAbstractSocket::SocketError error) {
                             if (state == kListening)
                                 fail_later(socket_error_from_qt(error));
                         });
    }

    ~Impl() {
        QObject::disconnect(&server, nullptr, &context, nullptr);
        for (auto& [id, s] : pending)
            QObject::disconnect(s, nullptr, &context, nullptr);
        if (socket)
            QObject::disconnect(socket, nullptr, &context, nullptr);
    }

    bool is_current(const QTcpSocket* s) const { return s == socket; }

    void raise_error(const SocketError& error) {
        state = kError;
        if (events.error)
            events.error(error);
    }

    // Raised from the event loop, so that no handler runs inside Qt's own signal.
    void fail_later(const SocketError& error) {
        state = kError;
        QTimer::singleShot(0, &context, [this, error, s = socket] {
            if (state == kError && is_current(s) && events.error)
                events.error(error);
        });
    }

    void dial() {
        dialer.dial(remote_host, remote_port,
                    {
                        .connecting = [this] { state = kConnecting; },
                        .connected = [this](int descriptor) { take_connected(descriptor); },
                        .failed = [this](const SocketError& error) { raise_error(error); },
                    });
    }

    void take_connected(int descriptor) {
        auto* s = new QTcpSocket(&context);
        s->setProxy(QNetworkProxy::NoProxy);
        if (!s->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            s->deleteLater();
            raise_error(socket_error_from_qt(s->error()));
            return;
        }
        socket = s;
        state = kConnected;
        wire(s);
        if (events.connect)
            events.connect();
    }

    void wire(QTcpSocket* s) {
        watch_connection(s);
        s->setReadBufferSize(kReadChunk);
        QObject::connect(s, &QIODevice::readyRead, &context, [this, s] {
            if (is_current(s))
                raise_data_arrival();
        });
        QObject::connect(s, &QAbstractSocket::disconnected, &context, [this, s] {
            if (!is_current(s) || state != kConnected)
                return;
            // Qt says disconnected before its queued error: a failure other than the peer's
            // close (a reset among them) must still reach the handlers as an error, with its
            // number.
            const std::optional<SocketError> error = end_error(s->error(), s->errorString());
            if (error) {
                fail_later(*error);
                return;
            }
            state = kPeerClosing;
            if (events.close)
                events.close();
        });
        // Queued, so that it never runs inside Qt's own handling of the socket.
        QObject::connect(
            s, &QAbstractSocket::errorOccurred, &context,
            [this, s](QAbstractSocket::SocketError qt_error) {
                if (!is_current(s) || state != kConnected)
                    return;
                if (const auto error = end_error(qt_error, s->errorString()))
                    raise_error(*error);
            },
            Qt::QueuedConnection);
    }

    void watch_connection(const QTcpSocket* s) {
        watch =
            FileDescriptor(::fcntl(static_cast<int>(s->socketDescriptor()), F_DUPFD_CLOEXEC, 0));
    }

    // How the current connection ended; the watch is let go of once it is told.
    std::optional<SocketError> end_error(QAbstractSocket::SocketError error,
                                         const QString& description) {
        std::optional<SocketError> told = connection_end_error(error, description, watch.get());
        watch = FileDescriptor();
        return told;
    }

    void raise_data_arrival() {
        if (events.data_arrival)
            events.data_arrival(static_cast<int>(socket->bytesAvailable()));
    }

    void take_connection_requests() {
        while (server.hasPendingConnections()) {
            QTcpSocket* s = server.nextPendingConnection();
            if (!s)
                break;
            s->setParent(&context);
            const int id = ++next_request_id;
            pending[id] = s;
            if (connection_requests)
                connection_requests(id);
            refuse_if_pending(id);
        }
    }

    void refuse_if_pending(int id) {
        const auto it = pending.find(id);
        if (it == pending.end())
            return;
        it->second->abort();
        it->second->deleteLater();
        pending.erase(it);
    }

    // Lets a closed connection flush what it was given, without raising any more events.
    void release(QTcpSocket* s) {
        QObject::disconnect(s, nullptr, &context, nullptr);
        watch = FileDescriptor();  // else the connection would stay open after Qt closes it
        if (s->state() != QAbstractSocket::ConnectedState) {
            s->abort();
            s->deleteLater();
            return;
        }
        QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        QTimer::singleShot(kLingerMs, s, [s] {
            s->abort();
            s->deleteLater();
        });
        s->disconnectFromHost();
    }

    std::optional<SocketError> start_listening() {
        if (!local_address.empty()) {
            const QHostAddress address =
                plain_address(QHostAddress(QString::fromStdString(local_address)));
            if (address.isNull())
                return socket_error(winsock::kAddressNotAvailable);
            if (server.listen(address, local_port))
                return std::nullopt;
            return socket_error_from_qt(server.serverError());
        }
        if (server.listen(QHostAddress::Any, local_port))
            return std::nullopt;
        if (server.serverError() == QAbstractSocket::UnsupportedSocketOperationError &&
            server.listen(QHostAddress::AnyIPv4, local_port)) {
            return std::nullopt;
        }
        return socket_error_from_qt(server.serverError());
    }
};

TcpEndpoint::TcpEndpoint() : impl_(std::make_unique<Impl>()) {}
TcpEndpoint::~TcpEndpoint() = default;

void TcpEndpoint::set_events(Events events) {
    impl_->events = std::move(events);
}

void TcpEndpoint::set_connection_requests(std::function<void(int request_id)> handler) {
    impl_->connection_requests = std::move(handler);
}

int TcpEndpoint::state() const {
    return impl_->state;
}

void TcpEndpoint::set_remote_host(std::string host) {
    impl_->remote_host = std::move(host);
}

void TcpEndpoint::set_remote_port(std::uint16_t port) {
    impl_->remote_port = port;
}

std::optional<SocketError> TcpEndpoint::set_local_address(std::string address) {
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    impl_->local_address = std::move(address);
    return std::nullopt;
}

std::optional<SocketError> TcpEndpoint::set_local_port(std::uint16_t port) {
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    impl_->local_port = port;
    return std::nullopt;
}

std::optional<SocketError> TcpEndpoint::connect() {
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    impl_->state = kResolvingHost;
    impl_->dial();
    return std::nullopt;
}

std::optional<SocketError> TcpEndpoint::listen() {
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    if (auto error = impl_->start_listening())
        return error;
    // Listening again after a device leaves uses the port that was given out, also for port 0.
    impl_->local_port = impl_->server.serverPort();
    impl_->state = kListening;
    return std::nullopt;
}

std::optional<SocketError> TcpEndpoint::accept(int request_id) {
    const auto it = impl_->pending.find(request_id);
    if (it == impl_->pending.end())
        return socket_error(winsock::kInvalidArgument);
    if (impl_->state != kClosed)
        return socket_error(winsock::kInvalidOperation);
    QTcpSocket* s = it->second;
    impl_->pending.erase(it);
    if (s->state() != QAbstractSocket::ConnectedState) {
        s->deleteLater();
        return socket_error(winsock::kConnectionAborted);
    }
    impl_->socket = s;
    impl_->state = kConnected;
    impl_->wire(s);
    // Whatever the peer sent before the accept raised no event yet.
    QTimer::singleShot(0, &impl_->context, [impl = impl_.get(), s] {
        if (impl->is_current(s) && impl->state == kConnected && s->bytesAvailable() > 0) {
            impl->raise_data_arrival();
        }
    });
    return std::nullopt;
}

void TcpEndpoint::close() {
    impl_->dialer.cancel();
    if (impl_->server.isListening())
        impl_->server.close();
    if (impl_->socket)
        impl_->release(impl_->socket);
    impl_->socket = nullptr;
    impl_->state = kClosed;
}

std::optional<SocketError> TcpEndpoint::send_data(std::string_view bytes) {
    QTcpSocket* s = impl_->socket;
    if (impl_->state != kConnected || !s)
        return socket_error(winsock::kWrongState);
    if (s->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
        return socket_error_from_qt(s->error());
    return std::nullopt;
}

std::string TcpEndpoint::get_data() {
    if (!impl_->socket)
        return {};
    const QByteArray data = impl_->socket->readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

std::string TcpEndpoint::remote_host_ip() const {
    if (!impl_->pending.empty())
        return address_text(impl_->pending.rbegin()->second->peerAddress());
    if (impl_->socket)
        return address_text(impl_->socket->peerAddress());
    return {};
}

std::uint16_t TcpEndpoint::listening_port() const {
    return impl_->server.isListening() ? impl_->server.serverPort() : 0;
}

}  // namespace quorvane::link
