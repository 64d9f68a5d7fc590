// The link's waits on timers the test moves on: each runs once at its time, a wait scheduled by
// another counts from when that one ran, and a stop calls off all of them, also from inside one.
#include "link/waits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/manual_timers.h"

namespace quorvane::link {
namespace {

struct WaitsFixture : ::testing::Test {
    quorvane::test::ManualTimers timers;
    Waits waits{timers};
    std::vector<std::string> ran;  // "name@ms"

    void schedule(int ms, const std::string& name, std::function<void()> then = nullptr) {
        waits.after(ms, [this, name, then] {
            ran.push_back(name + "@" + std::to_string(timers.now()));
            if (then)
                then();
        });
    }
};

TEST_F(WaitsFixture, EachRunsOnceAtItsTimeInTheOrderTheyFallDue) {
    schedule(60000, "retry");
    schedule(500, "greeting");
    schedule(500, "login");  // due with the greeting, scheduled after it
    timers.advance(499);
    EXPECT_TRUE(ran.empty());
    timers.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"greeting@500", "login@500"}));
    timers.advance(120000);
    EXPECT_EQ(ran, (std::vector<std::string>{"greeting@500", "login@500", "retry@60000"}));
    EXPECT_EQ(timers.running(), 0);
}

TEST_F(WaitsFixture, AWaitScheduledByAnotherCountsFromWhenThatOneRan) {
    schedule(500, "relisten", [this] { schedule(60000, "retry"); });
    timers.advance(60499);
    EXPECT_EQ(ran, std::vector<std::string>{"relisten@500"});
    timers.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"relisten@500", "retry@60500"}));
}

TEST_F(WaitsFixture, CancellingCallsOffEveryWaitAlsoFromInsideOne) {
    schedule(100, "first", [this] { waits.cancel_all(); });
    schedule(200, "second");
    schedule(300, "third");
    timers.advance(1000);
    EXPECT_EQ(ran, std::vector<std::string>{"first@100"});

    // Waits scheduled after a cancel run as usual, on the timers of the ones called off.
    schedule(500, "again");
    waits.cancel_all();
    schedule(500, "after the stop");
    timers.advance(500);
    EXPECT_EQ(ran, (std::vector<std::string>{"first@100", "after the stop@1500"}));
    EXPECT_EQ(timers.running(), 0);
}

}  // namespace
}  // namespace quorvane::link
