// The option fields driven by keyboard and mouse: what is cleaned, checked and saved on leaving.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "common/text.h"
#include "support/option_button_cases.h"
#include "support/option_field_cases.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

using ::quorvane::test::read_file;

// Client mode, in which the address and login fields are visible. Tests compare with these values
// to show that nothing was saved, as with N0CALL for MyStationId.
const std::vector<std::string> kEarlierOptions = {"Server=0",           "IpAddress=10.0.0.1",
                                                  "IpPort=1448",        "ConnString=old login",
                                                  "MonitorOnStarup=0",  "Trace=0",
                                                  "MyStationId=N0CALL", "MyLocator=JO62QM",
                                                  "MyQRG=144.390"};

class Form1FieldsTest : public WindowTest {
  protected:
    // Writes the options first, because the window reads them as it opens.
    void SetUp() override {
        write_config(kEarlierOptions);
        open_window();
    }

    // Clicks into the field, replaces its text by typing, and stays in it.
    void type_into(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus());
        // The click may put the cursor anywhere in the old text, so all of it is selected and
        // erased before typing starts.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Leaves the field with Tab, as a user moving on would, and lets the handler run.
    void leave_with_tab(QLineEdit* field) {
        QTest::keyClick(field, Qt::Key_Tab);
        // A field that kept the focus was never left, and the checks after this would say nothing
        // about saving.
        ASSERT_FALSE(field->hasFocus());
        settle();
    }
};

using ::quorvane::test::kOptionFieldCases;
using ::quorvane::test::OptionFieldCase;

// Replaces the parent's SetUp instead of calling it, because the options depend on the case and
// must be complete before the window opens.
class Form1FieldCaseTest : public Form1FieldsTest,
                           public testing::WithParamInterface<OptionFieldCase> {
  protected:
    // A KISS TNC's field is in use only while the KISS box shows its link.
    void SetUp() override {
        std::vector<std::string> options = kEarlierOptions;
        // A null link leaves both KISS keys out. Otherwise "serial" gives KissSerial=1 and any
        // other text gives KissSerial=0.
        if (const char* link = GetParam().kiss_link) {
            options.emplace_back("KissMode=1");
            // The string_view makes this compare characters; two plain const char pointers would
            // compare addresses.
            options.emplace_back(std::string("KissSerial=") +
                                 (std::string_view(link) == "serial" ? "1" : "0"));
        }
        write_config(options);
        open_window();
    }
};

TEST_P(Form1FieldCaseTest, LeavingTheFieldCleansChecksAndSaves) {
    const OptionFieldCase& c = GetParam();
    // Read before typing, as the value the option must keep in a case that saves nothing.
    const std::string before = saved_option(c.key);
    auto* field = control<QLineEdit>(c.field);
    ASSERT_NE(field, nullptr);
    // A hidden or disabled field takes no focus from a click, so the typing steps would fail for
    // the wrong reason.
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    type_into(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(saved_option(c.key), before) << "saved before the field was left";
    leave_with_tab(field);
    EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    // A case without a saved value expects the old one: the typed text was refused or changed
    // nothing.
    EXPECT_EQ(saved_option(c.key), c.saved.value_or(before));
    if (!c.message.empty()) {
        // Stops the test here if no message came, since the lines below read the first entry.
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, c.message);
        EXPECT_EQ(prompt.shown[0].title, "Quorvane");
    } else {
        EXPECT_TRUE(prompt.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, Form1FieldCaseTest, testing::ValuesIn(kOptionFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Values longer than a field's typing limit, as a hand-edited config.ini holds them.
struct WholeValueCase {
    const char* name;
    const char* field;
    // Also the prefix by which the test finds and drops the default line for this option.
    const char* key;
    // UTF-8 text, expected on screen and in the saved option exactly as given here.
    const char* stored;
};

void PrintTo(const WholeValueCase& c, std::ostream* os) {
    *os << c.name;
}

class Form1WholeValueTest : public WindowTest,
                            public testing::WithParamInterface<WholeValueCase> {};

// Opens with an overlong value, tries to lengthen it, then removes and retypes its last character,
// and leaves the field. The value has to be the same after each stage.
TEST_P(Form1WholeValueTest, StoredValueIsShownAndSavedWhole) {
    const WholeValueCase& c = GetParam();
    std::vector<std::string> options = {"Server=0", "MyQRG=144.800", "MyStationId=N0CALL",
                                        "MyLocator=JO62QM", "IpAddress=127.0.0.1"};
    // Drops the default line for the tested key, so that the file holds it once. For MyLocator,
    // "MyLocator=JO62QM" goes and "MyLocator=JO62QM48" is added.
    std::erase_if(options, [&](const std::string& line) { return line.starts_with(c.key); });
    options.push_back(std::string(c.key) + "=" + c.stored);
    write_config(options);
    open_window();
    auto* field = control<QLineEdit>(c.field);
    ASSERT_NE(field, nullptr);
    const QString stored = QString::fromUtf8(c.stored);
    EXPECT_EQ(field->text(), stored);

    // Typing cannot lengthen it; a character taken away can be typed again.
    QTest::mouseClick(field, Qt::LeftButton);
    // With the cursor at the end, an accepted X would show as one more character.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), stored);
    QTest::keyClick(field, Qt::Key_Backspace);
    // For JO62QM48, Backspace leaves JO62QM4 and typing 8 restores it. This fails if the typing
    // limit is shorter than the stored value.
    QTest::keyClicks(field, stored.right(1));
    EXPECT_EQ(field->text(), stored);

    // Leaving runs the cleaning and saving, which must not cut the value either.
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(field->text(), stored);
    EXPECT_EQ(saved_option(c.key), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Form1WholeValueTest,
    testing::Values(
        WholeValueCase{"callsign_of_ten", "TBCallsign", "MyStationId", "DL1ABCD-10"},
        WholeValueCase{"callsign_with_two_digit_ssid", "TBCallsign", "MyStationId", "N0CALL-10"},
        WholeValueCase{"extended_locator", "TBLocator", "MyLocator", "JO62QM48"},
        WholeValueCase{"long_host_name", "TBIP", "IpAddress", "aprs-gateway.example.org"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, CommandLineValuesAreShownWhole) {
    write_config({"Server=0", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144.800"});
    // Overrides are set before the window opens, because it takes its values then. The callsign is
    // shown in capitals, all ten characters of it, though given in small letters.
    config.overrides.set(&Options::callsign, "dl1abcd-15");
    config.overrides.set(&Options::ip_address, "aprs-gateway.example.org");
    open_window();
    EXPECT_EQ(control<QLineEdit>("TBCallsign")->text(), QStringLiteral("DL1ABCD-15"));
    EXPECT_EQ(control<QLineEdit>("TBIP")->text(), QStringLiteral("aprs-gateway.example.org"));
}

TEST_F(Form1FieldsTest, TypingAloneSavesNothing) {
    auto* callsign = control<QLineEdit>("TBCallsign");
    type_into(callsign, QStringLiteral("dl1abc"));
    // Gives a save that was wrongly queued the chance to run, so that the next check would notice
    // it.
    settle();
    EXPECT_EQ(saved_option("MyStationId"), "N0CALL");
    EXPECT_EQ(callsign->text(), QStringLiteral("dl1abc"));
    // Leaving by a click into another field saves it.
    QTest::mouseClick(control<QLineEdit>("TBQRG"), Qt::LeftButton);
    settle();
    EXPECT_EQ(saved_option("MyStationId"), "DL1ABC");
    EXPECT_EQ(callsign->text(), QStringLiteral("DL1ABC"));
}

TEST_F(Form1FieldsTest, OnlyARealFocusOutCountsAsLeaving) {
    auto* callsign = control<QLineEdit>("TBCallsign");
    type_into(callsign, QStringLiteral("dl1abc"));
    // The window going to the background, or a context menu opening, is not a leaving.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // Sent straight to the field, so the real focus does not move and the typed text stays
        // unsaved for the next round. sendEvent returns once the event is handled, so a local
        // event object is enough.
        QFocusEvent away(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(callsign, &away);
        settle();
        EXPECT_EQ(saved_option("MyStationId"), "N0CALL") << reason;
    }
    // Backtab stands for a user moving to another field, and this time the same typed text has to
    // be saved.
    QFocusEvent moved_on(QEvent::FocusOut, Qt::BacktabFocusReason);
    QCoreApplication::sendEvent(callsign, &moved_on);
    settle();
    EXPECT_EQ(saved_option("MyStationId"), "DL1ABC");
}

using ::quorvane::test::CheckBoxCase;
using ::quorvane::test::kCheckBoxCases;

class Form1CheckBoxCaseTest : public Form1FieldsTest,
                              public testing::WithParamInterface<CheckBoxCase> {};

// Each case starts with its box unticked. There is no settle() before reading the option, so the
// save has to happen within the click itself.
TEST_P(Form1CheckBoxCaseTest, TickingAndUntickingSaveAtOnce) {
    const CheckBoxCase& c = GetParam();
    auto* box = control<QCheckBox>(c.box);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(saved_option(c.key), "1");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(saved_option(c.key), "0");
}

INSTANTIATE_TEST_SUITE_P(Boxes, Form1CheckBoxCaseTest, testing::ValuesIn(kCheckBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1FieldsTest, ServerBoxSwitchesTheLayout) {
    auto* server = control<QCheckBox>("CBServer");
    const char* client_only[] = {"Label6", "TBIP", "Label7", "TBConnString"};
    auto* port = control<QLineEdit>("TBUdpPort");
    // Taken in client mode, before the switch, as the place the port field must still have once
    // its neighbours are hidden.
    const QPoint port_place = port->pos();

    QTest::mouseClick(server, Qt::LeftButton);
    for (const char* name : client_only)
        EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
    EXPECT_TRUE(port->isVisible());
    EXPECT_EQ(port->pos(), port_place);  // the port keeps its place

    // The second click goes back to client mode, where the hidden fields must return.
    QTest::mouseClick(server, Qt::LeftButton);
    for (const char* name : client_only)
        EXPECT_TRUE(control<QWidget>(name)->isVisible()) << name;
}

TEST_F(Form1FieldsTest, AutoStartBoxStartsNothingNow) {
    QTest::mouseClick(control<QCheckBox>("CBAutoMon"), Qt::LeftButton);
    // Had ticking the box started monitoring, the caption would now offer to stop it.
    EXPECT_EQ(control<QPushButton>("CStart")->text(), QStringLiteral("&Start monitoring"));
}

TEST_F(Form1FieldsTest, TraceBoxStartsANewFileWithTheTitle) {
    // An older trace is put in place first, so that a file started afresh can be told from one
    // that was added to.
    ASSERT_TRUE(quorvane::test::write_file(trace_path(), "an old run\r\n"));
    auto* trace = control<QCheckBox>("CBTrace");

    QTest::mouseClick(trace, Qt::LeftButton);
    const std::string started = read_file(trace_path());
    EXPECT_EQ(started.find("an old run"), std::string::npos);
    // "dd/mm/yyyy hh:nn:ss.mmm " then the title, as the first line.
    ASSERT_GE(started.size(), 24u);
    // The stamp takes 24 characters: 10 for the date, a space, 12 for the time and a space. All
    // that follows must equal the title line, so nothing else may have been written yet.
    EXPECT_EQ(started.substr(24), quorvane::test::trace_title_line());

    QTest::mouseClick(trace, Qt::LeftButton);
    // Unticking neither adds a closing line nor clears the file.
    EXPECT_EQ(read_file(trace_path()), started);
}

}  // namespace
}  // namespace quorvane::gui::test
