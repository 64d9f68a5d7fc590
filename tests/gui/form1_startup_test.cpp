// The window as it opens: controls, first run, a saved server mode, monitoring started by itself.
#include <sys/stat.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "gui/link_label.h"
#include "gui/pane_view.h"
#include "gui/typing_limit.h"
#include "support/app_version.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

using ::quorvane::test::read_file;

// Every control with its caption, as the user's documentation names them.
struct Captioned {
    // The object name by which control() finds the widget, not a text the user sees.
    const char* name;
    // Compared in full, including the "&" that marks a keyboard shortcut in Qt and is not drawn.
    const char* caption;
};

// The captions are compared whether or not the label is showing, so the labels for both kinds of
// KISS link can stand in one table.
constexpr Captioned kLabels[] = {
    {"Label1", "Port:"},
    {"Label2", "Your callsign:"},
    {"Label3", "Frequency in MHz:"},
    {"Label4", "Your locator/grid square:"},
    {"Label5", "Raw messages received"},
    {"Label6", "APRS server IP address:"},
    {"Label7", "Connection string:"},
    {"Label8", "DX records"},
    {"Label9", "DX spots sent to KESTORY"},
    {"LViewTrace", "View it"},
    {"LBestDX", "...."},
    {"LNumSpots",
     "Spots won't be sent immediately. Wait while the program checks consistency of data"},
    {"LKissHost", "Host:"},
    {"LKissPort", "Port:"},
    {"LKissDevice", "Device:"},
    {"LKissBaud", "Baud:"},
};

// Push buttons and check boxes share this table, so the test looks them up as QAbstractButton, the
// base class that holds the text of both.
constexpr Captioned kButtons[] = {
    {"CBHelpCallsign", "?"},
    {"Command2", "?"},
    {"Command1", "?"},
    {"CStart", "&Start monitoring"},
    {"CBResetDx", "< Reset"},
    {"CBResetSpots", "< Reset"},
    {"CBServer", "Simulate an APRS Server (For Microsat devices, for instance)"},
    {"CBAutoMon", "Start monitoring on program startup"},
    {"CBTrace", "Write tracefile"},
    {"CBKiss", "KISS TNC"},
};

// What a text field must look like when the window opens without a configuration file.
struct Field {
    const char* name;
    int typing_limit;  // 0: none
    const char* first_run_text;
};

constexpr Field kFields[] = {
    {"TBCallsign", 9, ""},     {"TBLocator", 6, ""},     {"TBQRG", 0, ""},
    {"TBIP", 15, "127.0.0.1"}, {"TBUdpPort", 0, "1448"}, {"TBConnString", 0, ""},
};

// The limit sits in the field's validator. A field with no validator, or with one of another
// class, gives 0, the same value the Field table uses for no limit.
int typing_limit(const QLineEdit* edit) {
    const auto* limit = qobject_cast<const TypingLimit*>(edit->validator());
    return limit == nullptr ? 0 : limit->limit();
}

// Accepts a range of shades instead of one exact colour: (0, 128, 0) passes, while (100, 200, 100)
// fails because its red is not below 80.
bool is_green(const QColor& c) {
    return c.green() >= 100 && c.red() < 80 && c.blue() < 80;
}
bool is_blue(const QColor& c) {
    return c.blue() >= 150 && c.red() < 80 && c.green() < 80;
}

// Declared here because LooksAsDescribed calls it before its definition further down.
void expect_every_caption_shown_whole(const QWidget& window);

using Form1StartupTest = WindowTest;

TEST_F(Form1StartupTest, FirstRunOpensWithTheDefaultsAndNoTraceFile) {
    open_window();
    EXPECT_EQ(form->windowTitle().toStdString(), "Quorvane - V " + quorvane::test::app_version());
    for (const Field& field : kFields) {
        auto* edit = control<QLineEdit>(field.name);
        // Stops the test on a missing field, since the checks below go through this pointer.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(field.first_run_text)) << field.name;
        EXPECT_EQ(typing_limit(edit), field.typing_limit) << field.name;
        // A limit on typing only: nothing cuts what the program puts into the field.
        EXPECT_EQ(edit->maxLength(), 32767) << field.name;
        EXPECT_TRUE(edit->isEnabled()) << field.name;
        EXPECT_TRUE(edit->isVisible()) << field.name;
    }
    for (const char* box : {"CBServer", "CBAutoMon", "CBTrace"}) {
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    }
    EXPECT_EQ(control<QPushButton>("CStart")->text(), QStringLiteral("&Start monitoring"));
    EXPECT_FALSE(std::filesystem::exists(trace_path()));
    // Opening the window for the first time writes config.ini without any action by the user,
    // while the trace file must not appear as long as tracing is off.
    EXPECT_TRUE(std::filesystem::exists(config_path()));
    EXPECT_EQ(saved_option("IpPort"), "1448");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(Form1StartupTest, EveryControlIsThereWithItsCaption) {
    open_window();
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(control<QGroupBox>("Frame1")->title(), QStringLiteral("Options"));
    for (const Captioned& label : kLabels) {
        auto* widget = control<QLabel>(label.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), QString::fromUtf8(label.caption)) << label.name;
    }
    for (const Captioned& button : kButtons) {
        // A widget of the right name but not a button gives null as well, so the assertion below
        // also guards the kind of control.
        auto* widget = control<QAbstractButton>(button.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), QString::fromUtf8(button.caption)) << button.name;
    }
    for (const char* pane : {"TBLog", "TBDX", "TBSpots"}) {
        auto* view = control<PaneView>(pane);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isReadOnly()) << pane;
        EXPECT_EQ(view->toPlainText(), QString()) << pane;
    }
}

TEST_F(Form1StartupTest, LooksAsDescribed) {
    open_window();
    EXPECT_EQ(form->size(), QSize(683, 566));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // the user cannot resize it
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    EXPECT_TRUE(is_green(control<QLabel>("LBestDX")->palette().color(QPalette::WindowText)));
    EXPECT_TRUE(is_green(control<QLabel>("LNumSpots")->palette().color(QPalette::WindowText)));
    auto* view_it = control<QLabel>("LViewTrace");
    EXPECT_TRUE(is_blue(view_it->palette().color(QPalette::WindowText)));
    EXPECT_TRUE(view_it->font().underline());
    auto* start = control<QPushButton>("CStart");
    EXPECT_TRUE(start->font().bold());
    // The centre is converted to the form's coordinates, since a widget's own position counts from
    // its parent. With a width of 683 the middle is 341, so 337 to 345 passes.
    const int start_middle = start->mapTo(form.get(), start->rect().center()).x();
    EXPECT_NEAR(start_middle, form->width() / 2, 4);

    // Top to bottom: options, start button, raw messages, DX records, spots.
    auto top = [this](const char* name) {
        auto* widget = control<QWidget>(name);
        return widget->mapTo(form.get(), QPoint(0, 0)).y();
    };
    EXPECT_LT(top("Frame1"), top("CStart"));
    EXPECT_LT(top("CStart"), top("TBLog"));
    EXPECT_LT(top("TBLog"), top("LBestDX"));
    EXPECT_LT(top("LBestDX"), top("TBDX"));
    EXPECT_LT(top("TBDX"), top("LNumSpots"));
    EXPECT_LT(top("LNumSpots"), top("TBSpots"));
    expect_every_caption_shown_whole(*form);
}

// Every control lies inside the window, and no caption is cut off.
void expect_every_caption_shown_whole(const QWidget& window) {
    // The search goes through all levels, so controls inside the options frame are included.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Widgets without a name and hidden ones are skipped, so a call checks only the mode the
        // window is in. Controls of another mode need the window switched to it first.
        if (widget->objectName().isEmpty() || !widget->isVisible())
            continue;
        const std::string name = widget->objectName().toStdString();
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window.rect().contains(place)) << name;
        auto* label = qobject_cast<QLabel*>(widget);
        // A label that wraps is cut off at the bottom, not at the side, so its height is compared
        // with what the text needs at the present width. Other labels and check boxes are compared
        // by width.
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        } else if (label != nullptr || qobject_cast<QCheckBox*>(widget) != nullptr) {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // The shortcut mark takes no room on the button, so it is removed before measuring.
            // The button must be strictly wider than its text.
            const QString caption = button->text().remove(QLatin1Char('&'));
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(caption)) << name;
        }
    }
}

TEST_F(Form1StartupTest, SavedServerModeHidesTheClientFieldsWithoutRewritingTheFile) {
    // Port 14580 differs from the default 1448, so the check on TBUdpPort below shows that the
    // value came from the file.
    write_config({"Server=1", "IpAddress=127.0.0.1", "IpPort=14580", "ConnString=user X",
                  "MonitorOnStarup=0", "Trace=0", "MyStationId=N0CALL", "MyLocator=JO62QM",
                  "MyQRG=144.800"});
    // Text and inode are both taken before the window opens. The text shows a changed content; the
    // inode shows a file that was replaced through a rename, even if its content is the same.
    const std::string before = read_file(config_path());
    struct stat before_stat {};
    ASSERT_EQ(stat(config_path().c_str(), &before_stat), 0);

    open_window();
    EXPECT_TRUE(control<QCheckBox>("CBServer")->isChecked());
    for (const char* hidden : {"Label6", "TBIP", "Label7", "TBConnString"}) {
        EXPECT_FALSE(control<QWidget>(hidden)->isVisible()) << hidden;
    }
    for (const char* shown : {"Label1", "TBUdpPort"}) {
        EXPECT_TRUE(control<QWidget>(shown)->isVisible()) << shown;
    }
    EXPECT_EQ(control<QLineEdit>("TBUdpPort")->text(), QStringLiteral("14580"));
    EXPECT_EQ(control<QLineEdit>("TBCallsign")->text(), QStringLiteral("N0CALL"));
    EXPECT_EQ(control<QLineEdit>("TBLocator")->text(), QStringLiteral("JO62QM"));
    EXPECT_EQ(control<QLineEdit>("TBQRG")->text(), QStringLiteral("144.800"));

    struct stat after_stat {};
    ASSERT_EQ(stat(config_path().c_str(), &after_stat), 0);
    EXPECT_EQ(read_file(config_path()), before);
    EXPECT_EQ(after_stat.st_ino, before_stat.st_ino);  // not replaced by a rewritten copy
}

// With MonitorOnStarup=1 the start happens inside open_window(), so the test first sees the window
// already monitoring. It then connects as a device, and stops by the button.
TEST_F(Form1StartupTest, MonitoringStartedAtStartupLocksTheFieldsUntilStopped) {
    // A free port is asked for so that the server can listen even when another program on this
    // machine uses the default one.
    const std::uint16_t port = free_local_port();
    ASSERT_NE(port, 0);
    write_config({"Server=1", "IpAddress=127.0.0.1", "IpPort=" + std::to_string(port),
                  "MonitorOnStarup=1", "Trace=1", "MyStationId=N0CALL", "MyLocator=JO62QM",
                  "MyQRG=144.800"});
    // Written before the window opens, to show that a saved Trace=1 appends to an existing file
    // instead of starting it anew.
    ASSERT_TRUE(quorvane::test::write_file(trace_path(), "earlier run\r\n"));
    open_window();
    EXPECT_TRUE(prompt.shown.empty());
    auto* start = control<QPushButton>("CStart");
    EXPECT_EQ(start->text(), QStringLiteral("&Stop monitoring"));
    EXPECT_TRUE(control<QCheckBox>("CBAutoMon")->isChecked());
    for (const char* locked :
         {"TBCallsign", "TBLocator", "TBQRG", "CBServer", "TBIP", "TBUdpPort", "TBConnString"}) {
        EXPECT_FALSE(control<QWidget>(locked)->isEnabled()) << locked;
    }
    for (const char* free : {"CBAutoMon", "CBTrace", "CBHelpCallsign", "Command1", "Command2"}) {
        EXPECT_TRUE(control<QWidget>(free)->isEnabled()) << free;
    }
    // Tracing switched on by the saved option keeps the earlier file; the title is the
    // startup's last line, after those of the automatic start.
    const std::string trace = read_file(trace_path());
    EXPECT_TRUE(trace.starts_with("earlier run\r\n")) << trace;
    EXPECT_TRUE(trace.ends_with(" Quorvane - V " + quorvane::test::app_version() + "\r\n"))
        << trace;
    // Skips the 13 bytes of "earlier run\r\n", 11 characters and the line end. What remains needs
    // at least two line ends: one for the title and one or more from the automatic start.
    const std::string_view runs_lines = std::string_view(trace).substr(13);
    EXPECT_GE(std::count(runs_lines.begin(), runs_lines.end(), '\n'), 2)
        << "the automatic start wrote no trace line before the title";

    // A device that connects shows up in the raw messages pane.
    QTcpSocket device;
    device.connectToHost(QHostAddress::LocalHost, port);
    // This wait does not run the event loop. It can still succeed, because the system completes a
    // connection to a listening port before the program accepts it.
    ASSERT_TRUE(device.waitForConnected(5000));
    auto* raw = control<PaneView>("TBLog");
    // The pane is compared with its own earlier text, so the test does not depend on the wording
    // of the line. The automatic start may already have written there.
    const QString raw_before = raw->toPlainText();
    QTRY_VERIFY_WITH_TIMEOUT(raw->toPlainText() != raw_before, 5000);
    device.abort();

    QTest::mouseClick(start, Qt::LeftButton);
    // The caption is polled instead of read once, so a stop that finishes only after the click has
    // returned passes too. The fields are checked after that, because they unlock when monitoring
    // has ended.
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QStringLiteral("&Start monitoring"), 15000);
    for (const char* unlocked :
         {"TBCallsign", "TBLocator", "TBQRG", "CBServer", "TBIP", "TBUdpPort", "TBConnString"}) {
        EXPECT_TRUE(control<QWidget>(unlocked)->isEnabled()) << unlocked;
    }
}

TEST_F(Form1StartupTest, RefusedAutomaticStartStillOpensTheWindow) {
    // The callsign N0 is refused. MyQRG is absent as well, yet exactly one message is expected,
    // the one about the callsign.
    write_config(
        {"Server=1", "IpPort=1448", "MonitorOnStarup=1", "MyStationId=N0", "MyLocator=JO62QM"});
    open_window();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "You must enter a valid callsign");
    EXPECT_EQ(control<QPushButton>("CStart")->text(), QStringLiteral("&Start monitoring"));
    // A refused start must leave the fields enabled, or the user could not correct the callsign
    // that caused it.
    EXPECT_TRUE(control<QLineEdit>("TBCallsign")->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace quorvane::gui::test
