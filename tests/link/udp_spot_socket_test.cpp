// The spot socket: literal addresses send at once, host names are looked up without blocking,
// and a name that does not resolve is reported for every datagram that waited for it.
#include "link/udp_spot_socket.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "link/link_test_support.h"
#include "support/app_version.h"

namespace quorvane::link {
namespace {

using test::wait_for;

// Binding to port 0 lets the system choose a free loopback port, so tests can run side by side;
// port() then tells the sender where to aim.
struct SpotCollector {
    QUdpSocket socket;
    std::vector<std::string> received;

    SpotCollector() { socket.bind(QHostAddress::LocalHost, 0); }
    std::uint16_t port() const { return socket.localPort(); }
    // Each poll drains all that has arrived and received is never emptied, so n is the total since
    // construction, not the number of new datagrams: a test that has read two asks for 3 to get
    // one more.
    bool receive(std::size_t n) {
        return wait_for([&] {
            while (socket.hasPendingDatagrams()) {
                received.push_back(socket.receiveDatagram().data().toStdString());
            }
            return received.size() >= n;
        });
    }
};

TEST(UdpSpotSocket, LiteralAddressSendsAtOnceAlsoAfterClose) {
    SpotCollector collector;
    UdpSpotSocket spots({"127.0.0.1", collector.port()});
    ASSERT_TRUE(spots.bind());
    EXPECT_FALSE(
        spots.send("APRS|N0CALL|JO62QM|144800|DL1ABC|JN58TD|" + quorvane::test::app_version()));
    EXPECT_FALSE(spots.close());
    // Closing does not end the object's use: a later send still goes out, with no second bind() by
    // the caller.
    EXPECT_FALSE(spots.send("second"));
    ASSERT_TRUE(collector.receive(2));
    EXPECT_EQ(
        collector.received,
        (std::vector<std::string>{
            "APRS|N0CALL|JO62QM|144800|DL1ABC|JN58TD|" + quorvane::test::app_version(), "second"}));
}

TEST(UdpSpotSocket, HostNameWaitsForTheLookupThenSends) {
    SpotCollector collector;
    UdpSpotSocket spots({"localhost", collector.port()});
    // The callback writes to late by reference, so late has to be declared before the subscription
    // and outlive it.
    std::vector<SocketError> late;
    const Subscription errors =
        spots.observe_late_errors([&](const SocketError& e) { late.push_back(e); });
    EXPECT_FALSE(spots.close());
    // An empty result only means the datagram was accepted; if the lookup fails later, the
    // observer hears of it.
    EXPECT_FALSE(spots.send("one"));
    EXPECT_FALSE(spots.close());  // does not lose the waiting datagram
    EXPECT_FALSE(spots.send("two"));
    ASSERT_TRUE(collector.receive(2)) << (late.empty() ? "" : late[0].description);
    EXPECT_EQ(collector.received, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(spots.send("three"));  // the answer is kept
    ASSERT_TRUE(collector.receive(3));
    EXPECT_TRUE(late.empty());
}

TEST(UdpSpotSocket, UnresolvableNameIsReportedPerWaitingDatagramThenAtOnce) {
    // The top-level name "invalid" is reserved and never resolves, so the lookup fails whatever
    // network the test runs on.
    UdpSpotSocket spots({"spots.invalid", 7350});
    std::vector<SocketError> late;
    const Subscription errors =
        spots.observe_late_errors([&](const SocketError& e) { late.push_back(e); });
    EXPECT_FALSE(spots.send("one"));
    EXPECT_FALSE(spots.send("two"));
    ASSERT_TRUE(wait_for([&] { return late.size() == 2; }, 15000));
    EXPECT_EQ(late[0].number, 11001);
    EXPECT_EQ(late[0].description, "Host not found");
    // The failed lookup is remembered, so this send returns the error itself. The observer is not
    // called as well: late stays at the two datagrams that had waited.
    const auto at_once = spots.send("three");
    ASSERT_TRUE(at_once);
    EXPECT_EQ(at_once->number, 11001);
    EXPECT_EQ(late.size(), 2u);
}

// Sixty-four datagrams may wait for the lookup. The 65th is refused in the return value and never
// joins the queue, so the observer ends up with 64 reports, not 65.
TEST(UdpSpotSocket, TheWaitingQueueIsBounded) {
    UdpSpotSocket spots({"queue.invalid", 7350});
    int reported = 0;
    const Subscription errors = spots.observe_late_errors([&](const SocketError&) { ++reported; });
    for (int i = 0; i < 64; ++i)
        ASSERT_FALSE(spots.send("spot"));
    const auto full = spots.send("one too many");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->number, 10055);
    ASSERT_TRUE(wait_for([&] { return reported == 64; }, 15000));
}

}  // namespace
}  // namespace quorvane::link
