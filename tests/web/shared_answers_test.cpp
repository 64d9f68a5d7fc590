#include "web/shared_answers.h"

#include <gtest/gtest.h>

namespace quorvane::web {
namespace {

// New receptions make an answer out of date, but it is computed again at most once a second,
// and at least once a minute.
TEST(SharedAnswers, ComputesOnceUntilChangedAndNoMoreOftenThanTheInterval) {
    std::int64_t now = 0;
    int computed = 0;
    SharedAnswers answers([&] { return now; }, 1000, 60000);
    const auto compute = [&] {
        HttpResponse response;
        response.body = QByteArray::number(++computed);
        return response;
    };
    struct Step {
        std::int64_t at_ms;
        bool invalidate;
        const char* expected;
    };
    const Step steps[] = {
        {0, false, "1"},     {10, false, "1"},    {500, true, "1"},  {999, false, "1"},
        {1000, false, "2"},  {1500, false, "2"},  {1600, true, "2"}, {2000, false, "3"},
        {61999, false, "3"}, {62000, false, "4"},
    };
    for (const Step& step : steps) {
        now = step.at_ms;
        if (step.invalidate)
            answers.invalidate();
        EXPECT_EQ(answers.get("map:day", compute).body, step.expected) << step.at_ms;
    }
    EXPECT_EQ(answers.get("map:week", compute).body, "5");  // each key its own answer
    EXPECT_EQ(answers.computed(), 5u);
}

}  // namespace
}  // namespace quorvane::web
