/*
 * Checks how local times are written, read and compared by the minute, and the clocks that supply
 * them. Reading has two levels: read_date_time_fields judges the shape of a stamp, and
 * parse_local_date_time also requires a real date and time. The tests use fixed times, except for
 * one loose look at the system clock.
 */
#include "common/datetime.h"

#include <gtest/gtest.h>

#include "common/clock.h"

namespace quorvane {
namespace {

// The last field is milliseconds, padded to three digits in the trace stamp: 7 becomes ".007". The
// stamp ends in a space, and the other two forms leave the milliseconds out.
TEST(DateTimeTexts, TraceStampPaneFormAndGeneralText) {
    const LocalDateTime t{2026, 3, 5, 14, 7, 9, 7};
    EXPECT_EQ(trace_stamp(t), "05/03/2026 14:07:09.007 ");
    EXPECT_EQ(trace_stamp({2026, 3, 5, 14, 7, 9, 45}), "05/03/2026 14:07:09.045 ");
    EXPECT_EQ(pane_time_text(t), "05/Mar/2026 14:07:09");
    // The C locale's short date and long time.
    EXPECT_EQ(general_time_text(t), "03/05/26 14:07:09");
}

// The pane's time is padded as printf's "%02d" and "%04d" pad, whatever the numbers hold.
TEST(DateTimeTexts, PaneFormPadsLikePrintf) {
    // The width is a minimum and counts the minus sign: year -5 gives "-005", day -1 is already
    // two wide, and day 100 is not cut.
    const struct {
        LocalDateTime t;
        const char* expected;
    } cases[] = {
        {{2026, 12, 31, 23, 59, 59}, "31/Dec/2026 23:59:59"},
        {{999, 1, 1, 0, 0, 0}, "01/Jan/0999 00:00:00"},
        {{7, 2, 3, 4, 5, 6}, "03/Feb/0007 04:05:06"},
        {{12345, 6, 100, 24, 60, 61}, "100/Jun/12345 24:60:61"},
        {{-5, 7, -1, -12, 0, -3}, "-1/Jul/-005 -12:00:-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pane_time_text(c.t), c.expected);
}

// Counts changes of the minute, not elapsed time. From 10:00:59 to 10:16:00 is 15 minutes 1 second
// but crosses 16 boundaries; from 10:00:00 to 10:15:59 is longer and crosses 15. A clock that went
// back gives a negative count.
TEST(MinutesCrossed, CountsMinuteBoundaries) {
    struct Case {
        LocalDateTime from, to;
        long expected;
    };
    const Case cases[] = {
        {{2026, 12, 15, 10, 0, 59}, {2026, 12, 15, 10, 16, 0}, 16},
        {{2026, 12, 15, 10, 0, 0}, {2026, 12, 15, 10, 15, 59}, 15},
        {{2026, 12, 15, 10, 0, 59}, {2026, 12, 15, 10, 15, 59}, 15},
        {{2026, 12, 31, 23, 59, 0}, {2027, 1, 1, 0, 1, 0}, 2},
        {{2028, 2, 28, 23, 50, 0}, {2028, 2, 29, 0, 5, 0}, 15},
        {{2026, 12, 15, 10, 5, 0}, {2026, 12, 15, 10, 0, 0}, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minutes_crossed(c.from, c.to), c.expected);
}

TEST(ParseLocalDateTime, ReadsBothStampFormsAndRefusesOthers) {
    EXPECT_EQ(parse_local_date_time("2026-12-15T10:16:00"),
              (LocalDateTime{2026, 12, 15, 10, 16, 0, 0}));
    EXPECT_EQ(parse_local_date_time("2026-12-15 10:16:00.250"),
              (LocalDateTime{2026, 12, 15, 10, 16, 0, 250}));
    // The digits after the point are a decimal fraction of a second: ".5" is 500 ms, not 5.
    EXPECT_EQ(parse_local_date_time("2026-12-15 10:16:00.5"),
              (LocalDateTime{2026, 12, 15, 10, 16, 0, 500}));
    for (const char* bad : {"", "2026-12-15", "2026-13-01T00:00:00", "2026-12-15T10:16",
                            "2026-12-15T10:16:00.", "2026-12-15T10:16:00x", "N0CALL>APRS:x"}) {
        EXPECT_FALSE(parse_local_date_time(bad).has_value()) << bad;
    }
}

// A stamp of the right shape is read whatever its numbers; it is a time only when the calendar
// and the clock have it.
TEST(ParseLocalDateTime, ShapeAndRealTimeAreJudgedApart) {
    // A text without the right shape is never a real time, so no row has shaped false and real
    // true.
    const struct {
        const char* text;
        bool shaped;
        bool real;
    } cases[] = {
        {"2026-12-15T10:16:00", true, true},
        {"2024-02-29 23:59:59.999", true, true},  // a leap day
        {"2026-02-29 12:00:00", true, false},     // 2026 is no leap year
        {"2026-02-31 12:00:00", true, false},
        {"2026-04-31T00:00:00", true, false},
        {"2026-13-01T00:00:00", true, false},
        {"2026-00-10T00:00:00", true, false},
        {"2026-12-00T00:00:00", true, false},
        {"2026-12-15T24:00:00", true, false},
        {"2026-12-15T10:60:00", true, false},
        {"2026-12-15T10:16:60", true, false},  // no leap second
        {"2026-12-15T10:16:0a", false, false},
        {"2026-12-15T10:16:-1", false, false},
        {"2026-12-15_10:16:00", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_date_time_fields(c.text).has_value(), c.shaped) << c.text;
        EXPECT_EQ(parse_local_date_time(c.text).has_value(), c.real) << c.text;
    }
    // The fields come back as written; 31 February is not carried over into March.
    EXPECT_EQ(read_date_time_fields("2026-02-31 12:00:00"),
              (LocalDateTime{2026, 2, 31, 12, 0, 0, 0}));
    EXPECT_EQ(parse_local_date("2024-02-29"), (LocalDateTime{2024, 2, 29, 0, 0, 0, 0}));
    // A date needs two-digit months and nothing after the day, as well as a day the calendar has.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "2026-01-01T"})
        EXPECT_FALSE(parse_local_date(bad).has_value()) << bad;
}

TEST(ManualClock, ShowsWhatItWasSetTo) {
    ManualClock clock({2026, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(clock.now().minute, 4);
    clock.set({2027, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(clock.now().year, 2027);
    // The wall clock gives a plausible time.
    const LocalDateTime now = SystemClock().now();
    // The result depends on the machine, so only loose bounds can be checked.
    EXPECT_GE(now.year, 2024);
    EXPECT_LT(now.millisecond, 1000);
}

}  // namespace
}  // namespace quorvane
