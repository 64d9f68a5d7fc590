// The observable every component tells its changes through, and its self-ending subscriptions.
#include "common/observable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

TEST(Observable, TellsEverySubscriberInOrderUntilItsSubscriptionGoes) {
    Observable<int> numbers;
    std::vector<std::string> told;
    EXPECT_FALSE(numbers.has_subscribers());
    // The optional lets the test destroy this handle midway, which ends the subscription.
    std::optional<Subscription> first =
        numbers.subscribe([&](int n) { told.push_back("first " + std::to_string(n)); });
    const Subscription second =
        numbers.subscribe([&](int n) { told.push_back("second " + std::to_string(n)); });
    EXPECT_TRUE(numbers.has_subscribers());
    numbers.notify(1);
    first.reset();
    numbers.notify(2);
    EXPECT_EQ(told, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
}

TEST(Observable, ASubscriberMayEndItselfOrAnotherOrAddOneWhileBeingTold) {
    Observable<> changes;
    std::vector<std::string> told;
    // The handles are declared ahead of the callbacks, which capture them by reference and change
    // them during notify().
    Subscription own;
    Subscription other;
    Subscription added;
    own = changes.subscribe([&] {
        told.push_back("own");
        // The callback goes on using its captures after ending itself, so the observable has to
        // keep the function alive until it returns.
        own.reset();
        other.reset();
        added = changes.subscribe([&] { told.push_back("added"); });
    });
    other = changes.subscribe([&] { told.push_back("other"); });
    changes.notify();
    // "other" was ended before its turn and is not told, and "added" first hears the next
    // notification.
    EXPECT_EQ(told, std::vector<std::string>{"own"});
    changes.notify();
    EXPECT_EQ(told, (std::vector<std::string>{"own", "added"}));
}

TEST(Observable, ASubscriptionMayOutliveTheObservableAndMoves) {
    // Declared outside the block so that it is destroyed after the observable.
    Subscription kept;
    int told = 0;
    {
        Observable<> changes;
        Subscription moved = changes.subscribe([&] { ++told; });
        // The move hands over the subscription without ending it, so the notification below still
        // counts once.
        kept = std::move(moved);
        moved.reset();  // the moved-from handle ends nothing
        changes.notify();
    }
    kept.reset();  // the observable is gone: nothing to end, nothing breaks
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace quorvane
