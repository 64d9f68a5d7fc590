// The receive buffer over a socket the test plays by hand: chunks in, lines out, the quiet rules,
// the size bounds and the answers to login lines. The system's delays run on timers the test
// moves on, so that each is checked to the millisecond.
#include "link/receiver.h"

#include <gtest/gtest.h>

#include "link/link_test_support.h"
#include "support/fake_endpoint.h"
#include "support/manual_timers.h"
#include "support/temp_dir.h"

namespace quorvane::link {
namespace {

using test::pane_lines;
using Lines = std::vector<std::string>;

// Bytes travel one path through these tests: send() puts them in the fake endpoint, whose arrival
// event calls the receiver, and the receiver hands finished lines to the callback, which records
// them next to the login they came with. Time stands still until after_ms() moves the timers. The
// receiver is built from the members declared above it, so it has to stay below them.
struct ReceiverFixture : ::testing::Test {
    quorvane::test::TempDir dir;
    ManualClock clock;
    Options options;
    log::Trace trace{clock, options, dir.path()};
    test::TraceRecord traced;
    log::Pane raw;
    LinkTiming timing;  // the system's: 200 ms quiet, 5 s for a tail, 500 ms before a login answer
    quorvane::test::ManualTimers timers;
    quorvane::test::FakeEndpoint link;
    Lines lines;
    std::vector<std::string> line_logins;  // the login each line came with
    Receiver receiver{
        link, trace, raw, timing, timers, [this](std::string_view line, const std::string& login) {
            lines.emplace_back(line);
            line_logins.push_back(login);
        }};

    // The record is attached before anything arrives, so that counts of trace lines cover the
    // whole test. The endpoint's arrivals reach the receiver through this handler.
    void SetUp() override {
        traced.attach(trace);
        link.set_events({.data_arrival = [this](int n) { receiver.data_arrival(n); }});
    }

    // A device connects; as the server of the link or to a server that the link is a client of.
    void open(bool as_server) {
        // The state must be connected before bytes arrive, since the receiver leaves data in
        // another state unread. A failed assertion here ends this helper, not the test that called
        // it.
        ASSERT_FALSE(link.connect());
        link.complete_connect();
        receiver.begin_connection(as_server);
    }

    void send(std::string_view bytes) { link.arrive(bytes); }
    void after_ms(int ms) { timers.advance(ms); }

    std::string device_got() { return link.take_sent(); }
};

// The quiet time counts from the last chunk: the second one comes at 50 ms, so at 249 ms nothing
// is out yet and at 250 ms all three lines are.
TEST_F(ReceiverFixture, ChunksBecomeLinesInOrderAfterTheQuietTime) {
    open(false);
    send("A>B:one\r\nC>D:two\r\n");
    after_ms(50);
    send("E>F:three\r\n");
    after_ms(199);
    EXPECT_TRUE(lines.empty()) << "handed on before 200 ms of quiet";
    EXPECT_EQ(receiver.rx_buffer(), "A>B:one\r\nC>D:two\r\nE>F:three\r\n");
    after_ms(1);
    EXPECT_EQ(lines, (Lines{"A>B:one", "C>D:two", "E>F:three"}));
    // The count is that of the first chunk alone: two lines of 7 characters with 2 for each line
    // end make 18.
    EXPECT_TRUE(traced.contains("** Winsock DataArrival: bytesTotal= 18, Winsock.State= 7"));
    // Line ends inside received text reach the trace escaped: no line of it can pass for a
    // trace line of its own.
    EXPECT_TRUE(traced.contains("   Rcvd.text = \"A>B:one\\x0D\\x0AC>D:two\""));
    // The three lines went on as one batch, so one trace line holds them all, with the last line
    // end left off.
    EXPECT_EQ(
        traced.count("      Processsing message: A>B:one\\x0D\\x0AC>D:two\\x0D\\x0AE>F:three"), 1);
    EXPECT_EQ(pane_lines(raw.text()), (Lines{"A>B:one", "C>D:two", "E>F:three"}));
    EXPECT_EQ(receiver.rx_buffer(), "");
    // By now even the longer wait for a tail has passed, so a line left in the buffer by mistake
    // would show up a second time.
    after_ms(timing.tail_flush_ms);
    EXPECT_EQ(lines.size(), 3u) << "handed on twice";
}

// The chunks stretch over 50 x 199 = 9950 ms, well past the 5 s for a tail, and still nothing may
// go out. The last round of the loop already leaves 199 ms of quiet, so one more millisecond
// releases everything.
TEST_F(ReceiverFixture, ABurstIsHandedOnOnlyAfterAGapOfTheQuietTime) {
    open(false);
    for (int i = 0; i < 50; ++i) {
        send("A>B:" + std::to_string(i) + "\r\n");
        after_ms(199);
    }
    EXPECT_TRUE(lines.empty()) << "a chunk every 199 ms never leaves 200 ms of quiet";
    after_ms(1);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), "A>B:0");
    EXPECT_EQ(lines.back(), "A>B:49");
    EXPECT_EQ(traced.starting_with("      Processsing message: ").size(), 1u);
}

TEST_F(ReceiverFixture, LineEndsAreLfWithAnOptionalCrAndEmptyLinesCount) {
    open(false);
    // The CR between C and D has no LF after it and stays inside its line. The two bare line ends
    // after D give two empty lines, which must not be swallowed.
    send("A\nB\r\nC\rD\n\r\n\r\nE\r\n");
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"A", "B", "C\rD", "", "", "E"}));
}

// The quiet time releases text up to the last line end and keeps the rest in the buffer. A second
// quiet time, at 400 ms, must not release the half line either: that takes the 5 s of a tail.
TEST_F(ReceiverFixture, ASplitLineIsHandedOnWholeEvenAcrossATick) {
    open(false);
    send("A>B:first\r\nC>D:se");
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"A>B:first"}));
    EXPECT_EQ(receiver.rx_buffer(), "C>D:se");
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"A>B:first"}));
    send("cond\r\n");
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"A>B:first", "C>D:second"}));
}

TEST_F(ReceiverFixture, AnUnterminatedTailIsHandedOnAfterLongerQuiet) {
    open(false);
    send("partial");
    after_ms(timing.tail_flush_ms - 1);
    EXPECT_TRUE(lines.empty()) << "the tail was handed on before 5 s of quiet";
    after_ms(1);
    EXPECT_EQ(lines, (Lines{"partial"}));
    EXPECT_TRUE(traced.contains("      Processsing message: partial"));
    // What comes after the flush starts a line of its own. The tail has already gone out, so it
    // cannot be joined to its rest any more.
    send("rest\r\n");
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"partial", "rest"}));
}

// At the last check before the flush, 4999 + 4999 = 9998 ms have passed since the first piece but
// 4999 since the second, and the second is what counts.
TEST_F(ReceiverFixture, MoreOfATailStartsItsLongerQuietAgain) {
    open(false);
    send("par");
    after_ms(timing.tail_flush_ms - 1);
    send("tial");
    after_ms(timing.tail_flush_ms - 1);
    EXPECT_TRUE(lines.empty());
    after_ms(1);
    EXPECT_EQ(lines, (Lines{"partial"}));
}

// The limit acts on arrival: the trace line is there before the timers move. From then on text is
// thrown away up to the next line end, so "yyy" goes with the dropped line instead of passing for
// a new one, and the line after it is kept.
TEST_F(ReceiverFixture, AnOverlongUnterminatedLineIsDroppedWithItsRest) {
    open(false);
    send(std::string(Receiver::kMaxLineLength + 100, 'x'));
    EXPECT_EQ(traced.starting_with("    > Line dropped"),
              Lines{"    > Line dropped: more than 16384 characters without a line end"});
    send("yyy\r\nA>B:after\r\n");
    after_ms(timing.tail_flush_ms);
    EXPECT_EQ(lines, (Lines{"A>B:after"}));
}

TEST_F(ReceiverFixture, AFullBufferHandsOnItsCompleteLinesWithoutWaitingForQuiet) {
    open(false);
    const std::string line = std::string(99, 'p') + "\r\n";  // 101 bytes
    std::string burst;
    for (int i = 0; i < 700; ++i)
        burst += line;  // > 64 KiB
    // 700 lines of 101 bytes are 70700 bytes, over the 65536 of 64 KiB. The timers are not moved
    // before the checks, so the size alone must have released the lines, and the unfinished "tail"
    // stays behind.
    send(burst + "tail");
    ASSERT_EQ(lines.size(), 700u) << "complete lines waited for the quiet time";
    EXPECT_EQ(lines.front(), std::string(99, 'p'));
    EXPECT_EQ(receiver.rx_buffer(), "tail");
}

TEST_F(ReceiverFixture, VerifiedDeviceIsAnsweredAfterTheWaitAndItsLinesParsed) {
    open(true);
    send("X>Y:before login\r\n");
    // This batch goes through before the login, so it is the one that the trace reports as not
    // parsed. The count of 1 further down shows that the login lifted the block for the next
    // batch.
    after_ms(timing.quiet_ms);
    // 13023 is the well-known passcode of N0CALL; the -10 has no part in it. The login line is
    // answered and not handed on, so the packet behind it is the single line the callback gets.
    send("user N0CALL-10 pass 13023 vers test 1.0\r\nA>B,qAR,N0CALL-10:hello\r\n");
    after_ms(timing.login_reply_ms - 1);
    EXPECT_EQ(device_got(), "") << "answered before 500 ms";
    after_ms(1);
    EXPECT_EQ(device_got(), "# logresp N0CALL-10 verified\r\n");
    EXPECT_EQ(lines, (Lines{"A>B,qAR,N0CALL-10:hello"}));
    EXPECT_TRUE(receiver.device_verified());
    EXPECT_EQ(receiver.device_login(), "N0CALL-10");
    EXPECT_EQ(line_logins, Lines{"N0CALL-10"});
    EXPECT_TRUE(traced.contains("    Sending # logresp N0CALL-10 verified"));
    EXPECT_EQ(
        traced.count("    > Not parsed: the device has not logged in with the right passcode"), 1);
    const Lines pane = pane_lines(raw.text());
    // Text received before the login is kept from the parser, not from the user: the pane shows it
    // all the same.
    EXPECT_EQ(pane.front(), "X>Y:before login");
    // The passcode is the user's secret: masked in the pane and the trace.
    EXPECT_NE(raw.text().find("user N0CALL-10 pass ***** vers test 1.0"), std::string::npos);
    EXPECT_EQ(raw.text().find("13023"), std::string::npos);
    for (const std::string& line : traced.starting_with("   Rcvd.text")) {
        EXPECT_EQ(line.find("13023"), std::string::npos) << line;
    }
}

// A passcode of -1 logs in without verification. The device still gets its answer, but its packets
// stop at the pane and the trace.
TEST_F(ReceiverFixture, UnverifiedDeviceIsAnsweredButOnlyShownAndTraced) {
    open(true);
    send("user N0CALL pass -1 vers test 1.0\r\nA>B:one\r\n");
    after_ms(timing.login_reply_ms);
    EXPECT_EQ(device_got(), "# logresp N0CALL unverified\r\n");
    send("C>D:two\r\n");
    // No time has passed since the send, so the pane shows text as it arrives, without waiting for
    // the quiet time.
    EXPECT_TRUE(raw.text().ends_with("C>D:two"));
    after_ms(timing.tail_flush_ms);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(receiver.device_verified());
    EXPECT_TRUE(traced.contains("   Rcvd.text = \"C>D:two\""));
    EXPECT_TRUE(traced.contains("    Sending # logresp N0CALL unverified"));
    // One report for each batch: the first holds the packet sent with the login, the second
    // "C>D:two".
    EXPECT_EQ(
        traced.count("    > Not parsed: the device has not logged in with the right passcode"), 2);
}

TEST_F(ReceiverFixture, ClientModeAnswersLoginsUncheckedAndParsesEverything) {
    open(false);
    // The callsign is read from position 6 up to the next blank. Here it is empty, which gives the
    // two blanks in the expected answer. As a client, the link verifies even this login and parses
    // the packet after it.
    send("USER  x\r\nA>B:x\r\n");  // position 6 is the blank: an empty callsign
    after_ms(timing.quiet_ms);
    EXPECT_EQ(lines, (Lines{"A>B:x"}));
    EXPECT_EQ(device_got(), "");
    after_ms(timing.login_reply_ms - timing.quiet_ms);
    EXPECT_EQ(device_got(), "# logresp  verified\r\n");
}

TEST_F(ReceiverFixture, LoginWithoutBlankInReachIsNotAnswered) {
    open(true);
    send("USER " + std::string(30, 'A') + "\r\n");
    // No timer at all is running: the login line has also left nothing in the buffer to wait for
    // the quiet time.
    EXPECT_EQ(timers.running(), 0) << "an answer is waiting";
    after_ms(timing.tail_flush_ms);
    EXPECT_EQ(device_got(), "");
    EXPECT_TRUE(traced.contains("    > Login line without a callsign: not answered"));
    EXPECT_EQ(receiver.device_login(), "");
}

// The new connection begins 1 ms before the answer is due. Without calling it off, the next device
// would be greeted under the old one's callsign, and it would also inherit its verified state.
TEST_F(ReceiverFixture, ANewConnectionCallsOffTheAnswerToTheOldOnesLogin) {
    open(true);
    send("user N0CALL-10 pass 13023 vers test 1.0\r\n");
    after_ms(timing.login_reply_ms - 1);
    receiver.begin_connection(true);
    after_ms(timing.login_reply_ms);
    EXPECT_EQ(device_got(), "");
    EXPECT_FALSE(receiver.device_verified());
}

// A peer must not forge trace lines or plant terminal escapes in Trace.txt: received control
// bytes are written as \xNN there (the pane keeps the text as received).
TEST_F(ReceiverFixture, ReceivedControlBytesReachTheTraceEscaped) {
    open(false);
    // The tab is left as it is in the trace, while CR, LF and ESC are written out in hex.
    send("A>B:x\r\n15/12/2026 10:00:00.000 forged\x1b[2J\tok\r\n");
    after_ms(timing.quiet_ms);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(traced.contains(
        "   Rcvd.text = \"A>B:x\\x0D\\x0A15/12/2026 10:00:00.000 forged\\x1B[2J\tok\""));
    EXPECT_TRUE(traced.contains(
        "      Processsing message: A>B:x\\x0D\\x0A15/12/2026 10:00:00.000 forged\\x1B[2J\tok"));
    for (const std::string& line : traced.lines) {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
    }
    EXPECT_NE(raw.text().find("forged\x1b[2J"), std::string::npos);
}

// The connection is never opened, so the state is 0. The single trace line shows that the receiver
// stops after noting the arrival: no text is fetched, shown or buffered.
TEST_F(ReceiverFixture, DataInAnyOtherStateIsOnlyTraced) {
    receiver.data_arrival(12);
    EXPECT_TRUE(traced.contains("** Winsock DataArrival: bytesTotal= 12, Winsock.State= 0"));
    EXPECT_EQ(raw.text(), "");
    EXPECT_EQ(traced.lines.size(), 1u);
}

}  // namespace
}  // namespace quorvane::link
