#include "link/udp_spot_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QUdpSocket>

#include "link/host_lookup.h"
#include "link/preferred_address.h"
#include "link/qt_socket_error.h"

namespace quorvane::link {
namespace {

constexpr int kAnswerLifetimeMs = 5 * 60 * 1000;
constexpr int kFailedAnswerLifetimeMs = 60 * 1000;
// Spots come seldom; more than this waiting for one name lookup means something is stuck.
constexpr std::size_t kMaxWaiting = 64;

std::optional<QHostAddress> literal_address(const std::string& host) {
    QHostAddress address;
    if (address.setAddress(QString::fromStdString(host)))
        return address;
    return std::nullopt;
}

std::optional<QHostAddress> answered_address(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError)
        return std::nullopt;
    return preferred_address(info.addresses());
}

// Sends on the bound socket's descriptor, so that a failure comes with the system's own error
// number.
std::optional<SocketError> send_to(int descriptor, const QHostAddress& address, quint16 port,
                                   std::string_view datagram) {
    sockaddr_storage target{};
    socklen_t length = 0;
    bool is_v4 = false;
    const quint32 v4 = address.toIPv4Address(&is_v4);
    sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    const bool socket_is_v6 =
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &local_length) == 0 &&
        local.ss_family == AF_INET6;
    if (is_v4 && !socket_is_v6) {
        auto* in = reinterpret_cast<sockaddr_in*>(&target);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(v4);
        length = sizeof(sockaddr_in);
    } else {
        // A dual-stack socket reaches IPv4 addresses in their IPv6-mapped form.
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&target);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, &v6, sizeof v6);
        length = sizeof(sockaddr_in6);
    }
    const ssize_t sent = ::sendto(descriptor, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&target), length);
    if (sent < 0)
        return socket_error_from_errno(errno);
    return std::nullopt;
}

}  // namespace

struct UdpSpotSocket::Impl {
    struct Answer {
        std::optional<QHostAddress> address;  // empty: the name does not resolve
        QDeadlineTimer expires;
    };

    SpotDestination destination;
    std::optional<QHostAddress> literal;
    std::function<void(const SocketError&)> report;
    HostLookup lookup;  // gone with the socket, and its answer with it
    QUdpSocket socket;
    std::optional<Answer> answer;
    std::deque<std::string> waiting;

    bool bind() {
        if (socket.state() == QAbstractSocket::BoundState)
            return true;
        return socket.bind(QHostAddress::Any, 0) || socket.bind(QHostAddress::AnyIPv4, 0);
    }

    std::optional<SocketError> write(const QHostAddress& address, std::string_view datagram) {
        if (!bind())
            return socket_error_from_qt(socket.error());
        return send_to(static_cast<int>(socket.socketDescriptor()), address, destination.port,
                       datagram);
    }

    void look_up() {
        if (lookup.pending())
            return;
        lookup.start(QString::fromStdString(destination.host),
                     [this](const QHostInfo& info) { take_answer(info); });
    }

    void take_answer(const QHostInfo& info) {
        const std::optional<QHostAddress> address = answered_address(info);
        answer =
            Answer{address, QDeadlineTimer(address ? kAnswerLifetimeMs : kFailedAnswerLifetimeMs)};
        std::deque<std::string> due;
        due.swap(waiting);
        for (const std::string& datagram : due) {
            const std::optional<SocketError> error =
                address ? write(*address, datagram) : socket_error(winsock::kHostNotFound);
            if (error && report)
                report(*error);
        }
    }
};

UdpSpotSocket::UdpSpotSocket(SpotDestination destination) : impl_(std::make_unique<Impl>()) {
    // Spots go straight to the collector. Without this, each bind after the close before a
    // send asks the system's proxy settings, on a helper thread the send waits for.
    impl_->socket.setProxy(QNetworkProxy::NoProxy);
    impl_->destination = std::move(destination);
    impl_->literal = literal_address(impl_->destination.host);
    impl_->report = [this](const SocketError& error) { report_later(error); };
}

UdpSpotSocket::~UdpSpotSocket() = default;

bool UdpSpotSocket::bind() {
    return impl_->bind();
}

std::optional<SocketError> UdpSpotSocket::close() {
    // Datagrams waiting for the name lookup still go out; the socket reopens on the next send.
    if (impl_->waiting.empty())
        impl_->socket.close();
    return std::nullopt;
}

std::optional<SocketError> UdpSpotSocket::send(std::string_view datagram) {
    if (impl_->literal)
        return impl_->write(*impl_->literal, datagram);
    const auto& answer = impl_->answer;
    if (answer && !answer->expires.hasExpired()) {
        if (!answer->address)
            return socket_error(winsock::kHostNotFound);
        return impl_->write(*answer->address, datagram);
    }
    if (impl_->waiting.size() >= kMaxWaiting)
        return socket_error(winsock::kNoBufferSpace);
    impl_->waiting.emplace_back(datagram);
    impl_->look_up();
    return std::nullopt;
}

}  // namespace quorvane::link
