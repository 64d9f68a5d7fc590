// Monitoring a KISS TNC: start, stop, retry and errors, and the frames it sends, with the TNC's
// link played by hand and the real station below the link.
#include <gtest/gtest.h>

#include <algorithm>

#include "kiss/ax25_builder.h"
#include "kiss/kiss_deframer.h"
#include "link/kiss_station.h"
#include "support/fake_endpoint.h"

namespace quorvane::link {
namespace {

using quorvane::test::ax25_ui_frame;
using quorvane::test::FakeEndpoint;
using quorvane::test::kiss_frame;
using namespace test;

// Drives a real monitor through a FakeEndpoint that plays the TNC. A test sets the options and
// toggles monitoring. The factory given to make_monitor then records the target and hands over a
// new endpoint, through which the test connects, sends bytes, closes or fails. Results are read
// from the panes, the trace, the prompts, the datagrams and the signals collected here. Time
// passes only through timers.advance(), so a retry wait takes no real time.
struct KissMonitorFixture : ::testing::Test, KissStation {
    std::vector<KissTarget> targets;    // what the monitor asked to be reached, at each start
    // Borrowed: the monitor receives the unique_ptr. Null until the first start, and replaced at
    // each later one. Tests still read it after a stop, so they rely on the monitor keeping a
    // stopped endpoint alive.
    FakeEndpoint* tnc = nullptr;        // the endpoint made at the last start
    FakeEndpoint* text_link = nullptr;  // the APRS link of client and server mode
    std::unique_ptr<Monitor> monitor;
    std::vector<LinkState> states;
    // Times the gave_up signal came: still 0 after an error that is retried, 1 after one that ends
    // monitoring.
    int gave_up = 0;

    // The raw pointers are taken before their unique_ptrs are moved away. A fatal failure here,
    // such as ready() returning false, makes GoogleTest skip the test body, so no test runs with a
    // null monitor.
    void SetUp() override {
        ASSERT_TRUE(ready());
        auto aprs_link = std::make_unique<FakeEndpoint>();
        text_link = aprs_link.get();
        // Called once per start, not per retry: a retry connects the same endpoint again, so
        // connects() counts attempts while targets counts starts.
        monitor = make_monitor(std::move(aprs_link), [this](const KissTarget& target) {
            targets.push_back(target);
            auto endpoint = std::make_unique<FakeEndpoint>();
            tnc = endpoint.get();
            return endpoint;
        });
        // Connected without a context object, the lambdas run directly inside the emit, so states
        // holds the changes in their order with no event loop turning.
        QObject::connect(monitor.get(), &Monitor::state_changed,
                         [this](LinkState state) { states.push_back(state); });
        QObject::connect(monitor.get(), &Monitor::gave_up, [this] { ++gave_up; });
    }

    // Starts monitoring and lets the TNC take the connection.
    void start_connected() {
        // The toggle starts only a stopped monitor; called while monitoring, it would stop it
        // instead. An ASSERT that fails in this helper leaves the helper, not the calling test.
        monitor->toggle_monitoring();
        ASSERT_NE(tnc, nullptr);
        // On a second start tnc is already non-null, so this is the check that notices when no new
        // endpoint was made: the old one was left kClosed by the stop.
        ASSERT_EQ(tnc->state(), SocketEndpoint::kConnecting);
        tnc->complete_connect();
        ASSERT_EQ(monitor->state(), LinkState::kConnected);
    }
};

// --- start and stop ------------------------------------------------------------------------

TEST_F(KissMonitorFixture, TcpStartConnectsToTheTncAndStopClosesAtOnce) {
    options.kiss_host = "192.0.2.7";
    options.kiss_port = "8002";
    monitor->toggle_monitoring();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].transport, KissTransport::kTcp);
    EXPECT_EQ(targets[0].host, "192.0.2.7");
    EXPECT_EQ(targets[0].port, 8002);
    EXPECT_EQ(tnc->connects(), 1);
    EXPECT_EQ(monitor->state(), LinkState::kConnecting);
    EXPECT_FALSE(monitor->fields_enabled());
    tnc->complete_connect();
    EXPECT_EQ(monitor->state(), LinkState::kConnected);

    // The same call now stops. The endpoint must be closed on return, with no timer advanced and
    // no answer from the TNC.
    monitor->toggle_monitoring();
    EXPECT_EQ(tnc->state(), SocketEndpoint::kClosed);
    EXPECT_EQ(monitor->state(), LinkState::kStopped);
    EXPECT_EQ(raw_lines(),
              (Lines{"Connecting to the KISS TNC 192.0.2.7 port 8002", "Connected to the KISS TNC.",
                     "Disconnecting from the KISS TNC.", "Disconnected from the KISS TNC."}));
    // The whole trace is compared, so an extra line fails too. "Monitoring started" precedes the
    // connect event because it reports the start, not a connection that is up.
    EXPECT_EQ(traced.lines,
              (Lines{"Start monitoring. Callsign=N0CALL Locator=JN58TD QRG=144.800",
                     "Connecting to the KISS TNC 192.0.2.7 port 8002", "Monitoring started",
                     "** KISS TNC Connect event **", "Stop monitoring"}));
    EXPECT_EQ(pane_lines(spots_pane.text()), Lines{kSpotNotice});
    EXPECT_EQ(states, (std::vector<LinkState>{LinkState::kConnecting, LinkState::kConnected,
                                              LinkState::kStopped}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(KissMonitorFixture, SerialStartOpensTheDeviceAtItsSpeed) {
    options.kiss_serial = true;
    options.kiss_device = "/dev/rfcomm0";
    options.kiss_baud = "115200";
    monitor->toggle_monitoring();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].transport, KissTransport::kSerial);
    EXPECT_EQ(targets[0].device, "/dev/rfcomm0");
    EXPECT_EQ(targets[0].baud, 115200);
    EXPECT_EQ(raw_lines(), Lines{"Opening the KISS TNC /dev/rfcomm0 at 115200 baud"});
    EXPECT_TRUE(traced.contains("Opening the KISS TNC /dev/rfcomm0 at 115200 baud"));
    // Opening a device takes the same path as a TCP connect: the state stays kConnecting until the
    // endpoint reports that it is open.
    EXPECT_EQ(monitor->state(), LinkState::kConnecting);
}

// A field that does not read is refused, naming the KISS field, before anything is said to be
// connecting (a port of 70000 in a hand-edited config.ini once said "Connecting" for ever).
TEST_F(KissMonitorFixture, AFieldThatDoesNotReadIsRefusedByItsName) {
    // Each row spoils one field of the transport it selects and keeps the others valid, so the
    // refusal can only come from the field it names. The ports cover both ends of the range: 0
    // lies just below 1, and 70000 is above 65535.
    const struct {
        const char* name;
        bool serial;
        std::string port, device, baud, problem;
    } cases[] = {
        {"port_no_number", false, "kiss", "/dev/ttyUSB0", "9600",
         "The KISS TNC port must be a whole number from 1 to 65535, not \"kiss\"."},
        {"port_zero", false, "0", "/dev/ttyUSB0", "9600",
         "The KISS TNC port must be a whole number from 1 to 65535, not \"0\"."},
        {"port_too_large", false, "70000", "/dev/ttyUSB0", "9600",
         "The KISS TNC port must be a whole number from 1 to 65535, not \"70000\"."},
        {"no_device", true, "8001", "", "9600",
         "The KISS TNC device must be named, such as /dev/ttyUSB0."},
        {"speed_no_number", true, "8001", "/dev/ttyUSB0", "fast",
         "The KISS TNC speed must be a whole number of baud above 0, not \"fast\"."},
        {"speed_zero", true, "8001", "/dev/ttyUSB0", "0",
         "The KISS TNC speed must be a whole number of baud above 0, not \"0\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.kiss_serial = c.serial;
        options.kiss_port = c.port;
        options.kiss_device = c.device;
        options.kiss_baud = c.baud;
        prompt.shown.clear();
        // A refused start leaves the monitor stopped, so the toggle in the next round is a start
        // again and not a stop.
        monitor->toggle_monitoring();
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "error");
        EXPECT_EQ(prompt.shown[0].text, c.problem);
        EXPECT_EQ(prompt.shown[0].title, "KISS TNC");
        EXPECT_EQ(traced.lines.back(), "** " + c.problem + " **");
        EXPECT_FALSE(monitor->monitoring());
    }
    EXPECT_TRUE(targets.empty()) << "an endpoint was made for a target that does not read";
    EXPECT_TRUE(raw_lines().empty()) << raw.text();
    EXPECT_FALSE(traced.contains("Start monitoring. Callsign=N0CALL Locator=JN58TD QRG=144.800"));
}

// A speed the serial port does not name (set by hand in config.ini) is tried as it is.
TEST_F(KissMonitorFixture, ANonStandardSpeedIsTriedAsItIs) {
    options.kiss_serial = true;
    options.kiss_baud = "14400";
    monitor->toggle_monitoring();
    ASSERT_EQ(targets.size(), 1u);
    // 14400 is not among the standard rates QSerialPort names, yet the number must arrive
    // unchanged, neither refused nor rounded to a neighbour such as 9600 or 19200.
    EXPECT_EQ(targets[0].baud, 14400);
    EXPECT_TRUE(prompt.shown.empty());
}

// --- frames --------------------------------------------------------------------------------

TEST_F(KissMonitorFixture, EachFrameIsShownTracedAndProcessedAtOnce) {
    start_connected();
    tnc->arrive(frame(kParisHeader, kParisInfo));
    // No quiet wait: the line is through before the event loop runs again.
    EXPECT_EQ(raw_lines().back(), kParisLine);
    EXPECT_EQ(received(), Lines{kParisLine});
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
    // The frame's line is located first, then its neighbours are checked: the arrival before it,
    // the decoded fields after it. Reading at - 1 is in range because connecting has already
    // traced lines.
    const auto at = std::find(traced.lines.begin(), traced.lines.end(),
                              "   Rcvd.frame = \"" + kParisLine + "\"");
    ASSERT_NE(at, traced.lines.end());
    ASSERT_NE(at + 1, traced.lines.end());
    EXPECT_EQ(*(at + 1), "    > From:F1ABC Rpt= DTI=!");
    // bytesTotal counts the bytes as they came over the link, KISS framing and AX.25 header
    // included, not the length of the text line.
    EXPECT_EQ(*(at - 1), "** Winsock DataArrival: bytesTotal= " +
                             std::to_string(frame(kParisHeader, kParisInfo).size()) +
                             ", Winsock.State= 7");
}

// The frame's control bytes reach the trace as \xNN; the pane keeps them as they came.
TEST_F(KissMonitorFixture, ControlBytesOfAFrameReachTheTraceEscaped) {
    start_connected();
    tnc->arrive(frame(kParisHeader, kParisInfo + "\x1b[2J"));
    // The escape byte 0x1B stays one byte in the pane, but becomes the four characters \x1B in the
    // trace, so a trace shown in a terminal cannot act on the sequence.
    EXPECT_EQ(raw_lines().back(), kParisLine + "\x1b[2J");
    EXPECT_TRUE(traced.contains("   Rcvd.frame = \"" + kParisLine + "\\x1B[2J\""))
        << testing::PrintToString(traced.lines);
}

TEST_F(KissMonitorFixture, HeardStationFollowsTheRepeatedBits) {
    // The digipeater's own position first, so that it is known when heard for another.
    const struct {
        std::string header, info;
    } frames[] = {
        {"DB0NER>APRS,WIDE2-1", "!4812.00N/01148.00E#Near digi"},
        {"DL1FAR>APRS,DB0NER*,WIDE2-1", "!5333.00N/00959.00E-Hamburg via digi"},
        {"DL2WID>APRS,WIDE1*,WIDE2-1", "!5231.00N/01324.00E-Berlin via alias"},
        {kParisHeader, kParisInfo},
    };
    start_connected();
    std::string all;
    for (const auto& f : frames)
        all += frame(f.header, f.info);
    tnc->arrive(all);  // back to back in one read
    EXPECT_EQ(received(), (Lines{"DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#Near digi",
                                 "DL1FAR>APRS,DB0NER*,WIDE2-1:!5333.00N/00959.00E-Hamburg via digi",
                                 "DL2WID>APRS,WIDE1*,WIDE2-1:!5231.00N/01324.00E-Berlin via alias",
                                 kParisLine}));
    // DB0NER is credited twice: for its own frame, which nobody repeated, and for DL1FAR's, where
    // the star marks it as the repeater. JN58 follows from its position: 11°48' E gives J and 5,
    // 48°12' N gives N and 8.
    EXPECT_EQ(traced.starting_with("      > RcvdStation=DB0NER LocRcvdStation=JN58").size(), 2u);
    EXPECT_EQ(traced.starting_with("      > RcvdStation=DL1FAR").size(), 0u);
    // WIDE1* is marked as repeated but is an alias, not a station. Who was heard is then unknown,
    // and the sender must not be credited in its place.
    EXPECT_EQ(traced.starting_with("      > RcvdStation=DL2WID").size(), 0u);
    // All four frames are received, but only the Paris one leads to a datagram.
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
}

TEST_F(KissMonitorFixture, FramesSurviveAnyCutOfTheStreamAndGarbageBetweenThem) {
    start_connected();
    // FEND and FESC inside the text must each travel as a two-byte escape, so feeding single bytes
    // also cuts between an escape and its second byte. The std::string comes first so that +
    // appends characters instead of moving a pointer.
    const std::string escaped_info =
        std::string("!4851.00N/00221.00E-") + kiss::kFend + kiss::kFesc + "x";
    std::string stream = "garbage before the first frame";
    stream += frame(kParisHeader, escaped_info);
    stream += "noise between frames";
    stream += frame(kNearHeader, kNearInfo);
    for (char byte : stream)
        tnc->arrive(std::string(1, byte));
    EXPECT_EQ(received(), (Lines{kParisHeader + ":" + escaped_info,
                                 "DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#Near digi"}));
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
    // The noise between the frames is read as a frame of its own, and refused.
    EXPECT_EQ(traced.count("    > KISS frame skipped: not a data frame"), 1);
}

TEST_F(KissMonitorFixture, EveryRefusedFrameIsTracedWithItsReasonAndTheNextIsRead) {
    // The rows go from the KISS layer up to AX.25. In the broken escape, FESC is followed by 'A',
    // which is neither of the two codes allowed there. The last row has two bytes, where the two
    // addresses alone need 14.
    const struct {
        std::string bytes, trace;
    } cases[] = {
        {kiss_frame(std::string(2100, 'A')), "    > KISS frame dropped: frame too long"},
        {std::string{kiss::kFend, 0, 'A', kiss::kFesc, 'A', kiss::kFend},
         "    > KISS frame dropped: broken escape"},
        {kiss_frame(ax25_ui_frame(kParisHeader, kParisInfo), 0, 1),
         "    > KISS frame skipped: not a data frame"},
        {kiss_frame(ax25_ui_frame(kParisHeader, kParisInfo, '\x3F')),
         "    > AX.25 frame skipped: not a UI frame"},
        {kiss_frame(ax25_ui_frame(kParisHeader, kParisInfo, 0x03, '\xCF')),
         "    > AX.25 frame skipped: other protocol"},
        {kiss_frame(ax25_ui_frame("F1abc>APRS", kParisInfo)),
         "    > AX.25 frame dropped: bad address character"},
        {kiss_frame(std::string("\x82\xA0", 2)), "    > AX.25 frame dropped: frame too short"},
    };
    start_connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        // Clearing the trace makes the counts cover this round only, and received() must start
        // afresh with it. The raw pane is not cleared, so its length before the round marks where
        // the new text begins.
        traced.lines.clear();
        const std::size_t raw_before = raw.text().size();
        // The refused frame and a good one come in a single read, so the reader has to recover in
        // the middle of the data, not at the next arrival.
        tnc->arrive(c.bytes + frame("DB0NER>APRS,WIDE2-1", "!4812.00N/01148.00E#"));
        EXPECT_EQ(traced.count(c.trace), 1);
        EXPECT_EQ(received(), Lines{"DB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#"});
        // Only the good frame reaches the pane; the reason for a refusal goes to the trace alone.
        EXPECT_EQ(raw.text().substr(raw_before), "\r\nDB0NER>APRS,WIDE2-1:!4812.00N/01148.00E#");
    }
    EXPECT_TRUE(sink.datagrams.empty());
}

TEST_F(KissMonitorFixture, ANewConnectionForgetsTheFrameTheOldOneLeftOpen) {
    start_connected();
    const std::string paris = frame(kParisHeader, kParisInfo);
    // Leaves a frame open. If its half survived the reconnect, the tail sent below would be joined
    // to it and closed by the next FEND as one bogus frame.
    tnc->arrive(paris.substr(0, paris.size() / 2));
    tnc->peer_closes();
    timers.advance(timing.retry_ms);
    ASSERT_EQ(tnc->connects(), 2);
    tnc->complete_connect();
    // The new stream begins inside a frame: up to its first FEND it is no frame.
    const std::string near = frame("DB0NER>APRS,WIDE2-1", "!4812.00N/01148.00E#");
    tnc->arrive(near.substr(near.size() / 2) + paris);
    EXPECT_EQ(received(), Lines{kParisLine});
    // No AX.25 complaint may appear: neither the old half nor the new tail was handed on as a
    // frame.
    EXPECT_TRUE(traced.starting_with("    > AX.25").empty());
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
}

// --- losses, retries and errors -------------------------------------------------------------

TEST_F(KissMonitorFixture, TncClosingIsRetriedAfterTheWait) {
    start_connected();
    tnc->peer_closes();
    EXPECT_EQ(raw_lines().back(),
              "The KISS TNC closed the connection. Retry connection in 1 minute.");
    EXPECT_TRUE(
        traced.contains("** KISS TNC Close event. Retry connection to the TNC in 1 minute **"));
    EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);
    // The monitor closes its own side as well, which leaves the endpoint free to be connected
    // again for the retry.
    EXPECT_EQ(tnc->state(), SocketEndpoint::kClosed);
    // One millisecond short of the wait nothing may happen; the next one brings the second
    // connect. Together the two steps pin the wait to exactly retry_ms.
    timers.advance(timing.retry_ms - 1);
    EXPECT_EQ(tnc->connects(), 1) << "connected again before the minute";
    timers.advance(1);
    ASSERT_EQ(tnc->connects(), 2);
    EXPECT_EQ(monitor->state(), LinkState::kConnecting);
    tnc->complete_connect();
    EXPECT_EQ(traced.count("** KISS TNC Connect event **"), 2);
    tnc->arrive(frame(kParisHeader, kParisInfo));
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
    EXPECT_EQ(targets.size(), 1u) << "the retry reaches the same endpoint";
}

// An error number, from the winsock or the serial set, and whether the monitor is expected to try
// again after it.
struct ErrorCase {
    const char* name;
    int number;
    bool retried;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
struct KissErrors : KissMonitorFixture, ::testing::WithParamInterface<ErrorCase> {};

// Every error is traced and shown in the pane first. After that a retried one waits without a
// prompt, while any other informs the user, stops monitoring and emits gave_up once.
TEST_P(KissErrors, GoThroughTheErrorPathAndRetryOnlyWhenTheTncMayComeBack) {
    const ErrorCase& c = GetParam();
    start_connected();
    const SocketError error = socket_error(c.number);
    const std::string numbered = std::to_string(c.number) + " - " + error.description;
    tnc->fail(error);
    EXPECT_TRUE(traced.contains("** Winsock error " + numbered + " **"));
    EXPECT_TRUE(
        raw_has("** Communications error " + std::to_string(c.number) + ": " + error.description));
    if (c.retried) {
        EXPECT_EQ(raw_lines().back(), "** Retrying connection in 1 minute");
        EXPECT_TRUE(prompt.shown.empty());
        EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);
        timers.advance(timing.retry_ms - 1);
        EXPECT_EQ(tnc->connects(), 1);
        timers.advance(1);
        EXPECT_EQ(tnc->connects(), 2);
        EXPECT_TRUE(monitor->monitoring());
        EXPECT_EQ(gave_up, 0);
    } else {
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "inform");
        EXPECT_EQ(prompt.shown[0].text, "Winsock Error " + numbered);
        EXPECT_FALSE(monitor->monitoring());
        EXPECT_EQ(gave_up, 1);
        const Lines lines = raw_lines();
        EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
                  (Lines{"Disconnecting from the KISS TNC.", "Disconnected from the KISS TNC."}));
        // No timer is left behind, so even two full waits later nothing connects again.
        EXPECT_EQ(timers.running(), 0);
        timers.advance(timing.retry_ms * 2);
        EXPECT_EQ(tnc->connects(), 1);
    }
}

// The last argument makes test names from the case names, which must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Link, KissErrors,
    ::testing::Values(ErrorCase{"refused", winsock::kRefused, true},
                      ErrorCase{"timed_out", winsock::kTimedOut, true},
                      ErrorCase{"device_not_found", serial::kDeviceNotFound, true},
                      ErrorCase{"device_removed", serial::kDeviceRemoved, true},
                      ErrorCase{"device_io", serial::kDeviceIoFailed, true},
                      // A TNC program that was killed resets its connection.
                      ErrorCase{"connection_reset", winsock::kConnectionReset, true},
                      ErrorCase{"host_not_found", winsock::kHostNotFound, false},
                      ErrorCase{"device_not_permitted", serial::kDeviceUnusable, false},
                      ErrorCase{"settings_refused", serial::kSettingsRefused, false},
                      ErrorCase{"device_failed", serial::kDeviceFailed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KissMonitorFixture, StopDuringTheRetryWaitCallsTheRetryOff) {
    start_connected();
    tnc->fail(socket_error(serial::kDeviceRemoved));
    ASSERT_EQ(monitor->state(), LinkState::kWaitingToRetry);
    // Waiting to retry still counts as monitoring, so this toggle stops the monitor rather than
    // starting a second connection.
    monitor->toggle_monitoring();
    EXPECT_EQ(raw_lines().back(), "Disconnected from the KISS TNC.");
    timers.advance(timing.retry_ms * 2);
    EXPECT_EQ(tnc->connects(), 1);
    EXPECT_EQ(timers.running(), 0);
    EXPECT_EQ(monitor->state(), LinkState::kStopped);
}

TEST_F(KissMonitorFixture, StartingAgainReachesTheTargetTheFieldsNameNow) {
    start_connected();
    monitor->toggle_monitoring();
    options.kiss_serial = true;
    options.kiss_device = "/dev/ttyACM0";
    start_connected();
    // Unlike a retry, a new start reads the options again and asks the factory for another
    // endpoint; tnc now points to the serial one.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1].transport, KissTransport::kSerial);
    EXPECT_EQ(targets[1].device, "/dev/ttyACM0");
    // The test sets no speed, so this is the default from the options.
    EXPECT_EQ(targets[1].baud, 9600);
    tnc->arrive(frame(kParisHeader, kParisInfo));
    EXPECT_EQ(sink.datagrams, Lines{kParisSpot});
}

TEST_F(KissMonitorFixture, AfterKissTheTextLinkRunsAsBefore) {
    start_connected();
    monitor->toggle_monitoring();
    options.kiss = false;
    options.ip_address = "127.0.0.1";
    options.port = "1448";
    monitor->toggle_monitoring();
    EXPECT_EQ(raw_lines().back(), "Connecting to server");
    // This link was handed over when the monitor was made, not by the factory. A count of 1 shows
    // that the KISS session before it never connected it, and targets stays at 1 below.
    EXPECT_EQ(text_link->connects(), 1);
    text_link->complete_connect();
    EXPECT_EQ(raw_lines().back(), "Connected to server.");
    monitor->toggle_monitoring();
    EXPECT_EQ(raw_lines().back(), "Disconnected from server.");
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_EQ(tnc->connects(), 1);
}

}  // namespace
}  // namespace quorvane::link
