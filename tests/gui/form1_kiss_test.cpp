// The KISS TNC's controls in the window: their defaults, their saves, the choice of link, the
// KISS box against the server box, and monitoring a TNC played by the test on 127.0.0.1.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "gui/pane_view.h"
#include "kiss/ax25_builder.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

using ::quorvane::test::read_file;

// MonitorOnStarup=0 keeps the window from starting to monitor while it opens, so a test decides
// when that happens. There is no Kiss key here: each test adds the ones it needs through with().
const std::vector<std::string> kOwnStation = {"MonitorOnStarup=0", "Trace=0", "MyStationId=N0CALL",
                                              "MyLocator=JN58TD", "MyQRG=144.800"};

// The list is taken by value, so the append works on a copy and the shared constant stays the same
// for the next test.
std::vector<std::string> with(std::vector<std::string> lines,
                              std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
}

// These five are enabled and disabled as one group. CBKiss is not among them, because it stays
// enabled while they are disabled.
constexpr const char* kKissControls[] = {"CmbKissLink", "TBKissHost", "TBKissPort", "TBKissDevice",
                                         "TBKissBaud"};
constexpr const char* kClientRow[] = {"TBIP", "TBUdpPort", "TBConnString"};

class Form1KissTest : public WindowTest {
  protected:
    bool enabled(const char* name) { return control<QWidget>(name)->isEnabled(); }
    // Qt counts a widget as visible only when its parents are shown too, so this means nothing
    // before open_window().
    bool visible(const char* name) { return control<QWidget>(name)->isVisible(); }
    void expect_enabled(std::initializer_list<const char*> names, bool wanted) {
        for (const char* name : names)
            EXPECT_EQ(enabled(name), wanted) << name;
    }
    // A named array does not convert to an initializer_list, so the two constant tables need this
    // overload, which deduces their length. Lists written in braces at the call use the one above.
    template <std::size_t N>
    void expect_enabled(const char* const (&names)[N], bool wanted) {
        for (const char* name : names)
            EXPECT_EQ(enabled(name), wanted) << name;
    }
};

// No config.ini is written first, so every value checked here is a built-in default. The link
// fields are filled in although they are disabled, and only those of the TCP link are visible.
TEST_F(Form1KissTest, FirstRunShowsTheTncDefaultsUntickedAndWritesNoKissKey) {
    open_window();
    EXPECT_FALSE(control<QCheckBox>("CBKiss")->isChecked());
    EXPECT_TRUE(enabled("CBKiss"));
    EXPECT_EQ(control<QComboBox>("CmbKissLink")->currentText(), QStringLiteral("over TCP"));
    EXPECT_EQ(control<QLineEdit>("TBKissHost")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QLineEdit>("TBKissPort")->text(), QStringLiteral("8001"));
    EXPECT_EQ(control<QLineEdit>("TBKissDevice")->text(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(control<QLineEdit>("TBKissBaud")->text(), QStringLiteral("9600"));
    EXPECT_TRUE(visible("TBKissHost") && visible("TBKissPort"));
    EXPECT_FALSE(visible("TBKissDevice") || visible("TBKissBaud"));
    expect_enabled(kKissControls, false);
    expect_enabled(kClientRow, true);
    // One search for "Kiss" covers KissMode, KissSerial, KissHost and KissPort alike: opening the
    // window must not put defaults for an unused TNC into the user's file.
    EXPECT_EQ(read_file(config_path()).find("Kiss"), std::string::npos);
}

TEST_F(Form1KissTest, KissBoxAndServerBoxExcludeEachOther) {
    write_config(with(kOwnStation, {"Server=1"}));
    open_window();
    auto* kiss = control<QCheckBox>("CBKiss");
    auto* server = control<QCheckBox>("CBServer");

    // A real click goes the way a user's does. One click has to change both boxes and save both
    // options, or the file could hold KissMode=1 and Server=1 together.
    QTest::mouseClick(kiss, Qt::LeftButton);
    EXPECT_TRUE(kiss->isChecked());
    EXPECT_FALSE(server->isChecked());
    EXPECT_EQ(saved_option("KissMode"), "1");
    EXPECT_EQ(saved_option("Server"), "0");
    expect_enabled(kKissControls, true);
    // Client mode's fields come back into view, resting while the TNC is chosen.
    for (const char* name : kClientRow) {
        EXPECT_TRUE(visible(name)) << name;
        EXPECT_FALSE(enabled(name)) << name;
    }

    QTest::mouseClick(server, Qt::LeftButton);
    EXPECT_TRUE(server->isChecked());
    EXPECT_FALSE(kiss->isChecked());
    EXPECT_EQ(saved_option("KissMode"), "0");
    EXPECT_EQ(saved_option("Server"), "1");
    expect_enabled(kKissControls, false);
    EXPECT_FALSE(visible("TBIP"));
    // The port field is used in server mode too, as the port to listen on, so it becomes enabled
    // again while TBIP is hidden.
    EXPECT_TRUE(enabled("TBUdpPort"));
}

TEST_F(Form1KissTest, LinkChoiceShowsItsFieldsAndIsSavedAtOnce) {
    write_config(with(kOwnStation, {"KissMode=1"}));
    open_window();
    auto* choice = control<QComboBox>("CmbKissLink");
    // Noted while the TCP row is showing, to check below that the serial row takes over exactly
    // its place.
    const QPoint host_place = control<QWidget>("LKissHost")->pos();
    choice->setFocus();
    // On a closed combo box the Down key selects the next entry directly, without opening the
    // list. The option must be saved by that step alone, with no other field left or button
    // pressed.
    QTest::keyClick(choice, Qt::Key_Down);
    EXPECT_EQ(choice->currentText(), QStringLiteral("on a serial port"));
    EXPECT_EQ(saved_option("KissSerial"), "1");
    EXPECT_TRUE(visible("TBKissDevice") && visible("TBKissBaud"));
    EXPECT_FALSE(visible("TBKissHost") || visible("TBKissPort"));
    EXPECT_EQ(control<QWidget>("LKissDevice")->pos(), host_place);

    QTest::keyClick(choice, Qt::Key_Up);
    EXPECT_EQ(saved_option("KissSerial"), "0");
    EXPECT_TRUE(visible("TBKissHost") && visible("TBKissPort"));
    EXPECT_FALSE(visible("TBKissDevice"));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(Form1KissTest, MonitoringATncLocksItsControlsAndShowsItsFrames) {
    QTcpServer tnc;
    // Port 0 lets the system pick a free port, so the configuration can be written only after
    // listen() has succeeded and serverPort() is known.
    ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost, 0));
    write_config(with(kOwnStation, {"KissMode=1", "KissHost=127.0.0.1",
                                    "KissPort=" + std::to_string(tnc.serverPort())}));
    open_window();
    auto* start = control<QPushButton>("CStart");
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text(), QStringLiteral("&Stop monitoring"));
    expect_enabled(kKissControls, false);
    expect_enabled({"CBKiss", "CBServer", "TBCallsign"}, false);
    expect_enabled({"CBAutoMon", "CBTrace"}, true);

    // The QTRY macros run the event loop while they wait, which the test's own QTcpServer needs to
    // take the connection. On a timeout they leave the test, so the socket below is never null.
    QTRY_VERIFY_WITH_TIMEOUT(tnc.hasPendingConnections(), 5000);
    QTcpSocket* connection = tnc.nextPendingConnection();
    // The test plays the TNC: it wraps an AX.25 UI frame in KISS framing and writes the bytes. The
    // raw pane must then show the frame as text, in the form source>destination,path:information.
    const std::string frame = ::quorvane::test::kiss_frame(
        ::quorvane::test::ax25_ui_frame("F1ABC>APRS,WIDE2-1", "!4851.00N/00221.00E-Paris"));
    connection->write(frame.data(), static_cast<qint64>(frame.size()));
    auto* raw = control<PaneView>("TBLog");
    QTRY_VERIFY_WITH_TIMEOUT(
        raw->toPlainText().contains(QStringLiteral("F1ABC>APRS,WIDE2-1:!4851.00N/00221.00E-Paris")),
        5000);
    auto* dx = control<PaneView>("TBDX");
    // The grid square follows from the position in the packet. 2°21' E is 182.35 degrees from 180°
    // W, giving J, 1 and E; 48°51' N is 138.85 degrees from the south pole, giving N, 8 and U:
    // JN18EU.
    QTRY_VERIFY_WITH_TIMEOUT(dx->toPlainText().contains(QStringLiteral("F1ABC in JN18EU")), 5000);

    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text(), QStringLiteral("&Start monitoring"));
    expect_enabled(kKissControls, true);
    expect_enabled({"CBKiss", "CBServer", "TBCallsign"}, true);
    // Stopping unlocks only what the chosen mode uses. The KISS box is still ticked, so the client
    // row stays disabled.
    expect_enabled(kClientRow, false);
    EXPECT_TRUE(raw->toPlainText().endsWith(QStringLiteral("Disconnected from the KISS TNC.")));
}

// A port out of range in a hand-edited config.ini: Start refuses, naming the KISS port, and
// nothing says it is connecting.
TEST_F(Form1KissTest, StartRefusesAKissPortOutOfRangeFromConfigIni) {
    // 70000 does not fit in 16 bits and would turn into 4464 if it were simply cut down. The
    // message must quote the text as it stands in the file.
    write_config(with(kOwnStation, {"KissMode=1", "KissHost=127.0.0.1", "KissPort=70000"}));
    open_window();
    auto* start = control<QPushButton>("CStart");
    QTest::mouseClick(start, Qt::LeftButton);
    settle();
    // An ASSERT, because the next lines read shown[0], which does not exist if no message came.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              "The KISS TNC port must be a whole number from 1 to 65535, not \"70000\".");
    EXPECT_EQ(prompt.shown[0].title, "KISS TNC");
    EXPECT_EQ(start->text(), QStringLiteral("&Start monitoring"));
    EXPECT_FALSE(station->monitor().monitoring());
    EXPECT_FALSE(control<PaneView>("TBLog")->toPlainText().contains(QStringLiteral("Connecting")));
    expect_enabled(kKissControls, true);
}

}  // namespace
}  // namespace quorvane::gui::test
