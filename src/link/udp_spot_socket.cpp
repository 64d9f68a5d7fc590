#include "link/udp_spot_socket.h"

#include <deque>
#include <string>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QUdpSocket>

#include "link/socket_error.h"

namespace quorvane::link {
namespace {

constexpr int kAnswerLifetimeMs = 5 * 60 * 1000;
constexpr int kFailedAnswerLifetimeMs = 60 * 1000;
// Spots come seldom; more than this waiting for one name lookup means something is stuck.
constexpr std::size_t kMaxWaiting = 64;

dx::SendError send_error(const SocketError& error) {
    return {error.number, error.description};
}

std::optional<QHostAddress> literal_address(const std::string& host) {
    QHostAddress address;
    if (address.setAddress(QString::fromStdString(host)))
        return address;
    return std::nullopt;
}

// IPv4 first: the collector is reached over IPv4 wherever both are offered.
std::optional<QHostAddress> preferred_address(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError)
        return std::nullopt;
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress& a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.front();
}

}  // namespace

struct UdpSpotSocket::Impl {
    struct Answer {
        std::optional<QHostAddress> address;  // empty: the name does not resolve
        QDeadlineTimer expires;
    };

    SpotDestination destination;
    std::optional<QHostAddress> literal;
    std::function<void(const dx::SendError&)> report;
    QObject context;  // receives the lookup's answer; gone with the socket
    QUdpSocket socket;
    std::optional<Answer> answer;
    std::deque<std::string> waiting;
    int lookup_id = -1;

    ~Impl() {
        if (lookup_id >= 0)
            QHostInfo::abortHostLookup(lookup_id);
    }

    bool bind() {
        if (socket.state() == QAbstractSocket::BoundState)
            return true;
        return socket.bind(QHostAddress::Any, 0) || socket.bind(QHostAddress::AnyIPv4, 0);
    }

    std::optional<dx::SendError> write(const QHostAddress& address, std::string_view datagram) {
        if (!bind())
            return send_error(socket_error_from_qt(socket.error(), socket.errorString()));
        const qint64 sent = socket.writeDatagram(
            datagram.data(), static_cast<qint64>(datagram.size()), address, destination.port);
        if (sent < 0)
            return send_error(socket_error_from_qt(socket.error(), socket.errorString()));
        return std::nullopt;
    }

    void look_up() {
        if (lookup_id >= 0)
            return;
        lookup_id = QHostInfo::lookupHost(QString::fromStdString(destination.host), &context,
                                          [this](const QHostInfo& info) { take_answer(info); });
    }

    void take_answer(const QHostInfo& info) {
        lookup_id = -1;
        const std::optional<QHostAddress> address = preferred_address(info);
        answer =
            Answer{address, QDeadlineTimer(address ? kAnswerLifetimeMs : kFailedAnswerLifetimeMs)};
        std::deque<std::string> due;
        due.swap(waiting);
        for (const std::string& datagram : due) {
            const std::optional<dx::SendError> error =
                address ? write(*address, datagram)
                        : send_error(socket_error(winsock::kHostNotFound));
            if (error && report)
                report(*error);
        }
    }
};

UdpSpotSocket::UdpSpotSocket(SpotDestination destination) : impl_(std::make_unique<Impl>()) {
    impl_->destination = std::move(destination);
    impl_->literal = literal_address(impl_->destination.host);
    impl_->report = [this](const dx::SendError& error) { report_later(error); };
}

UdpSpotSocket::~UdpSpotSocket() = default;

bool UdpSpotSocket::bind() {
    return impl_->bind();
}

std::optional<dx::SendError> UdpSpotSocket::close() {
    // Datagrams waiting for the name lookup still go out; the socket reopens on the next send.
    if (impl_->waiting.empty())
        impl_->socket.close();
    return std::nullopt;
}

std::optional<dx::SendError> UdpSpotSocket::send(std::string_view datagram) {
    if (impl_->literal)
        return impl_->write(*impl_->literal, datagram);
    const auto& answer = impl_->answer;
    if (answer && !answer->expires.hasExpired()) {
        if (!answer->address)
            return send_error(socket_error(winsock::kHostNotFound));
        return impl_->write(*answer->address, datagram);
    }
    if (impl_->waiting.size() >= kMaxWaiting) {
        return send_error(socket_error(winsock::kNoBufferSpace));
    }
    impl_->waiting.emplace_back(datagram);
    impl_->look_up();
    return std::nullopt;
}

}  // namespace quorvane::link
