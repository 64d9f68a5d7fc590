// The dialer over real sockets on 127.0.0.1: a name with several addresses is dialled address
// by address until one takes the connection, and a dial called off during its name look-up, or
// dropped with its dialer, tells nothing.
#include "link/tcp_dialer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostInfo>
#include <QTcpServer>

#include <memory>
#include <string>
#include <vector>

#include "link/link_test_support.h"
#include "link/private_hosts.h"

namespace quorvane::link {
namespace {

using test::wait_for;

// What a dial told, in order: "connecting", "connected", "failed <number>".
struct Told {
    std::vector<std::string> steps;
    int descriptor = -1;

    ~Told() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    TcpDialer::Outcome outcome() {
        return {
            .connecting = [this] { steps.push_back("connecting"); },
            .connected =
                [this](int d) {
                    descriptor = d;
                    steps.push_back("connected");
                },
            .failed =
                [this](const SocketError& e) {
                    steps.push_back("failed " + std::to_string(e.number));
                },
        };
    }
    bool ended() const {
        return !steps.empty() &&
               (steps.back() == "connected" || steps.back().starts_with("failed"));
    }
};

// A socket bound to `address`:`port` that never listens: connections to it are refused, and
// nobody else can listen there meanwhile.
class Refusing {
  public:
    Refusing(const QHostAddress& address, quint16 port) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(address.toIPv4Address());
        bound_ = descriptor_ >= 0 &&
                 ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    }
    ~Refusing() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    bool bound() const { return bound_; }

  private:
    int descriptor_ = -1;
    bool bound_ = false;
};

// The addresses of the test's name, in the order the resolver gives them (the dialer's order).
QList<QHostAddress> several_addresses() {
    return QHostInfo::fromName(QString::fromLatin1(test::kSeveralAddressesName)).addresses();
}

// The address the connection on `descriptor` goes to.
QHostAddress peer_of(int descriptor) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    return QHostAddress(ntohl(peer.sin_addr.s_addr));
}

TEST(TcpDialer, EachAddressOfTheNameIsTriedInTurnUntilOneTakesTheConnection) {
    if (!test::private_hosts_refusal().empty())
        GTEST_SKIP() << "no name with several addresses here: " << test::private_hosts_refusal();
    const QList<QHostAddress> addresses = several_addresses();
    ASSERT_EQ(addresses.size(), 2) << "the test's name does not resolve to its two addresses";

    // The first address refuses; the last one listens, on the same port.
    QTcpServer server;
    std::unique_ptr<Refusing> first;
    for (int attempt = 0; attempt < 10 && !(first && first->bound()); ++attempt) {
        server.close();
        ASSERT_TRUE(server.listen(addresses.last(), 0));
        first = std::make_unique<Refusing>(addresses.first(), server.serverPort());
    }
    ASSERT_TRUE(first->bound()) << "no port free on both addresses";

    TcpDialer dialer;
    Told told;
    dialer.dial(test::kSeveralAddressesName, server.serverPort(), told.outcome());
    ASSERT_TRUE(wait_for([&] { return told.ended(); }, 10000));
    EXPECT_EQ(told.steps, (std::vector<std::string>{"connecting", "connected"}));
    EXPECT_EQ(peer_of(told.descriptor), addresses.last());
    EXPECT_TRUE(wait_for([&] { return server.hasPendingConnections(); }));
}

TEST(TcpDialer, ANameWhoseAddressesAllRefuseFailsWithTheRefusal) {
    if (!test::private_hosts_refusal().empty())
        GTEST_SKIP() << "no name with several addresses here: " << test::private_hosts_refusal();
    const QList<QHostAddress> addresses = several_addresses();
    ASSERT_EQ(addresses.size(), 2);
    quint16 port = 0;
    std::vector<std::unique_ptr<Refusing>> refusing;
    for (int attempt = 0; attempt < 10 && refusing.size() < 2; ++attempt) {
        refusing.clear();
        QTcpServer probe;  // a port the system gives out; held by the refusing sockets from now
        ASSERT_TRUE(probe.listen(addresses.first(), 0));
        port = probe.serverPort();
        probe.close();
        for (const QHostAddress& address : addresses) {
            refusing.push_back(std::make_unique<Refusing>(address, port));
            if (!refusing.back()->bound()) {
                refusing.pop_back();
                break;
            }
        }
    }
    ASSERT_EQ(refusing.size(), 2u) << "no port free on both addresses";

    TcpDialer dialer;
    Told told;
    dialer.dial(test::kSeveralAddressesName, port, told.outcome());
    ASSERT_TRUE(wait_for([&] { return told.ended(); }, 10000));
    EXPECT_EQ(told.steps, (std::vector<std::string>{"connecting", "failed 10061"}));
}

// Called off while the name is looked up, by cancel(), by a new dial or by the dialer's end:
// nothing of it is told, and it connects nowhere.
TEST(TcpDialer, ADialCalledOffDuringTheNameLookupTellsNothing) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();

    Told cancelled, replaced, dropped, dialled;
    TcpDialer dialer;
    dialer.dial("localhost", port, cancelled.outcome());
    dialer.cancel();
    dialer.dial("localhost", port, replaced.outcome());
    dialer.dial("localhost", port, dialled.outcome());
    {
        TcpDialer gone;
        gone.dial("localhost", port, dropped.outcome());
    }
    ASSERT_TRUE(wait_for([&] { return dialled.ended(); }, 10000));
    EXPECT_EQ(dialled.steps, (std::vector<std::string>{"connecting", "connected"}));
    ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections(); }));
    server.nextPendingConnection();
    EXPECT_TRUE(cancelled.steps.empty());
    EXPECT_TRUE(replaced.steps.empty());
    EXPECT_TRUE(dropped.steps.empty());
    test::run_pending_events();
    EXPECT_FALSE(server.hasPendingConnections()) << "a dial called off connected";
}

}  // namespace
}  // namespace quorvane::link
