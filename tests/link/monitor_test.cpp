// Monitoring start and stop, the client link and the server emulation, against peers played by
// the test on 127.0.0.1, with the real station below the link. The system's delays run on
// timers the test moves on, so that each is checked to the millisecond.
#include "link/monitor.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "common/callsign.h"
#include "link/station_below_link.h"
#include "support/app_version.h"
#include "support/fake_endpoint.h"
#include "support/refusing_port.h"

namespace quorvane::link {
namespace {

using test::pane_lines;
using test::wait_for;
using Lines = std::vector<std::string>;

constexpr std::string_view kNotice =
    "Please notice that although Quorvane sends spots for all stations received above 400 km, a "
    "larger minimum distance could be required at the server in some circumstances.";
// The passcode is the right one for N0CALL. Tests search the trace and the pane for its digits to
// show that they were masked.
constexpr std::string_view kLogin = "user N0CALL pass 13023 vers test 1.0";
// The server's greeting and keep-alive, without its line end.
const std::string kGreeting = "# Quorvane " + quorvane::test::app_version();
// Heard directly by the user's device N0CALL-10 from about 6000 km.
constexpr std::string_view kDxPacket = "K1ABC>APRS,qAR,N0CALL-10:!4903.50N/07201.75W-";

// Reads what a peer socket receives, line by line.
struct PeerText {
    // The socket stays owned by whoever made it and may be null, in which case nothing is ever
    // read. Reading empties the socket, so has() and count() both append to the same text and
    // neither loses what the other took.
    explicit PeerText(QTcpSocket* peer) : socket(peer) {}
    QTcpSocket* socket;
    std::string text;
    // Looks through everything received so far, so a text that came earlier satisfies it at once.
    // To wait for a repeat, wait on count() instead.
    bool has(std::string_view wanted, int timeout_ms = 5000) {
        return wait_for(
            [&] {
                if (socket)
                    text += socket->readAll().toStdString();
                return text.find(wanted) != std::string::npos;
            },
            timeout_ms);
    }
    // Takes in what has already arrived and does not wait, so a count of zero means something only
    // once the peer has had its chance to send, for example after the connection has ended.
    int count(std::string_view wanted) {
        if (socket)
            text += socket->readAll().toStdString();
        int n = 0;
        for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
            ++n;
        }
        return n;
    }
};

// Runs a monitor on the station's recording panes, trace, prompts and hand-moved timers. A test
// changes the options first and then starts, since the monitor reads them at the start; the
// monitor is made late so that a test can hand it another endpoint.
struct MonitorFixture : ::testing::Test, test::StationBelowLink {
    std::unique_ptr<Monitor> monitor;
    int state_changes = 0;
    bool was_monitoring = false;
    int gave_up = 0;

    MonitorFixture() {
        options.callsign = "N0CALL";
        options.locator = "JO62QM";
        options.qrg = "144.800";
        options.ip_address = "127.0.0.1";
        options.port = "1448";
    }

    void SetUp() override { ASSERT_TRUE(ready()); }

    // Hides the station's function of the same name in order to connect the counters. They are not
    // reset here, so they run on over the whole test.
    void make_monitor(std::unique_ptr<SocketEndpoint> endpoint = nullptr) {
        monitor = StationBelowLink::make_monitor(std::move(endpoint));
        // Counts the changes of monitoring on or off (what the start button shows).
        QObject::connect(monitor.get(), &Monitor::state_changed, [this](LinkState state) {
            // Connecting, connected and waiting to retry all count as monitoring, so moving
            // between them leaves the counter alone. A start and a stop make two changes however
            // often the link reconnects in between.
            const bool now_monitoring = state != LinkState::kStopped;
            if (now_monitoring != was_monitoring)
                ++state_changes;
            was_monitoring = now_monitoring;
        });
        QObject::connect(monitor.get(), &Monitor::gave_up, [this] { ++gave_up; });
    }

    // Makes the monitor on first use and then toggles it, so calling this while monitoring is on
    // would stop it. After a stop the same monitor is started again.
    void start() {
        if (!monitor)
            make_monitor();
        monitor->toggle_monitoring();
    }

    // Starts client mode against a test APRS-IS server; the connection it accepted, or null.
    QTcpSocket* start_client_against(QTcpServer& server, std::string_view conn_string) {
        // Port 0 lets the system choose a free port, which goes into the options before the start.
        // Tests running side by side thus cannot meet on a fixed port.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return nullptr;
        options.port = std::to_string(server.serverPort());
        options.conn_string = std::string(conn_string);
        start();
        if (!wait_for([&] { return server.hasPendingConnections(); }))
            return nullptr;
        // Qt makes the socket a child of the server, so it must not be used after the server has
        // gone.
        return server.nextPendingConnection();
    }

    // The link's delays pass only through these two functions. Waiting on the event loop takes
    // real time for the sockets but brings no delay nearer, which is why a test can stop one
    // millisecond short of a deadline and check that nothing has happened.
    void after_ms(std::int64_t ms) { timers.advance(ms); }
    // Moves the timers on to `at` ms after the monitor was made.
    void until_ms(std::int64_t at) { timers.advance(at - timers.now()); }

    Lines raw_lines() const { return pane_lines(raw.text()); }
    bool raw_shows(std::string_view text) const {
        return raw.text().find(text) != std::string::npos;
    }
    // Compares whole lines, unlike raw_shows(), which also finds a text inside a line or across
    // lines.
    int raw_count(std::string_view line) const {
        const Lines lines = raw_lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool raw_has(std::string_view line) const { return raw_count(line) > 0; }
    // The trace gets one such line for each packet that was parsed, so this tells parsed packets
    // from those merely shown in the raw pane.
    int parsed_lines() const {
        return static_cast<int>(traced.starting_with("    > From:").size());
    }
};

// --- start and stop ------------------------------------------------------------------------

TEST_F(MonitorFixture, InvalidCallsignOrLocatorShowsOneMessageAndChangesNothing) {
    const std::string callsign_text =
        "You must enter a valid callsign, at most 20 characters, without blanks or | (DL1ABC, "
        "N0CALL-10, DL1ABC/P...)";
    const std::string frequency_text =
        "You must enter a valid frequency in MHz, a number above 0 (144.800, 144.390...)";
    // The checks run in the order callsign, locator, frequency and end at the first failure: "AB"
    // with "XX" complains about the callsign only. "N0C" passes as a callsign, so its case reaches
    // the locator, where lower case is refused. The 21 letters are one more than the longest
    // callsign allowed.
    const struct {
        std::string callsign, locator, qrg, message;
    } cases[] = {
        {"AB", "XX", "144.800", "You must enter a valid callsign"},
        {"N0CALL", "JO62", "144.800",
         "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)"},
        {"N0C", "jo62qm", "144.800",
         "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)"},
        // What would put another field into the spot datagram, or garble it.
        {"AB|C", "JO62QM", "144.800", callsign_text},
        {"N0 CALL", "JO62QM", "144.800", callsign_text},
        {"N0CALL\r", "JO62QM", "144.800", callsign_text},
        {"N0C\xc4LL", "JO62QM", "144.800", callsign_text},
        {std::string(21, 'A'), "JO62QM", "144.800", callsign_text},
        // A frequency the spots could not carry.
        {"N0CALL", "JO62QM", "abc", frequency_text},
        {"N0CALL", "JO62QM", "", frequency_text},
        {"N0CALL", "JO62QM", "0", frequency_text},
        {"N0CALL", "JO62QM", "-144.8", frequency_text},
        {"N0CALL", "JO62QM", "1e999", frequency_text},
    };
    // One monitor serves all the cases: a refused start must leave nothing behind that could
    // change the next.
    make_monitor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callsign + " " + c.locator + " " + c.qrg);
        prompt.shown.clear();
        options.callsign = c.callsign;
        options.locator = c.locator;
        options.qrg = c.qrg;
        monitor->toggle_monitoring();
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "inform");
        EXPECT_EQ(prompt.shown[0].text, c.message);
        EXPECT_EQ(prompt.shown[0].title, "Quorvane");
        EXPECT_FALSE(monitor->monitoring());
    }
    // The options are checked before anything is traced or shown, so even the "Start monitoring"
    // line is absent.
    EXPECT_TRUE(traced.lines.empty());
    EXPECT_EQ(raw.text(), "");
    EXPECT_EQ(spots_pane.text(), "");
    EXPECT_EQ(state_changes, 0);
}

TEST_F(MonitorFixture, PortableCallsignsAndFrequenciesWithAnExponentStart) {
    make_monitor();
    options.server = true;
    // Server mode on a port the system picks can start without a peer, which leaves the callsign
    // and the frequency as the only things under test.
    options.port = "0";
    // The 20 letters are the longest callsign accepted, and "1.448E2" is 144.8 written with an
    // exponent.
    for (const auto& [callsign, qrg] :
         {std::pair{"DL1ABC/P", "144.800"}, std::pair{"N0CALL-15", "1.448E2"},
          std::pair{"AAAAAAAAAAAAAAAAAAAA", "144.8"}}) {
        SCOPED_TRACE(callsign);
        options.callsign = callsign;
        options.qrg = qrg;
        monitor->toggle_monitoring();
        EXPECT_TRUE(monitor->monitoring()) << (prompt.shown.empty() ? "" : prompt.shown[0].text);
        // Stops again; without this the next case's toggle would end monitoring instead of
        // starting it.
        monitor->toggle_monitoring();
    }
}

// A frequency in no amateur band (kHz typed for MHz, say) is questioned before anything starts:
// No stops the start, Yes goes on; the value stays as typed either way.
TEST_F(MonitorFixture, AFrequencyInNoAmateurBandIsQuestionedAndKeptAsTyped) {
    // The limits themselves are inside: 1.8 passes and 1.79 is questioned, as is 250000.5, just
    // above 250 GHz. The spot carries kHz, a thousand times the typed value: 144800 typed as MHz
    // becomes 144800000.
    const struct {
        const char* qrg;
        const char* spot_khz;  // nullptr: in a band, not questioned
    } cases[] = {
        {"144.800", nullptr},    {"1.8", nullptr},          {"1.448E2", nullptr},
        {"144800", "144800000"}, {"1e3", "1000000"},        {"99999999", "99999999000"},
        {"1.79", "1790"},        {"250000.5", "250000500"},
    };
    make_monitor();
    options.server = true;
    options.port = "0";
    for (const auto& c : cases) {
        for (const bool go_on : {false, true}) {
            SCOPED_TRACE(std::string(c.qrg) + (go_on ? " yes" : " no"));
            options.qrg = c.qrg;
            // The answer has to be in place before the toggle, because the question is asked and
            // answered within that call.
            prompt.answer_yes = go_on;
            prompt.shown.clear();
            traced.lines.clear();
            monitor->toggle_monitoring();
            EXPECT_EQ(options.qrg, c.qrg);
            if (c.spot_khz == nullptr) {
                EXPECT_TRUE(prompt.shown.empty());
                EXPECT_TRUE(monitor->monitoring());
            } else {
                const std::string doubt = "The frequency " + std::string(c.qrg) +
                                          " MHz is in no amateur band (from 1.8 MHz to 250 GHz): "
                                          "the spots would carry it as " +
                                          c.spot_khz + " kHz.";
                ASSERT_EQ(prompt.shown.size(), 1u);
                EXPECT_EQ(prompt.shown[0].kind, "go_on");
                EXPECT_EQ(prompt.shown[0].text, doubt + "\nStart monitoring on this frequency?");
                ASSERT_FALSE(traced.lines.empty());
                // The doubt is the first thing traced, ahead of the start itself, so the log holds
                // it even when the answer is No.
                EXPECT_EQ(traced.lines.front(), "** " + doubt + " **");
                EXPECT_EQ(monitor->monitoring(), go_on);
                EXPECT_EQ(traced.contains("Monitoring started"), go_on);
            }
            if (monitor->monitoring())
                monitor->toggle_monitoring();
        }
    }
}

TEST_F(MonitorFixture, PortThatIsNoNumberOrOutOfRangeFailsTheNamedStep) {
    // The port is converted only after the start has been announced, so each case ends with the
    // announcement of its mode in the raw pane and the failure as the last line of the trace. The
    // title names the step that failed.
    const struct {
        bool server;
        std::string port, error, suffix, title, raw_line;
    } cases[] = {
        {true, "abc", "Error 13 - Type mismatch", " (Local port)", "Local port",
         "Starting server. Waiting for connections."},
        {false, "abc", "Error 13 - Type mismatch", " (Remote port)", "Remote port",
         "Connecting to server"},
        {false, "65536", "Error 380 - Invalid property value", " (Remote port)", "Remote port",
         "Connecting to server"},
        {true, "-1", "Error 380 - Invalid property value", " (Local port)", "Local port",
         "Starting server. Waiting for connections."},
    };
    make_monitor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        options.server = c.server;
        options.port = c.port;
        prompt.shown.clear();
        traced.lines.clear();
        monitor->toggle_monitoring();
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "error");
        EXPECT_EQ(prompt.shown[0].text, c.error);
        EXPECT_EQ(prompt.shown[0].title, c.title);
        EXPECT_EQ(traced.lines.back(), c.error + c.suffix);
        EXPECT_EQ(traced.lines.front(),
                  "Start monitoring. Callsign=N0CALL Locator=JO62QM QRG=144.800");
        EXPECT_FALSE(traced.contains("Monitoring started"));
        EXPECT_EQ(raw_lines().back(), c.raw_line);
        EXPECT_EQ(pane_lines(spots_pane.text()).back(), kNotice);
        EXPECT_FALSE(monitor->monitoring());
        // A failed step must give the fields back, or the user could not correct the port and try
        // again.
        EXPECT_TRUE(monitor->fields_enabled());
        // The client traces its target before converting the port, so the text appears there just
        // as it was typed, "abc" included. Server mode has no such line.
        EXPECT_EQ(traced.contains("Connecting to server 127.0.0.1 port " + c.port), !c.server);
    }
}

TEST_F(MonitorFixture, ListenOnAPortInUseFailsTheListenStep) {
    // The holder keeps the port on all local addresses until the test ends, so the monitor's own
    // attempt to listen meets it and fails within start().
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    options.server = true;
    options.port = std::to_string(holder.serverPort());
    start();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "Error 10048 - Address in use");
    EXPECT_EQ(prompt.shown[0].title, "Listen");
    EXPECT_EQ(traced.lines.back(), "Error 10048 - Address in use (Listen)");
    EXPECT_FALSE(monitor->monitoring());
}

TEST_F(MonitorFixture, StopRightAfterAClientStartClosesAtOnceAndCancelsTheLogin) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    options.port = std::to_string(server.serverPort());
    options.conn_string = std::string(kLogin);
    start();
    EXPECT_TRUE(monitor->monitoring());
    EXPECT_FALSE(monitor->fields_enabled());
    // The connection is up, but the timers have not moved, so the login line is still waiting.
    // This is the moment at which a stop has something to cancel.
    ASSERT_TRUE(wait_for([&] { return raw_has("Connected to server."); }));
    monitor->toggle_monitoring();
    EXPECT_FALSE(monitor->monitoring());
    EXPECT_TRUE(monitor->fields_enabled());
    EXPECT_EQ(state_changes, 2);
    EXPECT_EQ(raw_lines(), (Lines{"Connecting to server", "Connected to server.",
                                  "Disconnecting from server.", "Disconnected from server."}));
    // "Monitoring started" comes before the Connect event because the start only begins the
    // connection; its completion is reported later, from the event loop.
    EXPECT_EQ(traced.lines,
              (Lines{"Start monitoring. Callsign=N0CALL Locator=JO62QM QRG=144.800",
                     "Connecting to server 127.0.0.1 port " + options.port, "Monitoring started",
                     "** Winsock Connect event **", "Stop monitoring"}));
    PeerText peer{server.nextPendingConnection()};
    ASSERT_TRUE(peer.socket);
    // Moves past the moment the login line was due. Had its timer outlived the stop, the line or a
    // send error would now be in the trace.
    after_ms(timing.login_line_ms);
    EXPECT_TRUE(traced.starting_with("Sending connection string").empty())
        << "the login line went out after the stop";
    EXPECT_TRUE(traced.starting_with("** SendData error").empty());
    EXPECT_EQ(timers.running(), 0);
    ASSERT_TRUE(
        wait_for([&] { return peer.socket->state() == QAbstractSocket::UnconnectedState; }));
    // Counted after the peer has seen the end of the connection, when no more bytes can come.
    EXPECT_EQ(peer.count("user"), 0);
    EXPECT_EQ(gave_up, 0);
}

TEST_F(MonitorFixture, ServerStopAndStartAgainRunsEverythingAgain) {
    options.server = true;
    options.port = "0";
    start();
    ASSERT_TRUE(monitor->monitoring());
    // The option stays "0", so the monitor has to be asked which port the system gave it. Zero
    // means that it is not listening.
    EXPECT_NE(monitor->listening_port(), 0);
    monitor->toggle_monitoring();
    EXPECT_EQ(monitor->listening_port(), 0);
    EXPECT_EQ(raw_lines(), (Lines{"Starting server. Waiting for connections.", "Stoping server.",
                                  "Disconnected from server."}));
    start();
    EXPECT_TRUE(monitor->monitoring());
    // The notice belongs to every start, so two starts show it twice; the pane is not cleared in
    // between.
    EXPECT_EQ(pane_lines(spots_pane.text()), (Lines{std::string(kNotice), std::string(kNotice)}));
    EXPECT_EQ(traced.count("Monitoring started"), 2);
}

// --- client link ---------------------------------------------------------------------------

TEST_F(MonitorFixture, ClientLogsInAfterTheWaitAndAgainAfterTheServerCloses) {
    QTcpServer server;
    QTcpSocket* connection = start_client_against(server, kLogin);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(wait_for([&] { return raw_has("Connected to server."); }));
    // The delay to the login runs from the connection, so the time is taken before the timers
    // move; the waiting on sockets above did not advance them.
    const std::int64_t connected_at = timers.now();
    PeerText peer{connection};
    until_ms(connected_at + timing.login_line_ms - 1);
    EXPECT_TRUE(traced.starting_with("Sending connection string").empty()) << "sent before 500 ms";
    until_ms(connected_at + timing.login_line_ms);
    ASSERT_TRUE(peer.has(std::string(kLogin) + "\r\n"));
    // The whole text is compared: the login line with its CR LF is the first and only thing the
    // server gets.
    EXPECT_EQ(peer.text, std::string(kLogin) + "\r\n");

    const std::string masked = "user N0CALL pass ***** vers test 1.0\r\n";
    // The dump is made from the masked line: the five 2A bytes are the asterisks. A dump of the
    // real line would give the passcode away in hexadecimal.
    const std::string dump =
        "  [75 73 65 72 20 4E 30 43 41 4C 4C 20 70 61 73 73 20 2A 2A 2A 2A 2A 20 76 65 72 73 20 "
        "74 65 73 74 20 31 2E 30 0D 0A]";
    EXPECT_TRUE(traced.contains("Sending connection string to server: " + masked));
    EXPECT_TRUE(traced.contains(dump));
    EXPECT_NE(raw.text().find("Sending connection string to server: " + masked), std::string::npos);
    EXPECT_TRUE(raw_has(dump));
    EXPECT_EQ(raw.text().find("13023"), std::string::npos);
    EXPECT_EQ(traced.starting_with("Sending connection string")[0].find("13023"),
              std::string::npos);

    peer.socket->write("N0CALL-9>APRS,WIDE2-2:!4903.50N/07201.75W-\r\n");
    ASSERT_TRUE(wait_for([&] { return raw_has("N0CALL-9>APRS,WIDE2-2:!4903.50N/07201.75W-"); }));
    // Received lines are parsed once nothing more has come for this long. The wait above is needed
    // first, as the quiet period can begin only when the packet is there.
    after_ms(timing.quiet_ms);
    EXPECT_EQ(parsed_lines(), 1);

    peer.socket->disconnectFromHost();
    ASSERT_TRUE(wait_for(
        [&] { return raw_has("Disconnected from server. Retry connection in 1 minute."); }));
    EXPECT_TRUE(
        traced.contains("** Winsock Close event. Retry connection to server in 1 minute **"));
    const std::int64_t closed_at = timers.now();
    until_ms(closed_at + timing.retry_ms - 1);
    // The state is checked as well as the server, because a connection just begun would not show
    // up as pending until the event loop has run.
    EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry) << "reconnected before the minute";
    EXPECT_FALSE(server.hasPendingConnections());
    until_ms(closed_at + timing.retry_ms);
    EXPECT_EQ(monitor->state(), LinkState::kConnecting);
    ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections(); }));
    PeerText again{server.nextPendingConnection()};
    // Waits for the client's own second Connect event: the login delay starts there, and the
    // server may have accepted before the client knows of it. Advancing earlier could move the
    // timers before the login was scheduled.
    ASSERT_TRUE(wait_for([&] { return traced.count("** Winsock Connect event **") == 2; }));
    after_ms(timing.login_line_ms);
    ASSERT_TRUE(again.has(std::string(kLogin) + "\r\n"));
    EXPECT_TRUE(monitor->monitoring());
}

TEST_F(MonitorFixture, BlankConnectionStringSendsNothing) {
    QTcpServer server;
    QTcpSocket* connection = start_client_against(server, "   ");
    ASSERT_NE(connection, nullptr);
    PeerText peer{connection};
    ASSERT_TRUE(wait_for([&] { return raw_has("Connected to server."); }));
    // No timer at all is scheduled, a stronger check than the absence of the line after the wait.
    EXPECT_EQ(timers.running(), 0) << "a login line is waiting to go out";
    after_ms(timing.login_line_ms);
    EXPECT_EQ(peer.count(" "), 0);
    EXPECT_TRUE(traced.starting_with("Sending connection string").empty());
}

TEST_F(MonitorFixture, ASendOnAConnectionThatWentAwayIsTracedAndTheCloseFollows) {
    QTcpServer server;
    QTcpSocket* peer = start_client_against(server, kLogin);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(wait_for([&] { return raw_has("Connected to server."); }));
    peer->disconnectFromHost();
    ASSERT_TRUE(wait_for([&] {
        return traced.contains("** Winsock Close event. Retry connection to server in 1 minute **");
    }));
    // A close by the server, unlike a stop by the user, leaves the login timer running. It fires
    // during the much longer wait to reconnect, finds no connection and is traced as a send error,
    // without ending monitoring.
    after_ms(timing.login_line_ms);
    EXPECT_TRUE(
        traced.contains("** SendData error 40006 - Wrong protocol or connection state for the "
                        "requested transaction or request **"));
    EXPECT_TRUE(monitor->monitoring());
}

TEST_F(MonitorFixture, RefusedConnectionIsRetriedAfterTheWaitUntilStopped) {
    const quorvane::test::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    options.port = std::to_string(refusing.port());
    start();
    const std::string error = "** Winsock error 10061 - Connection refused **";
    ASSERT_TRUE(wait_for([&] { return traced.count(error) == 1; }));
    // Each attempt starts its wait anew from its own refusal, so the time is taken once the first
    // error has been traced.
    const std::int64_t refused_at = timers.now();
    until_ms(refused_at + timing.retry_ms - 1);
    EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry) << "tried again before the minute";
    until_ms(refused_at + timing.retry_ms);
    EXPECT_EQ(monitor->state(), LinkState::kConnecting);
    ASSERT_TRUE(wait_for([&] { return traced.count(error) == 2; }));
    // A refusal is only logged and retried. A message at each attempt would hold up a program
    // nobody is watching.
    EXPECT_EQ(prompt.shown.size(), 0u);
    const Lines lines = raw_lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "** Communications error 10061: Connection refused"),
        2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "** Retrying connection in 1 minute"), 2);
    monitor->toggle_monitoring();
    // Twice the wait leaves room for a retry that was merely late, so the unchanged error count
    // shows that the stop cancelled it.
    after_ms(timing.retry_ms * 2);
    EXPECT_EQ(monitor->state(), LinkState::kStopped) << "a new attempt after the stop";
    EXPECT_EQ(timers.running(), 0);
    EXPECT_EQ(traced.count(error), 2);
    EXPECT_EQ(gave_up, 0);
}

TEST_F(MonitorFixture, UnresolvableHostShowsTheErrorThenStops) {
    // The top-level name "invalid" is reserved and resolves nowhere. The wait below is longer than
    // usual because the answer depends on the machine's resolver.
    options.ip_address = "aprs-server.invalid";
    start();
    ASSERT_TRUE(monitor->monitoring());
    ASSERT_TRUE(wait_for([&] { return !prompt.shown.empty(); }, 15000));
    EXPECT_EQ(prompt.shown[0].kind, "inform");
    EXPECT_EQ(prompt.shown[0].text, "Winsock Error 11001 - Host not found");
    EXPECT_EQ(prompt.shown[0].title, "Quorvane");
    EXPECT_FALSE(monitor->monitoring());
    EXPECT_EQ(gave_up, 1);
    EXPECT_TRUE(traced.contains("** Winsock error 11001 - Host not found **"));
    const Lines lines = raw_lines();
    // Giving up goes through the same stop as the button, so the two lines of a normal stop follow
    // the error.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"** Communications error 11001: Host not found", "Disconnecting from server.",
                     "Disconnected from server."}));
}

// An APRS server that resets the connection is no server going away to come back: the user is
// told, and monitoring stops.
TEST_F(MonitorFixture, ServerThatResetsTheConnectionShowsTheErrorThenStops) {
    QTcpServer server;
    QTcpSocket* connection = start_client_against(server, kLogin);
    ASSERT_NE(connection, nullptr);
    // The client must have reached the connected state before the reset, or the failure would
    // count as one of connecting, which is treated differently.
    ASSERT_TRUE(wait_for([&] { return monitor->state() == LinkState::kConnected; }));
    test::reset_connection(*connection);
    ASSERT_TRUE(wait_for([&] { return !prompt.shown.empty(); }));
    EXPECT_EQ(prompt.shown[0].text, "Winsock Error 10054 - Connection reset by peer");
    EXPECT_FALSE(monitor->monitoring());
    EXPECT_EQ(gave_up, 1);
    EXPECT_TRUE(traced.contains("** Winsock error 10054 - Connection reset by peer **"));
    EXPECT_FALSE(raw_has("Disconnected from server. Retry connection in 1 minute."));
    after_ms(timing.retry_ms * 2);
    EXPECT_EQ(monitor->state(), LinkState::kStopped) << "connected again";
    EXPECT_EQ(timers.running(), 0);
    EXPECT_FALSE(server.hasPendingConnections());
}

// --- server emulation ----------------------------------------------------------------------

struct ServerFixture : MonitorFixture {
    // The number the system gave at the first start. The option still says "0", so this is what
    // shows whether the link came back on the same port or picked a new one.
    std::uint16_t port = 0;

    void SetUp() override {
        MonitorFixture::SetUp();
        options.server = true;
        options.port = "0";
        start();
        ASSERT_TRUE(monitor->monitoring());
        port = monitor->listening_port();
        ASSERT_NE(port, 0);
    }

    // After a device has gone: listening again 500 ms later, and the next one taken and greeted.
    void expect_next_device_greeted() {
        const std::int64_t gone_at = timers.now();
        until_ms(gone_at + timing.relisten_ms - 1);
        // While it waits the link is not listening at all, which the port shows as 0.
        EXPECT_EQ(monitor->listening_port(), 0) << "listening again before 500 ms";
        until_ms(gone_at + timing.relisten_ms);
        // The device knows only the old port, so listening again on a fresh one would leave it
        // unable to return.
        ASSERT_EQ(monitor->listening_port(), port);
        QTcpSocket next;
        connect_device(next);
        after_ms(timing.greeting_ms);
        PeerText got{&next};
        ASSERT_TRUE(got.has(kGreeting + "\r\n"));
        EXPECT_TRUE(monitor->monitoring());
    }

    // Connects a device and waits for the link to take it.
    void connect_device(QTcpSocket& device) {
        // Every device comes from the same address and leaves the same trace line, so only a rise
        // over the earlier count shows that this one was taken.
        const int before = traced.count("** Winsock ConnectionRequest event from 127.0.0.1 **");
        device.connectToHost("127.0.0.1", port);
        ASSERT_TRUE(wait_for([&] {
            return traced.count("** Winsock ConnectionRequest event from 127.0.0.1 **") > before;
        }));
    }
};

TEST_F(ServerFixture, DeviceIsGreetedKeptAliveAnsweredAndItsPacketsParsed) {
    const std::string greeting = "   Sending " + kGreeting;
    QTcpSocket device;
    connect_device(device);
    const std::int64_t connected_at = timers.now();
    // From here on times are reckoned from the connection, because greeting, keep-alive and login
    // deadline all follow from it.
    EXPECT_TRUE(raw_has("Connection request received from 127.0.0.1"));
    PeerText got{&device};
    until_ms(connected_at + timing.greeting_ms - 1);
    EXPECT_FALSE(traced.contains(greeting)) << "greeted before 500 ms";
    until_ms(connected_at + timing.greeting_ms);
    EXPECT_EQ(traced.count(greeting), 1);
    ASSERT_TRUE(got.has(kGreeting + "\r\n"));

    device.write("user N0CALL-10 pass 13023 vers Dire-Wolf 1.6\r\n");
    ASSERT_TRUE(wait_for([&] { return raw_shows("user N0CALL-10 pass *****"); }));
    // The reply has a delay of its own, counted from the login line's arrival, which the wait
    // above has just seen.
    after_ms(timing.login_reply_ms - 1);
    EXPECT_FALSE(traced.contains("    Sending # logresp N0CALL-10 verified"));
    after_ms(1);
    ASSERT_TRUE(got.has("# logresp N0CALL-10 verified\r\n"));
    device.write((std::string(kDxPacket) + "\r\n").c_str());
    ASSERT_TRUE(wait_for([&] { return raw_has(kDxPacket); }));
    // The packet is already in the raw pane but not yet parsed: showing happens on arrival,
    // parsing after the quiet period.
    after_ms(timing.quiet_ms - 1);
    EXPECT_EQ(parsed_lines(), 0) << "parsed before 200 ms of quiet";
    after_ms(1);
    EXPECT_EQ(parsed_lines(), 1);
    EXPECT_EQ(traced.starting_with("    > From:")[0].substr(0, 16), "    > From:K1ABC");
    EXPECT_EQ(spots.spot_count(), 1) << "the packet heard by the device did not become a DX spot";

    // The keep-alive, 30 s after the greeting; the login deadline passes on the way without
    // effect on a verified device.
    until_ms(connected_at + timing.greeting_ms + timing.keepalive_ms - 1);
    EXPECT_EQ(traced.count(greeting), 1);
    // The keep-alive repeats the greeting line, so both are counted together: the second copy here
    // is the first keep-alive.
    until_ms(connected_at + timing.greeting_ms + timing.keepalive_ms);
    EXPECT_EQ(traced.count(greeting), 2);
    // The trace shows the sending at once, but the bytes need the event loop to reach the device.
    ASSERT_TRUE(wait_for([&] { return got.count(kGreeting + "\r\n") == 2; }));
    // The second keep-alive is due a full period after the first, reckoned from the greeting: the
    // earlier steps of the test have not shifted it.
    until_ms(connected_at + timing.greeting_ms + 2 * timing.keepalive_ms);
    EXPECT_EQ(traced.count(greeting), 3);
    EXPECT_EQ(monitor->state(), LinkState::kDeviceConnected);
    EXPECT_TRUE(traced.starting_with("** Device did not log in").empty());
    EXPECT_EQ(device.state(), QAbstractSocket::ConnectedState);
}

TEST_F(ServerFixture, OneDeviceAtATimeAndTheNextIsGreetedAfterTheFirstLeaves) {
    QTcpSocket first;
    connect_device(first);
    QTcpSocket second;
    second.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(wait_for([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    // The second attempt ended without becoming a request, so it could not disturb the device
    // being served.
    EXPECT_EQ(traced.count("** Winsock ConnectionRequest event from 127.0.0.1 **"), 1);

    first.disconnectFromHost();
    ASSERT_TRUE(wait_for([&] { return raw_has("Disconnected. Waiting for reconnection."); }));
    EXPECT_TRUE(traced.contains("** Winsock Close event. **"));

    expect_next_device_greeted();
}

// A device that crashed resets its connection: it has gone as one that closes, and the next
// device is served.
TEST_F(ServerFixture, DeviceThatResetsIsLetGoAndTheNextIsGreeted) {
    QTcpSocket first;
    connect_device(first);
    test::reset_connection(first);
    ASSERT_TRUE(wait_for([&] { return raw_has("Disconnected. Waiting for reconnection."); }));
    // The reset is logged as an error with its number, but in server mode it leads to listening
    // again. For a client the same number ends monitoring.
    EXPECT_TRUE(traced.contains("** Winsock error 10054 - Connection reset by peer **"));
    EXPECT_TRUE(raw_has("** Communications error 10054: Connection reset by peer"));
    EXPECT_TRUE(prompt.shown.empty());

    expect_next_device_greeted();
    EXPECT_EQ(gave_up, 0);
}

TEST_F(ServerFixture, UnverifiedDeviceIsNotParsedAndIsLetGoAtTheDeadline) {
    QTcpSocket device;
    connect_device(device);
    const std::int64_t connected_at = timers.now();
    // Login and packet go out in one write, so the packet is there before the reply to the login.
    // It must be held to the wrong passcode all the same.
    device.write(
        ("user N0CALL-10 pass 12345 vers x\r\n" + std::string(kDxPacket) + "\r\n").c_str());
    ASSERT_TRUE(wait_for([&] { return raw_shows(kDxPacket); }));
    after_ms(timing.login_reply_ms);
    PeerText got{&device};
    ASSERT_TRUE(got.has("# logresp N0CALL-10 unverified\r\n"));
    // The deadline runs from the connection, not from the failed login, so a device cannot stay
    // longer by trying again.
    until_ms(connected_at + timing.login_deadline_ms - 1);
    EXPECT_EQ(monitor->state(), LinkState::kDeviceConnected) << "let go before 30 s";
    until_ms(connected_at + timing.login_deadline_ms);
    EXPECT_TRUE(traced.contains(
        "** Device did not log in with the right passcode within 30 s. Disconnected. **"));
    EXPECT_TRUE(raw_has("Device not verified. Disconnected. Waiting for reconnection."));
    ASSERT_TRUE(wait_for([&] { return device.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(parsed_lines(), 0);
    EXPECT_EQ(spots.spot_count(), 0);
    // Being let go at the deadline leads to the same pause before listening as a device that left
    // by itself.
    after_ms(timing.relisten_ms);
    ASSERT_EQ(monitor->listening_port(), port);

    QTcpSocket honest;
    connect_device(honest);
    honest.write(("USER N0CALL-10 pass 13023\r\n" + std::string(kDxPacket) + "\r\n").c_str());
    // Two, because the first device's packet was shown in the raw pane as well. Only the parsed
    // count below tells the two devices apart.
    ASSERT_TRUE(wait_for([&] { return raw_count(kDxPacket) == 2; }));
    after_ms(timing.quiet_ms);
    EXPECT_EQ(parsed_lines(), 1);
}

TEST_F(ServerFixture, StopWhileADeviceIsConnectedClosesItAndStopsTheKeepAlive) {
    QTcpSocket device;
    connect_device(device);
    monitor->toggle_monitoring();
    EXPECT_FALSE(monitor->monitoring());
    ASSERT_TRUE(wait_for([&] { return device.state() == QAbstractSocket::UnconnectedState; }));
    const Lines lines = raw_lines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"Stoping server.", "Disconnected from server."}));
    // Goes past the time of the greeting and of one keep-alive. The device was stopped before it
    // was greeted, so neither may appear.
    after_ms(timing.greeting_ms + timing.keepalive_ms);
    EXPECT_FALSE(traced.contains("   Sending " + kGreeting));
    EXPECT_EQ(timers.running(), 0);
}

// --- over a socket the test plays by hand --------------------------------------------------

struct FakeLinkFixture : MonitorFixture {
    // The monitor owns the endpoint; this pointer is only for driving it and is valid as long as
    // that monitor lives.
    quorvane::test::FakeEndpoint* link = nullptr;

    void start_on_fake_link() {
        auto endpoint = std::make_unique<quorvane::test::FakeEndpoint>();
        // Taken before the endpoint is moved into the monitor, after which the local pointer is
        // empty.
        link = endpoint.get();
        make_monitor(std::move(endpoint));
        monitor->toggle_monitoring();
        ASSERT_TRUE(monitor->monitoring());
    }
    // Server mode with a device connected.
    void device_connects() {
        options.server = true;
        start_on_fake_link();
        // The fake endpoint reports the request within the call, so the state can be checked
        // without waiting on the event loop.
        link->request_connection();
        ASSERT_EQ(monitor->state(), LinkState::kDeviceConnected);
    }
    // Takes the error as "10053 - Connection aborted" and checks every place that tells it. The
    // raw pane writes it with a colon, "10053: Connection aborted", hence the replacement. It
    // requires exactly one message and one signal, so it fits only the first failure of a test.
    bool gave_up_with(const std::string& error) {
        return traced.contains("** Winsock error " + error + " **") &&
               raw_has("** Communications error " +
                       std::string(error).replace(error.find(" - "), 3, ": ")) &&
               prompt.shown.size() == 1 && prompt.shown[0].text == "Winsock Error " + error &&
               !monitor->monitoring() && gave_up == 1;
    }
};

// Where the link stands when it fails, and how the failure comes.
enum class Failing {
    kConnecting,             // client: the connection is being made
    kConnected,              // client: the live connection fails
    kListening,              // server: listening fails
    kListeningAgainRefused,  // server: after a device left, listening again is refused
};

struct FailureCase {
    const char* name;
    Failing where;
    int number;
    bool retried;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

struct LinkFailures : FakeLinkFixture, ::testing::WithParamInterface<FailureCase> {
    // Brings the link to where the case fails, and fails it.
    void fail_as_the_case_says(const FailureCase& c) {
        const SocketError error = socket_error(c.number);
        // The mode has to be set before the link is started below, since the start decides between
        // connecting and listening.
        options.server =
            c.where == Failing::kListening || c.where == Failing::kListeningAgainRefused;
        if (c.where == Failing::kListeningAgainRefused) {
            device_connects();
            // Set only after the device has connected: the first listen has to succeed, and the
            // error is meant for the second. The failure then comes from the timer, not from the
            // device's leaving.
            link->fail_next_listen(error);
            link->peer_closes();
            EXPECT_TRUE(raw_has("Disconnected. Waiting for reconnection."));
            after_ms(timing.relisten_ms - 1);
            EXPECT_EQ(link->listens(), 1) << "listened again before 500 ms";
            EXPECT_FALSE(traced.contains("** Winsock error " + numbered(error) + " **"));
            after_ms(1);
            EXPECT_EQ(link->listens(), 2);
            return;
        }
        start_on_fake_link();
        if (c.where == Failing::kConnected) {
            link->complete_connect();
            ASSERT_EQ(monitor->state(), LinkState::kConnected);
        }
        // For a client that has not completed its connection this fails the attempt, for a server
        // the listening socket; only the connected case needed a step more.
        link->fail(error);
    }
    static std::string numbered(const SocketError& error) {
        return std::to_string(error.number) + " - " + error.description;
    }
    // Connecting again for a client, listening again for a server.
    int tries() const { return options.server ? link->listens() : link->connects(); }
};

// Time-outs and refusals are tried again a minute later, in both modes; any other failure,
// including one Qt tells after it said the connection ended, and a server that can accept no
// more or cannot listen again (it would hear nothing more), is told and stops monitoring, so
// that a service restarts the program.
TEST_P(LinkFailures, AreRetriedAfterAMinuteOrToldAndGivenUp) {
    const FailureCase& c = GetParam();
    fail_as_the_case_says(c);
    // An assertion that fails in the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;
    const SocketError error = socket_error(c.number);
    EXPECT_TRUE(traced.contains("** Winsock error " + numbered(error) + " **"));
    EXPECT_TRUE(
        raw_has("** Communications error " + std::to_string(c.number) + ": " + error.description));
    // Counted after the failure, because the number of attempts by then depends on the case: one
    // for most, two where listening again was refused.
    const int tries_before = tries();
    if (c.retried) {
        EXPECT_EQ(raw_lines().back(), "** Retrying connection in 1 minute");
        EXPECT_EQ(monitor->state(), LinkState::kWaitingToRetry);
        after_ms(timing.retry_ms - 1);
        EXPECT_EQ(tries(), tries_before) << "tried again before the minute";
        after_ms(1);
        EXPECT_EQ(tries(), tries_before + 1);
        // A server listens as soon as it tries, while a client is still connecting until the
        // endpoint reports success.
        EXPECT_EQ(monitor->state(),
                  options.server ? LinkState::kListening : LinkState::kConnecting);
        EXPECT_TRUE(prompt.shown.empty());
        EXPECT_EQ(gave_up, 0);
    } else {
        EXPECT_TRUE(gave_up_with(numbered(error))) << testing::PrintToString(raw_lines());
        // Nothing may be left scheduled, neither a retry nor a delay belonging to the lost
        // connection.
        EXPECT_EQ(timers.running(), 0);
        after_ms(timing.retry_ms * 2);
        EXPECT_EQ(tries(), tries_before);
    }
}

// The same number can stand in several places, and the place counts only through its row: a
// time-out is retried while connecting, connected or listening. The last function makes each
// case's name part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Link, LinkFailures,
    ::testing::Values(
        FailureCase{"connect_refused", Failing::kConnecting, winsock::kRefused, true},
        FailureCase{"connect_timed_out", Failing::kConnecting, winsock::kTimedOut, true},
        FailureCase{"live_timed_out", Failing::kConnected, winsock::kTimedOut, true},
        FailureCase{"live_aborted", Failing::kConnected, winsock::kConnectionAborted, false},
        FailureCase{"live_reset", Failing::kConnected, winsock::kConnectionReset, false},
        FailureCase{"listening_timed_out", Failing::kListening, winsock::kTimedOut, true},
        FailureCase{"accepts_no_more", Failing::kListening, winsock::kNoBufferSpace, false},
        FailureCase{"cannot_listen_again", Failing::kListeningAgainRefused, winsock::kAddressInUse,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// The device's lines that are still waiting when it leaves are judged with the login they came
// under: through its own gateway, the digipeater was heard, not the far sender.
TEST_F(FakeLinkFixture, ADevicesLastLinesKeepItsLogin) {
    // The device's callsign matters here: the packet names DEVICE-1 as the gateway that heard it,
    // and only the login tells the link that this is its own device.
    device_connects();
    link->arrive("user DEVICE-1 pass " + std::to_string(aprs_passcode("DEVICE")) +
                 " vers x\r\nK1ABC>APRS,DIGI1*,qAR,DEVICE-1:!4903.50N/07201.75W-\r\n");
    // Closed before the quiet period has passed, so the packet is still waiting. If the login were
    // forgotten with the connection, it would be parsed as coming through an unknown gateway.
    link->peer_closes();
    after_ms(timing.quiet_ms);
    ASSERT_EQ(parsed_lines(), 1);
    // The station heard is the digipeater DIGI1, so K1ABC's distance gives no spot.
    EXPECT_EQ(traced.starting_with("    > From:")[0], "    > From:K1ABC Rpt=DIGI1 DTI=!");
    EXPECT_EQ(spots.spot_count(), 0);
}

TEST_F(FakeLinkFixture, ARefusedLoginSaysSoInTheRawPaneAtOnce) {
    device_connects();
    // The timers are not moved: the verdict is shown on arrival, ahead of the delayed reply to the
    // device.
    link->arrive("user N0CALL pass 1 vers x\r\n");
    EXPECT_TRUE(
        raw_has("Device not verified: wrong passcode for N0CALL; its packets are not used"));
}

TEST_F(FakeLinkFixture, TheServerListensOnTheAddressItIsGiven) {
    options.server = true;
    options.listen_address = "127.0.0.1";
    start_on_fake_link();
    // The endpoint recorded the address it was asked to use, which shows that the option reaches
    // it unchanged.
    EXPECT_EQ(link->local_address(), "127.0.0.1");
}

}  // namespace
}  // namespace quorvane::link
