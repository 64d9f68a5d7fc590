// The receive buffer over a socket the test plays by hand: chunks in, lines out, the quiet rules,
// the size bounds and the answers to login lines.
#include "link/receiver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "link/link_test_support.h"
#include "support/fake_endpoint.h"
#include "support/temp_dir.h"

namespace quorvane::link {
namespace {

using test::pane_lines;
using test::run_for;
using test::wait_for;
using Lines = std::vector<std::string>;

struct ReceiverFixture : ::testing::Test {
    quorvane::test::TempDir dir;
    ManualClock clock;
    Options options;
    log::Trace trace{clock, options, dir.path()};
    test::TraceRecord traced;
    log::Pane raw;
    LinkTiming timing;
    quorvane::test::FakeEndpoint link;
    Lines lines;
    std::vector<std::string> line_logins;  // the login each line came with
    Receiver receiver{link, trace, raw, timing,
                      [this](std::string_view line, const std::string& login) {
                          lines.emplace_back(line);
                          line_logins.push_back(login);
                      }};

    ReceiverFixture() {
        timing.quiet_ms = 250;
        timing.tail_flush_ms = 1500;
        timing.login_reply_ms = 300;
    }

    void SetUp() override {
        traced.attach(trace);
        link.set_events({.data_arrival = [this](int n) { receiver.data_arrival(n); }});
    }

    // A device connects; as the server of the link or to a server that the link is a client of.
    void open(bool as_server) {
        ASSERT_FALSE(link.connect());
        link.complete_connect();
        receiver.begin_connection(as_server);
    }

    void send(std::string_view bytes) { link.arrive(bytes); }

    bool lines_reach(std::size_t n, int timeout_ms = 5000) {
        return wait_for([&] { return lines.size() >= n; }, timeout_ms);
    }

    std::string device_got() { return link.take_sent(); }
};

TEST_F(ReceiverFixture, ChunksBecomeLinesInOrderAfterTheQuietTime) {
    open(false);
    send("A>B:one\r\nC>D:two\r\n");
    run_for(40);
    send("E>F:three\r\n");
    run_for(120);
    EXPECT_TRUE(lines.empty()) << "handed on before the quiet time";
    ASSERT_TRUE(lines_reach(3));
    run_for(50);
    EXPECT_EQ(lines, (Lines{"A>B:one", "C>D:two", "E>F:three"}));
    EXPECT_TRUE(traced.contains("** Winsock DataArrival: bytesTotal= 18, Winsock.State= 7"));
    // Line ends inside received text reach the trace escaped: no line of it can pass for a
    // trace line of its own.
    EXPECT_TRUE(traced.contains("   Rcvd.text = \"A>B:one\\x0D\\x0AC>D:two\""));
    EXPECT_TRUE(
        traced.contains("      Processsing message: A>B:one\\x0D\\x0AC>D:two\\x0D\\x0AE>F:three"));
    EXPECT_EQ(pane_lines(raw.text()), (Lines{"A>B:one", "C>D:two", "E>F:three"}));
    EXPECT_EQ(receiver.rx_buffer(), "");
}

TEST_F(ReceiverFixture, LineEndsAreLfWithAnOptionalCrAndEmptyLinesCount) {
    open(false);
    send("A\nB\r\nC\rD\n\r\n\r\nE\r\n");
    ASSERT_TRUE(lines_reach(6));
    run_for(50);
    EXPECT_EQ(lines, (Lines{"A", "B", "C\rD", "", "", "E"}));
}

TEST_F(ReceiverFixture, ASplitLineIsHandedOnWholeEvenAcrossATick) {
    open(false);
    send("A>B:first\r\nC>D:se");
    ASSERT_TRUE(lines_reach(1));
    run_for(timing.quiet_ms + 100);
    EXPECT_EQ(lines, (Lines{"A>B:first"}));
    EXPECT_EQ(receiver.rx_buffer(), "C>D:se");
    send("cond\r\n");
    ASSERT_TRUE(lines_reach(2));
    EXPECT_EQ(lines, (Lines{"A>B:first", "C>D:second"}));
}

TEST_F(ReceiverFixture, AnUnterminatedTailIsHandedOnAfterLongerQuiet) {
    open(false);
    QElapsedTimer since_sent;
    send("partial");
    since_sent.start();
    ASSERT_TRUE(lines_reach(1));
    EXPECT_GE(since_sent.elapsed(), timing.tail_flush_ms - 20);
    EXPECT_EQ(lines, (Lines{"partial"}));
    EXPECT_TRUE(traced.contains("      Processsing message: partial"));
    send("rest\r\n");
    ASSERT_TRUE(lines_reach(2));
    EXPECT_EQ(lines[1], "rest");
}

TEST_F(ReceiverFixture, AnOverlongUnterminatedLineIsDroppedWithItsRest) {
    open(false);
    send(std::string(Receiver::kMaxLineLength + 100, 'x'));
    ASSERT_TRUE(wait_for([&] { return !traced.starting_with("    > Line dropped").empty(); }));
    EXPECT_EQ(traced.starting_with("    > Line dropped")[0],
              "    > Line dropped: more than 16384 characters without a line end");
    send("yyy\r\nA>B:after\r\n");
    ASSERT_TRUE(lines_reach(1));
    run_for(50);
    EXPECT_EQ(lines, (Lines{"A>B:after"}));
}

TEST_F(ReceiverFixture, AFullBufferHandsOnItsCompleteLinesWithoutWaitingForQuiet) {
    timing.quiet_ms = 60000;
    open(false);
    const std::string line = std::string(99, 'p') + "\r\n";  // 101 bytes
    std::string burst;
    for (int i = 0; i < 700; ++i)
        burst += line;  // > 64 KiB
    send(burst + "tail");
    ASSERT_TRUE(lines_reach(649, 5000)) << "complete lines waited for the quiet time";
    EXPECT_EQ(lines.front(), std::string(99, 'p'));
    EXPECT_TRUE(receiver.rx_buffer().ends_with("tail"));
}

TEST_F(ReceiverFixture, VerifiedDeviceIsAnsweredAfterTheWaitAndItsLinesParsed) {
    open(true);
    send("X>Y:before login\r\n");
    run_for(50);
    QElapsedTimer since_login;
    send("user N0CALL-10 pass 13023 vers test 1.0\r\nA>B,qAR,N0CALL-10:hello\r\n");
    since_login.start();
    std::string answer;
    ASSERT_TRUE(wait_for([&] {
        answer += device_got();
        return answer.ends_with("\r\n");
    }));
    EXPECT_GE(since_login.elapsed(), timing.login_reply_ms - 20);
    EXPECT_EQ(answer, "# logresp N0CALL-10 verified\r\n");
    ASSERT_TRUE(lines_reach(1));
    run_for(50);
    EXPECT_EQ(lines, (Lines{"A>B,qAR,N0CALL-10:hello"}));
    EXPECT_TRUE(receiver.device_verified());
    EXPECT_EQ(receiver.device_login(), "N0CALL-10");
    EXPECT_EQ(line_logins, Lines{"N0CALL-10"});
    EXPECT_TRUE(traced.contains("    Sending # logresp N0CALL-10 verified"));
    EXPECT_EQ(
        traced.count("    > Not parsed: the device has not logged in with the right passcode"), 1);
    const Lines pane = pane_lines(raw.text());
    EXPECT_EQ(pane.front(), "X>Y:before login");
    // The passcode is the user's secret: masked in the pane and the trace.
    EXPECT_NE(raw.text().find("user N0CALL-10 pass ***** vers test 1.0"), std::string::npos);
    EXPECT_EQ(raw.text().find("13023"), std::string::npos);
    for (const std::string& line : traced.starting_with("   Rcvd.text")) {
        EXPECT_EQ(line.find("13023"), std::string::npos) << line;
    }
}

TEST_F(ReceiverFixture, UnverifiedDeviceIsAnsweredButOnlyShownAndTraced) {
    open(true);
    send("user N0CALL pass -1 vers test 1.0\r\nA>B:one\r\n");
    std::string answer;
    ASSERT_TRUE(wait_for([&] {
        answer += device_got();
        return answer.ends_with("\r\n");
    }));
    EXPECT_EQ(answer, "# logresp N0CALL unverified\r\n");
    send("C>D:two\r\n");
    ASSERT_TRUE(wait_for([&] { return raw.text().ends_with("C>D:two"); }));
    run_for(timing.quiet_ms + 100);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(receiver.device_verified());
    EXPECT_TRUE(traced.contains("   Rcvd.text = \"C>D:two\""));
    EXPECT_TRUE(traced.contains("    Sending # logresp N0CALL unverified"));
    EXPECT_EQ(
        traced.count("    > Not parsed: the device has not logged in with the right passcode"), 2);
}

TEST_F(ReceiverFixture, ClientModeAnswersLoginsUncheckedAndParsesEverything) {
    open(false);
    send("USER  x\r\nA>B:x\r\n");  // position 6 is the blank: an empty callsign
    std::string answer;
    ASSERT_TRUE(wait_for([&] {
        answer += device_got();
        return answer.ends_with("\r\n");
    }));
    EXPECT_EQ(answer, "# logresp  verified\r\n");
    ASSERT_TRUE(lines_reach(1));
    EXPECT_EQ(lines, (Lines{"A>B:x"}));
}

TEST_F(ReceiverFixture, LoginWithoutBlankInReachIsNotAnswered) {
    open(true);
    send("USER " + std::string(30, 'A') + "\r\n");
    run_for(timing.login_reply_ms + 200);
    EXPECT_EQ(device_got(), "");
    EXPECT_TRUE(traced.contains("    > Login line without a callsign: not answered"));
    EXPECT_EQ(receiver.device_login(), "");
}

// A peer must not forge trace lines or plant terminal escapes in Trace.txt: received control
// bytes are written as \xNN there (the pane keeps the text as received).
TEST_F(ReceiverFixture, ReceivedControlBytesReachTheTraceEscaped) {
    open(false);
    send("A>B:x\r\n15/12/2026 10:00:00.000 forged\x1b[2J\tok\r\n");
    ASSERT_TRUE(lines_reach(2));
    EXPECT_TRUE(traced.contains(
        "   Rcvd.text = \"A>B:x\\x0D\\x0A15/12/2026 10:00:00.000 forged\\x1B[2J\tok\""));
    EXPECT_TRUE(traced.contains(
        "      Processsing message: A>B:x\\x0D\\x0A15/12/2026 10:00:00.000 forged\\x1B[2J\tok"));
    for (const std::string& line : traced.lines) {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
    }
    EXPECT_NE(raw.text().find("forged\x1b[2J"), std::string::npos);
}

TEST_F(ReceiverFixture, DataInAnyOtherStateIsOnlyTraced) {
    receiver.data_arrival(12);
    EXPECT_TRUE(traced.contains("** Winsock DataArrival: bytesTotal= 12, Winsock.State= 0"));
    EXPECT_EQ(raw.text(), "");
    EXPECT_EQ(traced.lines.size(), 1u);
}

}  // namespace
}  // namespace quorvane::link
