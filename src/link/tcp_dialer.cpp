/*
 * Connects to a host and port without blocking and hands the connected descriptor to the caller.
 * dial() calls off any earlier dial, then reaches start() by a zero timer for a literal address or
 * by a lookup for a name. From there try_next() walks the addresses, returning to the event loop
 * while a connect is pending and resumed by the notifier when it fails. Each dial ends in
 * hand_over(), fail() or cancel(), and all three clear the stored outcome.
 */
#include "link/tcp_dialer.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "link/host_lookup.h"

namespace quorvane::link {
namespace {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

SocketAddress socket_address(const QHostAddress& address, std::uint16_t port) {
    SocketAddress out;
    bool is_v4 = false;
    const quint32 v4 = address.toIPv4Address(&is_v4);
    if (is_v4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&out.storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(v4);
        out.length = sizeof(sockaddr_in);
        return out;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, &v6, sizeof v6);
    // A link-local IPv6 address is only meaningful on one interface, which the kernel wants as an
    // index rather than a name.
    if (!address.scopeId().isEmpty())
        in6->sin6_scope_id = ::if_nametoindex(address.scopeId().toLatin1().constData());
    out.length = sizeof(sockaddr_in6);
    return out;
}

}  // namespace

struct TcpDialer::Impl {
    QObject context;  // owns the notifier and the first try's timer; gone with the dialer
    Outcome outcome;
    QList<QHostAddress> addresses;
    qsizetype next = 0;
    std::uint16_t port = 0;
    int descriptor = -1;
    int last_error = 0;
    HostLookup lookup;
    QSocketNotifier* writable = nullptr;
    unsigned generation = 0;  // of the dial in progress: answers for an older one are dropped

    ~Impl() { cancel(); }

    void cancel() {
        ++generation;
        lookup.abort();
        // The notifier must stop watching before the descriptor is closed, as the number may be
        // reused at once by another open file.
        stop_waiting();
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
        outcome = {};
    }

    void stop_waiting() {
        if (writable != nullptr) {
            writable->setEnabled(false);
            // This also runs inside the notifier's own activated signal, where deleting it
            // directly would destroy the sender in mid-call.
            writable->deleteLater();
            writable = nullptr;
        }
    }

    void start(QList<QHostAddress> found) {
        addresses = std::move(found);
        next = 0;
        // Stands only if the list is empty; otherwise each failed try overwrites it, so the last
        // address tried decides the error told.
        last_error = EHOSTUNREACH;
        if (outcome.connecting)
            outcome.connecting();
        try_next();
    }

    void try_next() {
        while (next < addresses.size()) {
            const QHostAddress address = addresses.at(next++);
            const SocketAddress target = socket_address(address, port);
            descriptor =
                ::socket(target.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (descriptor < 0) {
                last_error = errno;
                continue;
            }
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target.storage),
                          target.length) == 0) {
                hand_over();
                return;
            }
            if (errno == EINPROGRESS) {
                wait_until_writable();
                return;
            }
            // Saved before the close, which may change errno.
            last_error = errno;
            ::close(descriptor);
            descriptor = -1;
        }
        fail(socket_error_from_errno(last_error));
    }

    void wait_until_writable() {
        writable = new QSocketNotifier(descriptor, QSocketNotifier::Write, &context);
        QObject::connect(writable, &QSocketNotifier::activated, &context, [this] {
            stop_waiting();
            // Writable only means that the connect has finished; SO_ERROR says whether it
            // succeeded, with 0 for success.
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error == 0) {
                hand_over();
                return;
            }
            last_error = error;
            ::close(descriptor);
            descriptor = -1;
            try_next();
        });
    }

    void hand_over() {
        // Giving up the descriptor first keeps a later cancel() from closing a socket the receiver
        // now owns. The outcome is emptied before the call, so the handler can start a new dial
        // without having its outcome wiped afterwards.
        const int connected = std::exchange(descriptor, -1);
        auto told = std::move(outcome.connected);
        outcome = {};
        told(connected);
    }

    void fail(const SocketError& error) {
        auto told = std::move(outcome.failed);
        outcome = {};
        told(error);
    }
};

TcpDialer::TcpDialer() : impl_(std::make_unique<Impl>()) {}
TcpDialer::~TcpDialer() = default;

void TcpDialer::dial(const std::string& host, std::uint16_t port, Outcome outcome) {
    impl_->cancel();
    impl_->outcome = std::move(outcome);
    impl_->port = port;
    Impl* impl = impl_.get();
    // Read after cancel() has raised it. If a first dial is number 1 and a second follows before
    // its timer fires, the counter is 2 and the first timer does nothing.
    const unsigned generation = impl->generation;
    const QString name = QString::fromStdString(host);
    const QHostAddress literal(name);
    if (!literal.isNull()) {
        // Told on the event loop, never inside dial(): the caller's Connect or Error follows.
        QTimer::singleShot(0, &impl->context, [impl, generation, literal] {
            if (generation == impl->generation)
                impl->start({literal});
        });
        return;
    }
    impl->lookup.start(name, [impl](const QHostInfo& info) {
        // Every lookup failure, and an answer without addresses, is told as 11001, and connecting
        // is not called.
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            impl->fail(socket_error(winsock::kHostNotFound));
            return;
        }
        impl->start(info.addresses());
    });
}

void TcpDialer::cancel() {
    impl_->cancel();
}

}  // namespace quorvane::link
