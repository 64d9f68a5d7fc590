// Help buttons, the "View it" link, the start button's refusal and the two reset buttons.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/pane_view.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

class Form1ButtonsTest : public WindowTest {
  protected:
    void SetUp() override {
        write_config(
            {"Server=1", "IpPort=1448", "MyStationId=N0CALL", "MyLocator=JO62QM", "MyQRG=144.800"});
        open_window();
    }
    void click(const char* name) {
        auto* widget = control<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
};

TEST_F(Form1ButtonsTest, HelpButtonsExplainTheirFields) {
    click("CBHelpCallsign");
    click("Command1");
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].kind, "inform");
    EXPECT_EQ(prompt.shown[0].text,
              "Enter your amateur radio callsign. You must be a licensed radio amateur to use "
              "this program.");
    EXPECT_EQ(prompt.shown[1].text,
              "Enter the frequency in MHz in which your radio is receiving APRS. For instance "
              "144.800, 144.390, etc.");
    EXPECT_TRUE(opened.empty());
}

TEST_F(Form1ButtonsTest, LocatorHelpOpensTheMapPageOnlyOnYes) {
    prompt.answer_yes = false;
    click("Command2");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, "ask");
    EXPECT_EQ(prompt.shown[0].text,
              "Enter your QTH locator / grid square (six characters, like JM19HN, MN23AB...) "
              "Would you like to calculate it using Google Maps?");
    EXPECT_TRUE(opened.empty());

    prompt.answer_yes = true;
    click("Command2");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://127.0.0.1/callbook/gmap.php");
}

TEST_F(Form1ButtonsTest, ViewItOpensTheDataFolder) {
    click("LViewTrace");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], data_folder);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(Form1ButtonsTest, ViewItIsReachedWithTabAndOpensOnEnterOrSpace) {
    auto* trace = control<QWidget>("CBTrace");
    auto* view_it = control<QWidget>("LViewTrace");
    ASSERT_TRUE(trace && view_it);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                        {"Space", Qt::Key_Space, Qt::NoModifier}};
    for (const Key& k : keys) {
        opened.clear();
        trace->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(trace, Qt::Key_Tab);
        ASSERT_TRUE(view_it->hasFocus()) << k.name;
        QTest::keyClick(view_it, k.key, k.modifiers);
        EXPECT_EQ(opened, std::vector<std::string>{data_folder}) << k.name;
    }
    // Other keys, and Enter with Ctrl, open nothing.
    opened.clear();
    QTest::keyClick(view_it, Qt::Key_V);
    QTest::keyClick(view_it, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(control<QCheckBox>("CBTrace")->isChecked());
}

// Without a browser or file manager the user is told where to go by hand.
TEST_F(Form1ButtonsTest, WhatTheDesktopCannotOpenIsNamedInAMessage) {
    desktop_opens = false;
    prompt.answer_yes = true;
    click("Command2");
    click("LViewTrace");
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_EQ(prompt.shown.size(), 3u);  // the question, then one message for each
    EXPECT_EQ(prompt.shown[1].kind, "inform");
    EXPECT_EQ(prompt.shown[1].text,
              "Quorvane cannot open the map page here. Open this address in your web browser: "
              "http://127.0.0.1/callbook/gmap.php");
    EXPECT_EQ(prompt.shown[2].kind, "inform");
    EXPECT_EQ(prompt.shown[2].text,
              "Quorvane cannot open the data folder here. Trace.txt and config.ini are in: " +
                  data_folder);
}

TEST_F(Form1ButtonsTest, AltSStartsAndARefusalLeavesTheFieldsOpen) {
    auto* locator = control<QLineEdit>("TBLocator");
    QTest::mouseClick(locator, Qt::LeftButton);
    QTest::keyClick(locator, Qt::Key_End);
    QTest::keyClick(locator, Qt::Key_Backspace);
    // The start button's access key, pressed while still in the locator field.
    QTest::keyClick(locator, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!prompt.shown.empty(), 2000);
    EXPECT_EQ(prompt.shown.back().text,
              "You must enter a valid locator/grid square, 6 characters long (JM19HN, EM23LA...)");
    EXPECT_EQ(control<QPushButton>("CStart")->text(), QStringLiteral("&Start monitoring"));
    EXPECT_TRUE(locator->isEnabled());
}

TEST_F(Form1ButtonsTest, ResetBestDxLeavesTheDxPaneAlone) {
    station->dx().track_dx(812, "OK1XYZ-9", "JN79AB");
    auto* best = control<QLabel>("LBestDX");
    ASSERT_NE(best->text(), QStringLiteral("...."));
    EXPECT_TRUE(best->text().contains(QStringLiteral("OK1XYZ-9"))) << best->text().toStdString();
    auto* dx_pane = control<PaneView>("TBDX");
    const QString dx_lines = dx_pane->toPlainText();
    EXPECT_TRUE(dx_lines.contains(QStringLiteral("OK1XYZ-9")));

    click("CBResetDx");
    EXPECT_EQ(best->text(), QStringLiteral("..."));
    EXPECT_EQ(station->dx().best_dx_km(), 0);
    EXPECT_EQ(dx_pane->toPlainText(), dx_lines);

    // The next station heard becomes the best, however near.
    station->dx().track_dx(45, "DL2NEAR", "JO62RN");
    EXPECT_TRUE(best->text().contains(QStringLiteral("DL2NEAR"))) << best->text().toStdString();
}

TEST_F(Form1ButtonsTest, ResetSpotsEmptiesTheCounterAndKeepsThePane) {
    station->dx().track_dx(812, "OK1XYZ-9", "JN79AB");
    auto* counter = control<QLabel>("LNumSpots");
    EXPECT_TRUE(counter->text().startsWith(QStringLiteral("1 spots sent since ")))
        << counter->text().toStdString();
    auto* spots_pane = control<PaneView>("TBSpots");
    const QString spot_lines = spots_pane->toPlainText();
    EXPECT_FALSE(spot_lines.isEmpty());

    click("CBResetSpots");
    EXPECT_EQ(counter->text(), QString());
    EXPECT_EQ(station->spots().spot_count(), 0);
    EXPECT_EQ(spots_pane->toPlainText(), spot_lines);
}

}  // namespace
}  // namespace quorvane::gui::test
