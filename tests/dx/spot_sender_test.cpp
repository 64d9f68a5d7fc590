/*
 * Drives a SpotSender with a hand-set clock and a recording sink, and checks what a spot leaves
 * behind: a count, a caption, a trace line, a line in the pane and a close followed by a send on
 * the sink. Errors come back from the sink at once or later and end up in the trace without
 * undoing the spot. start_counting() and reset() set the time the caption counts from, and the
 * waiting notice is measured from that same time.
 */
#include "dx/spot_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/app_version.h"
#include "support/recording_sink.h"
#include "support/trace_record.h"

namespace quorvane::dx {
namespace {

using test::app_version;
using test::RecordingSink;

// Member order matters: the sender is given the clock, options, trace, pane and sink, so they are
// declared before it and destroyed after it. The caption subscription comes last, so it ends
// before the vector its callback fills.
struct SpotSenderFixture : ::testing::Test {
    ManualClock clock{{2026, 12, 15, 9, 0, 0, 0}};
    Options options;
    log::Trace trace{clock, options, ""};  // tracing stays off: lines arrive through the mirror
    log::Pane spots_pane;
    RecordingSink sink;
    SpotSender sender{options, clock, trace, spots_pane, &sink};
    test::TraceRecord traced;
    std::vector<std::string>& traces = traced.lines;
    std::vector<std::string> captions;
    Subscription caption;

    // The options are filled after the sender was built, and its spots still carry them, so the
    // sender must look at them when it sends and not when it is constructed.
    void SetUp() override {
        options.callsign = "OWNCALL";
        options.locator = "JM19HN";
        options.qrg = "144.800";
        traced.attach(trace);
        caption = sender.observe_caption([this](const std::string& c) { captions.push_back(c); });
    }
    void at(int hour, int minute, int second) { clock.set({2026, 12, 15, hour, minute, second}); }
};

TEST_F(SpotSenderFixture, FirstSpotCountsTracesSendsAndShows) {
    // Starts the count at 09:00:00. The spot follows at 09:05:07, so the caption must show the
    // first time and the pane the second.
    sender.start_counting();
    at(9, 5, 7);
    sender.send_spot("HEARD", "JN03AA", 1027);

    EXPECT_EQ(sender.spot_count(), 1);
    EXPECT_EQ(sender.caption(), "1 spots sent since 12/15/26 09:00:00");
    // Only the spot's caption is reported; start_counting() leads to no notification of its own.
    EXPECT_EQ(captions, std::vector<std::string>{sender.caption()});
    EXPECT_EQ(traces, std::vector<std::string>{
                          "    Sending spot 1 to KESTORY: OMID=OWNCALL,OMLOC=JM19HN,QRG=144800,"
                          "TXID=HEARD,TXLOC=JN03AA,VER=" +
                          app_version()});
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{
                  "close", "send APRS|OWNCALL|JM19HN|144800|HEARD|JN03AA|" + app_version()}));
    // 1027 km * 0.621 = 637.767 miles, shown as 637.
    EXPECT_EQ(spots_pane.text(),
              "\r\n15/Dec/2026 09:05:07 - HEARD in JN03AA. 1027 km. (637 miles) away from JM19HN");
}

// Nothing is upper-cased, completed or cut: the lower-case call keeps its suffix and the short
// locator stays short. Only the frequency is converted, and an empty one becomes 0. Index 1 is the
// send, because the close comes first.
TEST_F(SpotSenderFixture, OwnFieldsGoOutExactlyAsTheyAreHeld) {
    options.callsign = "ow1n-9";
    options.locator = "jm19";
    options.qrg = "";
    sender.send_spot("HEARD-3", "JN03AA", 500);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[1], "send APRS|ow1n-9|jm19|0|HEARD-3|JN03AA|" + app_version());
}

TEST(QrgText, IsTheFieldInKilohertzAsTheShortestText) {
    // The field is read as a leading number, with blanks before it skipped and text after it
    // ignored, then multiplied by 1000. No number at all gives 0, and a negative zero loses its
    // sign. The result has at most 15 significant digits, so 12345678901234.5 * 1000 needs the
    // exponent form, while 0.0000001 * 1000 is still written out as 0.0001.
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"144.800", "144800"},
        {"144.39", "144390"},  // 144390.00000000003 in binary: 15 digits hide it
        {"1296.2", "1296200"},
        {"145.7875", "145787.5"},
        {"", "0"},
        {"abc", "0"},
        {"-0", "0"},
        {" 144.8 MHz", "144800"},
        {"144,800", "144000"},  // the comma ends the number
        {"0.0000001", "0.0001"},
        {"12345678901234.5", "1.23456789012345E+16"},
        {"1.448E2", "144800"},  // the field takes an exponent: so does the datagram
        {"14480e-2", "144800"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qrg_text(c.field), c.text) << "field '" << c.field << "'";
    }
}

TEST_F(SpotSenderFixture, FailuresAreTracedAndTheSpotStillCountsAndShows) {
    // Both steps fail here, so the trace must hold three lines in order: the announcement, the
    // error of the close, then the error of the send.
    sink.close_error = SocketError{10038, "Socket operation on non-socket"};
    sink.send_error = SocketError{10049, "Address not available"};
    sender.send_spot("HEARD", "JN03AA", 401);

    ASSERT_EQ(traces.size(), 3u);
    EXPECT_TRUE(traces[0].starts_with("    Sending spot 1 to KESTORY: OMID="));
    EXPECT_EQ(traces[1], "    ** SendSpot Error 10038 - Socket operation on non-socket");
    EXPECT_EQ(traces[2], "    ** SendSpot Error 10049 - Address not available");
    // A failed close is still followed by the send.
    EXPECT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sender.spot_count(), 1);
    EXPECT_EQ(spots_pane.text(),
              "\r\n15/Dec/2026 09:00:00 - HEARD in JN03AA. 401 km. (249 miles) away from JM19HN");
}

TEST_F(SpotSenderFixture, ALaterFailureIsTracedWhenItArrives) {
    sender.send_spot("HEARD", "JN03AA", 700);
    // The error arrives after send_spot() has returned, so its line falls between those of the two
    // spots. It does not take the first spot back: the count still reaches 2.
    sink.fail_later(SocketError{11001, "Host not found"});
    sender.send_spot("OTHER", "JN03AB", 800);

    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[1], "    ** SendSpot Error 11001 - Host not found");
    EXPECT_TRUE(traces[2].starts_with("    Sending spot 2 to KESTORY: OMID="));
    EXPECT_EQ(sender.spot_count(), 2);
    EXPECT_EQ(sender.caption(), "2 spots sent since 12/15/26 09:00:00");
}

TEST_F(SpotSenderFixture, WithoutASinkTheSpotIsCountedTracedAndShownOnly) {
    // Detaching must do two things: later spots reach no sink, and errors from the old one no
    // longer reach the trace.
    sender.set_sink(nullptr);
    sender.send_spot("HEARD", "JN03AA", 700);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(sender.spot_count(), 1);
    EXPECT_EQ(traces.size(), 1u);
    EXPECT_FALSE(spots_pane.text().empty());
    // The old sink is no longer listened to.
    sink.fail_later(SocketError{11001, "Host not found"});
    EXPECT_EQ(traces.size(), 1u);
}

// The inner scope destroys the sender before its sink. The first error proves that it was
// listening, even without a spot sent; the second must leave the trace at one line, since a
// callback still registered would reach a destroyed object.
TEST_F(SpotSenderFixture, ASinkIsNotListenedToAfterTheSenderIsGone) {
    RecordingSink other;
    {
        SpotSender short_lived(options, clock, trace, spots_pane, &other);
        other.fail_later(SocketError{11001, "Host not found"});
        EXPECT_EQ(traces.size(), 1u);
    }
    other.fail_later(SocketError{11001, "Host not found"});
    EXPECT_EQ(traces.size(), 1u);
}

TEST_F(SpotSenderFixture, ResetStartsTheCountAgainFromTheResetTime) {
    sender.send_spot("HEARD", "JN03AA", 700);
    sender.send_spot("HEARD", "JN03AA", 700);
    at(11, 30, 5);
    sender.reset();
    EXPECT_EQ(sender.spot_count(), 0);
    EXPECT_EQ(sender.caption(), "");
    // The start is the time of the reset, not of the next spot: the spot at 11:40:00 is still
    // captioned "since 11:30:05".
    EXPECT_EQ(sender.spots_since(), (LocalDateTime{2026, 12, 15, 11, 30, 5}));
    at(11, 40, 0);
    sender.send_spot("HEARD", "JN03AA", 700);
    EXPECT_EQ(sender.caption(), "1 spots sent since 12/15/26 11:30:05");
    EXPECT_TRUE(traces.back().starts_with("    Sending spot 1 to KESTORY: OMID="));
    // The reset does not empty the spots pane.
    EXPECT_EQ(std::count(spots_pane.text().begin(), spots_pane.text().end(), '\n'), 3);
}

// What counts is how often the clock's minute changes, not the seconds elapsed. From 10:00:59 to
// 10:15:59 it changes 15 times, which is not yet enough; one second later it has changed 16 times.
// start_counting() must have moved the start from 09:00:00, or the notice would already be due at
// 10:15:59.
TEST_F(SpotSenderFixture, WaitingNoticeOnlyAfterMoreThanFifteenMinuteBoundaries) {
    at(10, 0, 59);
    sender.start_counting();
    EXPECT_EQ(sender.caption(), SpotSender::kStartCaption);
    at(10, 15, 59);  // 15 boundaries
    sender.show_waiting_if_due();
    EXPECT_EQ(sender.caption(), SpotSender::kStartCaption);
    at(10, 16, 0);  // 16 boundaries, one second later
    sender.show_waiting_if_due();
    EXPECT_EQ(sender.caption(), SpotSender::kWaitingCaption);
    at(12, 0, 0);
    sender.show_waiting_if_due();
    // The call at 12:00:00 finds the notice already shown and must not report it again, so
    // observers hear of it once.
    EXPECT_EQ(captions, std::vector<std::string>{std::string(SpotSender::kWaitingCaption)});
}

// In both halves 60 minutes pass, long enough for the notice to be due. It may replace only the
// start caption, so a count stays visible and a caption emptied by reset() stays empty.
TEST_F(SpotSenderFixture, WaitingNoticeNeverReplacesACountOrAnEmptyCaption) {
    sender.start_counting();
    sender.send_spot("HEARD", "JN03AA", 700);
    at(10, 0, 0);
    sender.show_waiting_if_due();
    EXPECT_EQ(sender.caption(), "1 spots sent since 12/15/26 09:00:00");

    sender.reset();
    at(11, 0, 0);
    sender.show_waiting_if_due();
    EXPECT_EQ(sender.caption(), "");
}

}  // namespace
}  // namespace quorvane::dx
