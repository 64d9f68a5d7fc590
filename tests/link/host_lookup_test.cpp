// A name lookup answers once, to the lookup in progress only; an aborted or replaced one never
// answers, and one dropped while running leaves nothing behind (LeakSanitizer checks at exit).
#include "link/host_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/link_test_support.h"

namespace quorvane::link {
namespace {

using test::run_for;
using test::wait_for;

// "localhost" resolves from /etc/hosts, without a name server.
const QString kName = QStringLiteral("localhost");

TEST(HostLookup, AnswersTheLookupInProgressOnly) {
    HostLookup lookup;
    std::vector<int> answered;
    QList<QHostAddress> addresses;
    lookup.start(kName, [&](const QHostInfo&) { answered.push_back(1); });
    lookup.start(kName, [&](const QHostInfo& info) {
        answered.push_back(2);
        addresses = info.addresses();
    });
    ASSERT_TRUE(lookup.pending());
    ASSERT_TRUE(wait_for([&] { return !answered.empty(); }, 10000));
    run_for(200);  // an answer to the first would come by now
    EXPECT_EQ(answered, std::vector<int>{2});
    EXPECT_FALSE(lookup.pending());
    EXPECT_TRUE(addresses.contains(QHostAddress(QHostAddress::LocalHost)) ||
                addresses.contains(QHostAddress(QHostAddress::LocalHostIPv6)));
}

TEST(HostLookup, AnAbortedOrDroppedLookupNeverAnswers) {
    bool answered = false;
    HostLookup aborted;
    aborted.start(kName, [&](const QHostInfo&) { answered = true; });
    aborted.abort();
    EXPECT_FALSE(aborted.pending());
    {
        auto dropped = std::make_unique<HostLookup>();
        dropped->start(kName, [&](const QHostInfo&) { answered = true; });
    }
    run_for(500);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace quorvane::link
