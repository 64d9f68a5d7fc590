/*
 * Table-driven checks of how the history counts time: calendar times against a signed count of
 * seconds in both directions, periods against their stored names, and a window of seconds against
 * the whole hours and leftover edges it splits into. The tests share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "history/local_time.h"
#include "history/period.h"
#include "history/time_split.h"

namespace quorvane::history {
namespace {

TEST(HistoryTime, LocalTimesAreSecondsCountedAsIfTheyWereUtc) {
    struct Case {
        LocalDateTime time;
        std::int64_t seconds;
        std::string iso;
    };
    // The rows cover both sides of zero, where the second before 1970 is -1, and a leap day. 10:16
    // is 960 seconds past 10:00: 1797328800 + 960 = 1797329760.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0, "1970-01-01T00:00:00"},
        {{1969, 12, 31, 23, 59, 59}, -1, "1969-12-31T23:59:59"},
        {{2026, 12, 15, 10, 16, 0}, 1797329760, "2026-12-15T10:16:00"},
        {{2028, 2, 29, 23, 0, 5}, 1835478005, "2028-02-29T23:00:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seconds_count(c.time), c.seconds) << c.iso;
        EXPECT_EQ(from_seconds_count(c.seconds), c.time) << c.iso;
        EXPECT_EQ(iso_time_text(c.time), c.iso);
    }
    EXPECT_EQ(seconds_count({2026, 12, 15, 10, 16, 0, 999}), 1797329760);  // milliseconds dropped
}

// Each period has one stored name and comes back from it; other names are no period.
TEST(HistoryTime, PeriodsComeBackFromTheirNames) {
    const std::pair<HistoryPeriod, const char*> names[] = {{HistoryPeriod::kDay, "day"},
                                                           {HistoryPeriod::kWeek, "week"},
                                                           {HistoryPeriod::kMonth, "month"},
                                                           {HistoryPeriod::kAll, "all"}};
    for (const auto& [period, name] : names) {
        EXPECT_EQ(period_token(period), name);
        EXPECT_EQ(period_named(name), period) << name;
    }
    // Names match whole and by case: a capital or a trailing blank is enough to refuse.
    for (const char* unknown : {"", "Day", "fortnight", "day "})
        EXPECT_FALSE(period_named(unknown)) << unknown;
}

// Hours [10:00, 12:00) are whole; 09:30-10:00 and 12:00-12:15 are edges.
TEST(HistoryTime, ARangeSplitsIntoWholeUnitsAndItsEdges) {
    constexpr std::int64_t h = kSecondsPerHour;
    struct Case {
        Window window;
        std::int64_t first, end;
        std::vector<std::pair<std::int64_t, std::int64_t>> edges;
    };
    // The first unit rounds up and the end rounds down, below zero too: -h - 5 rounds up to unit
    // -1 and leaves five seconds as an edge. A window without a whole hour, such as 10:30-11:30,
    // stays one edge, not cut at 11:00, with units 0 and 0. A reversed window gives nothing.
    const Case cases[] = {
        {{9 * h + 1800, 12 * h + 900}, 10, 12, {{9 * h + 1800, 10 * h}, {12 * h, 12 * h + 900}}},
        {{10 * h, 12 * h}, 10, 12, {}},
        {{10 * h + 1, 10 * h + 2}, 0, 0, {{10 * h + 1, 10 * h + 2}}},
        {{10 * h + 1800, 11 * h + 1800}, 0, 0, {{10 * h + 1800, 11 * h + 1800}}},
        {{-h - 5, h}, -1, 1, {{-h - 5, -h}}},
        {{kEarliestSecond, 5 * h + 7}, kEarliestSecond / h, 5, {{5 * h, 5 * h + 7}}},
        {{12 * h, 10 * h}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const SplitRange split = split_range(c.window, h);
        EXPECT_EQ(split.first_unit, c.first) << c.window.from;
        EXPECT_EQ(split.end_unit, c.end) << c.window.from;
        // Copied into pairs so that one comparison covers the number, order and bounds of the
        // edges.
        std::vector<std::pair<std::int64_t, std::int64_t>> edges;
        for (const Window& edge : split.edges)
            edges.emplace_back(edge.from, edge.to);
        EXPECT_EQ(edges, c.edges) << c.window.from;
    }
}

}  // namespace
}  // namespace quorvane::history
