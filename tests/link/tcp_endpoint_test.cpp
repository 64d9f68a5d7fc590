// The TCP endpoint over real sockets on 127.0.0.1: states, events and Winsock error numbers.
#include "link/tcp_endpoint.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "link/link_test_support.h"
#include "support/refusing_port.h"

namespace quorvane::link {
namespace {

using test::wait_for;

// Each test drives a real endpoint against Qt sockets on the loopback address and checks what the
// handlers recorded. Calls that fail at once return their error, while later failures come through
// the error event. Events arrive only while the Qt event loop runs, so the tests wait with
// wait_for() before they look at the records.
struct EndpointFixture : ::testing::Test {
    TcpEndpoint link;
    std::vector<std::string> events;
    std::vector<SocketError> errors;
    std::vector<int> requests;

    void SetUp() override {
        link.set_events({
            .connect = [this] { events.push_back("connect"); },
            .close = [this] { events.push_back("close"); },
            .data_arrival = [this](int) { events.push_back("data"); },
            .error = [this](const SocketError& e) { errors.push_back(e); },
        });
        // The handler notes the request and does not accept it. Tests that want the connection put
        // their own handler in its place.
        link.set_connection_requests([this](int id) { requests.push_back(id); });
    }

    // A returned error would mean that the dial could not even start. A refusal or an unknown host
    // is found out later and reaches the error handler.
    void connect_to(std::string host, std::uint16_t port) {
        link.set_remote_host(std::move(host));
        link.set_remote_port(port);
        ASSERT_FALSE(link.connect());
    }

    // Connects the link to `server`, listening on 127.0.0.1 from now, and returns the server's
    // side of the connection, or null.
    QTcpSocket* connected_peer(QTcpServer& server) {
        // Failures are returned as null, since the fatal assertions of GoogleTest work only in
        // functions that return void. Callers must check the pointer.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return nullptr;
        connect_to("127.0.0.1", server.serverPort());
        // Both ends have to be up: the server may have the connection before the endpoint has
        // raised its connect event, and the tests count later events from that one.
        if (!wait_for([&] { return server.hasPendingConnections() && !events.empty(); }))
            return nullptr;
        // The socket belongs to the server object and is deleted with it, so the server must
        // outlive its use.
        return server.nextPendingConnection();
    }
};

TEST_F(EndpointFixture, ClientConnectsSendsReceivesAndSeesThePeerClose) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_EQ(link.state(), TcpEndpoint::kClosed);
    connect_to("127.0.0.1", server.serverPort());
    // The dial has begun but the event loop has not run since, so the state lies between closed
    // and connected.
    EXPECT_NE(link.state(), TcpEndpoint::kClosed);
    EXPECT_NE(link.state(), TcpEndpoint::kConnected);
    ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections() && !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
    EXPECT_EQ(link.state(), TcpEndpoint::kConnected);

    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_FALSE(link.send_data("hello\r\n"));
    ASSERT_TRUE(wait_for([&] { return peer->bytesAvailable() >= 7; }));
    EXPECT_EQ(peer->readAll(), "hello\r\n");

    // 0xFF is not valid in UTF-8. It must come out unchanged, which shows that received bytes are
    // not converted as text.
    peer->write("a\xff\r\n");
    ASSERT_TRUE(wait_for([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), "data");
    EXPECT_EQ(link.get_data(), "a\xff\r\n");

    peer->disconnectFromHost();
    ASSERT_TRUE(wait_for([&] { return events.size() == 3; }));
    EXPECT_EQ(events.back(), "close");
    // The peer's close does not bring the link back to closed by itself. That takes a close() of
    // its own, after which it could be used again.
    EXPECT_EQ(link.state(), TcpEndpoint::kPeerClosing);
    link.close();
    EXPECT_EQ(link.state(), TcpEndpoint::kClosed);
    EXPECT_TRUE(errors.empty());
}

// The state is closed as soon as close() returns, yet the bytes handed over just before still have
// to reach the peer. The connection therefore finishes in the background, out of the caller's
// sight.
TEST_F(EndpointFixture, CloseIsImmediateRaisesNothingAndStillDeliversWhatWasSent) {
    QTcpServer server;
    QTcpSocket* peer = connected_peer(server);
    ASSERT_NE(peer, nullptr);
    ASSERT_FALSE(link.send_data("last words\r\n"));
    link.close();
    EXPECT_EQ(link.state(), TcpEndpoint::kClosed);
    ASSERT_TRUE(wait_for([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(peer->readAll(), "last words\r\n");
    // An event raised late by the closed connection would come in here. The record must still hold
    // nothing but the connect.
    quorvane::test::run_pending_events();
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
    EXPECT_TRUE(errors.empty());
}

TEST_F(EndpointFixture, ConnectErrorsCarryWinsockNumbers) {
    const quorvane::test::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    connect_to("127.0.0.1", refusing.port());
    ASSERT_TRUE(wait_for([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].number, 10061);
    EXPECT_EQ(errors[0].description, "Connection refused");
    EXPECT_EQ(link.state(), TcpEndpoint::kError);
    // A failed dial leaves the link in the error state, where a new one is turned down with 40020
    // until close() is called.
    EXPECT_EQ(link.connect()->number, 40020);  // not closed yet
    link.close();

    // Names under .invalid are reserved and never resolve. The longer wait leaves time for a slow
    // resolver to give up.
    connect_to("no-such-host.invalid", 1448);
    ASSERT_TRUE(wait_for([&] { return errors.size() == 2; }, 15000));
    EXPECT_EQ(errors[1].number, 11001);
    EXPECT_EQ(errors[1].description, "Host not found");
    // Neither failed dial may raise connect or close: the error event stands alone.
    EXPECT_TRUE(events.empty());
}

TEST_F(EndpointFixture, SendFailsAtOnceUnlessConnected) {
    const auto error = link.send_data("x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 40006);
}

// Listening involves no waiting, so its failure is returned by the call and leaves the link
// closed, not in the error state that a failed dial ends in.
TEST_F(EndpointFixture, ListenFailsAtOnceOnAPortInUse) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    ASSERT_FALSE(link.set_local_port(holder.serverPort()));
    const auto error = link.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 10048);
    EXPECT_EQ(error->description, "Address in use");
    EXPECT_EQ(link.state(), TcpEndpoint::kClosed);
}

TEST_F(EndpointFixture, ServesOneAcceptedPeerAndRefusesTheRest) {
    // Port 0 lets the system choose a free one, which listening_port() then tells. The port cannot
    // be changed while the link listens.
    ASSERT_FALSE(link.set_local_port(0));
    ASSERT_FALSE(link.listen());
    EXPECT_EQ(link.state(), TcpEndpoint::kListening);
    EXPECT_EQ(link.set_local_port(1)->number, 40020);
    const std::uint16_t port = link.listening_port();
    ASSERT_NE(port, 0);

    // The first request is not accepted: that peer is let go, and listening goes on.
    QTcpSocket refused;
    refused.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(wait_for([&] { return requests.size() == 1; }));
    ASSERT_TRUE(wait_for([&] { return refused.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(link.state(), TcpEndpoint::kListening);

    std::string peer_address;
    // This set replaces the fixture's and leaves out connect, so the first event recorded below is
    // the data.
    link.set_events({
        .close = [this] { events.push_back("close"); },
        .data_arrival = [this](int) { events.push_back("data"); },
    });
    // close() ends the listening but must leave the request open, because accept() with its id
    // comes after it. The peer's address is read first, while the request is still waiting.
    link.set_connection_requests([&](int id) {
        peer_address = link.remote_host_ip();
        link.close();
        EXPECT_FALSE(link.accept(id));
    });
    QTcpSocket device;
    device.connectToHost("127.0.0.1", port);
    // Qt holds these bytes until the connection is up, so they can reach the endpoint's side
    // before it has accepted. They must still raise a data event afterwards.
    device.write("early\r\n");  // before the accept
    ASSERT_TRUE(wait_for([&] { return link.state() == TcpEndpoint::kConnected; }));
    EXPECT_EQ(peer_address, "127.0.0.1");
    EXPECT_EQ(link.listening_port(), 0);
    ASSERT_TRUE(wait_for([&] { return !events.empty(); }));
    EXPECT_EQ(events[0], "data");
    EXPECT_EQ(link.get_data(), "early\r\n");

    // After the accept nothing listens on the port any more, which is why a second device is
    // refused by the system and raises no request.
    QTcpSocket second;
    second.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(wait_for([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(second.error(), QAbstractSocket::ConnectionRefusedError);

    device.disconnectFromHost();
    ASSERT_TRUE(wait_for([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1], "close");
}

TEST_F(EndpointFixture, ListensOnTheOneAddressItIsGiven) {
    ASSERT_FALSE(link.set_local_address("127.0.0.1"));
    ASSERT_FALSE(link.set_local_port(0));
    ASSERT_FALSE(link.listen());
    const std::uint16_t port = link.listening_port();
    QTcpServer ipv6_probe;
    // The probe tells whether this machine has an IPv6 loopback at all. Where it has none, a
    // failed connection would prove nothing and the check is left out.
    if (ipv6_probe.listen(QHostAddress::LocalHostIPv6, 0)) {
        QTcpSocket elsewhere;
        elsewhere.connectToHost(QHostAddress::LocalHostIPv6, port);
        ASSERT_TRUE(
            wait_for([&] { return elsewhere.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(elsewhere.error(), QAbstractSocket::ConnectionRefusedError);
    }
    QTcpSocket device;
    device.connectToHost(QHostAddress::LocalHost, port);
    // The count of one also shows that the attempt over IPv6, where it was made, raised no
    // request.
    ASSERT_TRUE(wait_for([&] { return requests.size() == 1; }));
    link.close();

    // The setter takes the text without complaint. It is listen() that finds it unusable and
    // returns 10049.
    ASSERT_FALSE(link.set_local_address("not-an-address"));
    const auto error = link.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 10049);
    EXPECT_EQ(link.state(), TcpEndpoint::kClosed);
}

// A peer that resets the connection (its system's answer when it crashed, or closed with data
// unread) raises the Error event with 10054, not the Close event of an orderly close.
TEST_F(EndpointFixture, APeersResetRaisesTheErrorWithItsNumber) {
    QTcpServer server;
    QTcpSocket* peer = connected_peer(server);
    ASSERT_NE(peer, nullptr);
    test::reset_connection(*peer);
    ASSERT_TRUE(wait_for([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].number, 10054);
    EXPECT_EQ(errors[0].description, "Connection reset by peer");
    // A reset must not be reported twice, as an error and also as an orderly close.
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
    EXPECT_EQ(link.state(), TcpEndpoint::kError);

    // The same for a device that resets the server's connection.
    TcpEndpoint server_link;
    std::vector<SocketError> server_errors;
    bool accepted = false;
    bool closed = false;
    server_link.set_events({
        .close = [&] { closed = true; },
        .error = [&](const SocketError& e) { server_errors.push_back(e); },
    });
    server_link.set_connection_requests([&](int id) {
        server_link.close();
        accepted = !server_link.accept(id);
    });
    ASSERT_FALSE(server_link.set_local_port(0));
    ASSERT_FALSE(server_link.listen());
    QTcpSocket device;
    device.connectToHost(QHostAddress::LocalHost, server_link.listening_port());
    ASSERT_TRUE(wait_for([&] { return accepted; }));
    // The server's side can be accepted before the device's socket has noticed its own connection.
    // The reset waits for both, so that it hits an established connection.
    ASSERT_TRUE(wait_for([&] { return device.state() == QAbstractSocket::ConnectedState; }));
    test::reset_connection(device);
    ASSERT_TRUE(wait_for([&] { return !server_errors.empty(); }));
    EXPECT_EQ(server_errors[0].number, 10054);
    EXPECT_FALSE(closed);
}

// A connection the system aborts (here its administrator, with ss -K) raises 10053, not the
// "Network is down" that Qt's own error code stands for.
TEST_F(EndpointFixture, AnAbortedConnectionRaisesTheErrorWithItsNumber) {
    QTcpServer server;
    QTcpSocket* peer = connected_peer(server);
    ASSERT_NE(peer, nullptr);
    // The abort needs rights and kernel support that many machines lack, so the test is skipped
    // there instead of failing.
    if (!test::abort_connections_to(server.serverPort()))
        GTEST_SKIP() << "connections cannot be aborted here (ss -K needs root and the kernel's "
                        "socket destroy)";
    ASSERT_TRUE(wait_for([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].number, 10053);
    EXPECT_EQ(errors[0].description, "Connection aborted");
    EXPECT_EQ(events, std::vector<std::string>{"connect"});
}

// An IPv4 address in its IPv6 form is that IPv4 address: IPv4 peers reach it.
TEST_F(EndpointFixture, ListensOnAnIpv4AddressWrittenAsIpv6) {
    std::string peer;
    link.set_events({});
    // The request is not accepted; the test needs the peer's address alone. It is expected in the
    // plain dotted form, without the ::ffff: prefix that the link was given.
    link.set_connection_requests([&](int) { peer = link.remote_host_ip(); });
    ASSERT_FALSE(link.set_local_address("::ffff:127.0.0.1"));
    ASSERT_FALSE(link.set_local_port(0));
    const auto error = link.listen();
    // The message after the assertion is built only when it fails, so the error is not read when
    // there is none.
    ASSERT_FALSE(error) << error->number << " " << error->description;
    EXPECT_EQ(link.state(), TcpEndpoint::kListening);
    QTcpSocket device;
    device.connectToHost(QHostAddress::LocalHost, link.listening_port());
    ASSERT_TRUE(wait_for([&] { return !peer.empty(); }));
    EXPECT_EQ(peer, "127.0.0.1");
}

}  // namespace
}  // namespace quorvane::link
