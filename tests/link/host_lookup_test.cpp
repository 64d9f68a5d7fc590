// A name lookup answers once, to the lookup in progress only; an aborted or replaced one never
// answers, and one dropped while running leaves nothing behind (LeakSanitizer checks at exit).
#include "link/host_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/link_test_support.h"

namespace quorvane::link {
namespace {

using test::wait_for;

// "localhost" resolves from /etc/hosts, without a name server.
const QString kName = QStringLiteral("localhost");

// An answer as Qt hands it to the lookup's slot: for a lookup already running when it was
// aborted or replaced, Qt may still deliver one.
void deliver(HostLookup& lookup, int lookup_id) {
    QHostInfo answer(lookup_id);
    answer.setAddresses({QHostAddress(QHostAddress::LocalHost)});
    ASSERT_TRUE(QMetaObject::invokeMethod(&lookup, "answered", Qt::DirectConnection,
                                          Q_ARG(QHostInfo, answer)));
}

TEST(HostLookup, AnswersTheLookupInProgressOnly) {
    HostLookup lookup;
    std::vector<int> answered;
    QList<QHostAddress> addresses;
    lookup.start(kName, [&](const QHostInfo&) { answered.push_back(1); });
    const int first = lookup.lookup_id();
    lookup.start(kName, [&](const QHostInfo& info) {
        answered.push_back(2);
        addresses = info.addresses();
    });
    ASSERT_TRUE(lookup.pending());
    ASSERT_NE(lookup.lookup_id(), first);
    deliver(lookup, first);
    EXPECT_TRUE(answered.empty()) << "the replaced lookup was answered";
    EXPECT_TRUE(lookup.pending());

    ASSERT_TRUE(wait_for([&] { return !answered.empty(); }, 10000));
    EXPECT_EQ(answered, std::vector<int>{2});
    EXPECT_FALSE(lookup.pending());
    EXPECT_TRUE(addresses.contains(QHostAddress(QHostAddress::LocalHost)) ||
                addresses.contains(QHostAddress(QHostAddress::LocalHostIPv6)));
}

TEST(HostLookup, AnAbortedOrDroppedLookupNeverAnswers) {
    bool answered = false;
    HostLookup aborted;
    aborted.start(kName, [&](const QHostInfo&) { answered = true; });
    const int aborted_id = aborted.lookup_id();
    aborted.abort();
    EXPECT_FALSE(aborted.pending());
    deliver(aborted, aborted_id);
    EXPECT_FALSE(answered) << "the aborted lookup was answered";
    {
        auto dropped = std::make_unique<HostLookup>();
        dropped->start(kName, [&](const QHostInfo&) { answered = true; });
    }
    // A later lookup of the same name is answered; the aborted and the dropped one stay silent
    // meanwhile.
    HostLookup later;
    bool later_answered = false;
    later.start(kName, [&](const QHostInfo&) { later_answered = true; });
    ASSERT_TRUE(wait_for([&] { return later_answered; }, 10000));
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace quorvane::link
