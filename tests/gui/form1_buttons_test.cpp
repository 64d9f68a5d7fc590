// Help buttons, the "View it" link, the start button's refusal and the two reset buttons.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "box_answerer.h"
#include "gui/message_box_prompt.h"
#include "gui/pane_view.h"
#include "support/option_button_cases.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

// Opens the window with a full set of valid options, so a test that wants a refusal has to spoil a
// field itself.
class Form1ButtonsTest : public WindowTest {
  protected:
    void SetUp() override {
        // The options must be on disk before the window opens, since it fills its fields from
        // them.
        write_config(
            {"Server=1", "IpPort=1448", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144.800"});
        open_window();
    }
    void click(const char* name) {
        auto* widget = control<QWidget>(name);
        // ASSERT_NE returns from this helper only: a missing widget fails the test, but the test's
        // next lines still run.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
};

TEST_F(Form1ButtonsTest, ViewItIsReachedWithTabAndOpensOnEnterOrSpace) {
    auto* trace = control<QWidget>("CBTrace");
    auto* view_it = control<QWidget>("LViewTrace");
    ASSERT_TRUE(trace && view_it);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Qt reports the main Enter key and the keypad's as different key codes, and the keypad one
    // also carries a modifier, so each needs its own entry.
    const Key keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                        {"Space", Qt::Key_Space, Qt::NoModifier}};
    for (const Key& k : keys) {
        // Emptied on every round, so that the comparison below proves exactly one opening for this
        // key.
        opened.clear();
        // Focus goes back to the box each time, so it is the Tab press that has to reach the link.
        trace->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(trace, Qt::Key_Tab);
        ASSERT_TRUE(view_it->hasFocus()) << k.name;
        QTest::keyClick(view_it, k.key, k.modifiers);
        EXPECT_EQ(opened, std::vector<std::string>{data_folder}) << k.name;
    }
    // Other keys, and Enter with Ctrl, open nothing.
    opened.clear();
    // The link still has the focus from the last round.
    QTest::keyClick(view_it, Qt::Key_V);
    QTest::keyClick(view_it, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(opened.empty());
    // Space would have ticked the box had the key gone there instead of to the link.
    EXPECT_FALSE(control<QCheckBox>("CBTrace")->isChecked());
}

TEST_F(Form1ButtonsTest, AltSStartsAndARefusalLeavesTheFieldsOpen) {
    auto* locator = control<QLineEdit>("TBLocator");
    QTest::mouseClick(locator, Qt::LeftButton);
    QTest::keyClick(locator, Qt::Key_End);
    // Takes the last character off JO62QM. The five left, JO62Q, are one short of a valid locator.
    QTest::keyClick(locator, Qt::Key_Backspace);
    // The start button's access key, pressed while still in the locator field.
    QTest::keyClick(locator, Qt::Key_S, Qt::AltModifier);
    // Keeps events running for up to two seconds until the refusal is noted; back() below needs at
    // least one entry.
    QTRY_VERIFY_WITH_TIMEOUT(!prompt.shown.empty(), 2000);
    EXPECT_EQ(prompt.shown.back().text,
              "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)");
    EXPECT_EQ(control<QPushButton>("CStart")->text(), QStringLiteral("&Start monitoring"));
    EXPECT_TRUE(locator->isEnabled());
}

using ::quorvane::test::ButtonCase;
using ::quorvane::test::kButtonCases;
using ::quorvane::test::kResetCases;
using ::quorvane::test::ResetCase;

class Form1ButtonCaseTest : public Form1ButtonsTest,
                            public testing::WithParamInterface<ButtonCase> {};

TEST_P(Form1ButtonCaseTest, ShowAndOpenWhatTheyShould) {
    const ButtonCase& c = GetParam();
    const std::string page = ::quorvane::test::map_page("127.0.0.1");
    // Both answers are set before the click, because the button's handler asks for them while the
    // click is being processed.
    prompt.answer_yes = c.answer_yes;
    desktop_opens = c.desktop_opens;
    click(c.button);
    ::quorvane::test::expect_shown(c, prompt.shown, page, data_folder);
    EXPECT_EQ(opened, ::quorvane::test::expected_opened(c, page, data_folder));
}

INSTANTIATE_TEST_SUITE_P(Buttons, Form1ButtonCaseTest, testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Form1ResetCaseTest : public Form1ButtonsTest,
                           public testing::WithParamInterface<ResetCase> {};

TEST_P(Form1ResetCaseTest, EmptyWhatTheyResetAndKeepThePanes) {
    const ResetCase& c = GetParam();
    // One station at 812 km fills both things the cases reset: the best DX and the count of spots
    // sent.
    station->dx().track_dx(812, "OK1XYZ-9", "JN79AB");
    auto* best = control<QLabel>("LBestDX");
    EXPECT_TRUE(best->text().contains(QStringLiteral("OK1XYZ-9"))) << best->text().toStdString();
    auto* counter = control<QLabel>("LNumSpots");
    EXPECT_TRUE(counter->text().startsWith(QStringLiteral("1 spots sent since ")))
        << counter->text().toStdString();
    auto* dx_pane = control<PaneView>("TBDX");
    auto* spots_pane = control<PaneView>("TBSpots");
    // The texts are copied before the click and compared after it, to show that a reset clears its
    // figure but leaves the lines already listed.
    const QString dx_lines = dx_pane->toPlainText();
    const QString spot_lines = spots_pane->toPlainText();
    EXPECT_TRUE(dx_lines.contains(QStringLiteral("OK1XYZ-9")));
    EXPECT_FALSE(spot_lines.isEmpty());

    click(c.button);
    EXPECT_EQ(control<QLabel>(c.label)->text(), QString::fromUtf8(c.caption));
    // Each case checks only the figure that its own button resets.
    if (c.best_dx) {
        EXPECT_EQ(station->dx().best_dx_km(), 0);
    } else {
        EXPECT_EQ(station->spots().spot_count(), 0);
    }
    EXPECT_EQ(dx_pane->toPlainText(), dx_lines);
    EXPECT_EQ(spots_pane->toPlainText(), spot_lines);

    if (c.best_dx) {
        // The next station heard becomes the best, however near.
        station->dx().track_dx(45, "DL2NEAR", "JO62RN");
        EXPECT_TRUE(best->text().contains(QStringLiteral("DL2NEAR"))) << best->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Form1ResetCaseTest, testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A frequency in no amateur band (kHz typed for MHz) is questioned in a real message box: Enter
// takes the default No and nothing starts; Yes starts. The frequency stays as it was typed.
TEST_F(WindowTest, AFrequencyInNoAmateurBandIsQuestionedWithNoAsTheDefault) {
    // This test really starts monitoring; by socket convention port 0 asks the system for any free
    // port, so no fixed one has to be available.
    write_config(
        {"Server=1", "IpPort=0", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144800"});
    MessageBoxPrompt boxes;
    // The prompt has to be in place before the window opens, while its parent can only be set
    // afterwards, once the form exists.
    station_prompt = &boxes;
    open_window();
    boxes.set_parent(form.get());
    auto* start = control<QPushButton>("CStart");
    // The warning works out the spot's value from what was typed: 144800 MHz times 1000 is
    // 144800000 kHz.
    const QString doubt = QStringLiteral(
        "The frequency 144800 MHz is in no amateur band (from 1.8 MHz to 250 GHz): the spots "
        "would carry it as 144800000 kHz.");
    {
        // Must exist before the click: a modal box runs its own event loop, and the answerer's
        // timer fires inside it. Without the timer nobody would close the box.
        BoxAnswerer answerer(QMessageBox::NoButton);
        QTest::mouseClick(start, Qt::LeftButton);
        settle();
        EXPECT_EQ(answerer.boxes(), 1);
        // Only the start is compared, so the text may go on after the doubt.
        EXPECT_TRUE(answerer.seen().text.startsWith(doubt)) << answerer.seen().text.toStdString();
        EXPECT_FALSE(station->monitor().monitoring());
        EXPECT_EQ(start->text(), QStringLiteral("&Start monitoring"));
    }
    {
        // A fresh answerer is needed, as each one stops its timer after its first box.
        BoxAnswerer answerer(QMessageBox::Yes);
        QTest::mouseClick(start, Qt::LeftButton);
        settle();
        EXPECT_EQ(answerer.boxes(), 1);
        EXPECT_TRUE(station->monitor().monitoring());
        EXPECT_EQ(start->text(), QStringLiteral("&Stop monitoring"));
    }
    EXPECT_EQ(control<QLineEdit>("TBQRG")->text(), QStringLiteral("144800"));
    EXPECT_EQ(saved_option("MyQRG"), "144800");
    // Monitoring is running by now, so this click stops it before the test ends.
    QTest::mouseClick(start, Qt::LeftButton);
}

}  // namespace
}  // namespace quorvane::gui::test
