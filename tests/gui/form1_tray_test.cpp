// Minimising to the tray and coming back by a click on the icon.
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <string>

#include "gui/pane_view.h"
#include "window_fixture.h"

namespace quorvane::gui::test {
namespace {

// Each test starts from an open window. Most call minimize_to_tray() directly and emit the icon's
// signal themselves, so they do not need a desktop with a tray: QSystemTrayIcon::isVisible()
// reports whether the icon was shown, not whether a tray displays it.
class Form1TrayTest : public WindowTest {
  protected:
    void SetUp() override { open_window(); }

    // Enough DX and spot lines that both panes scroll, then both scrolled to their top.
    void fill_and_scroll_up_the_panes() {
        for (int i = 0; i < 60; ++i) {
            station->dx_pane().append_line("DX line " + std::to_string(i));
            station->spots_pane().append_line("spot line " + std::to_string(i));
        }
        for (const char* name : {"TBDX", "TBSpots"}) {
            auto* pane = control<PaneView>(name);
            pane->verticalScrollBar()->setValue(0);
            // Without this, a pane too short to scroll would pass the later check for nothing,
            // with value and maximum both 0. A failure here leaves only this helper, not the
            // calling test.
            ASSERT_GT(pane->verticalScrollBar()->maximum(), 0) << name;
        }
    }

    void expect_panes_at_their_end() {
        for (const char* name : {"TBDX", "TBSpots"}) {
            QScrollBar* bar = control<PaneView>(name)->verticalScrollBar();
            EXPECT_EQ(bar->value(), bar->maximum()) << name;
        }
    }

    // Counts the form's child objects, including an icon that is hidden, so one left over from an
    // earlier round would be found.
    int tray_icon_count() const { return form->findChildren<QSystemTrayIcon*>().size(); }
};

TEST_F(Form1TrayTest, MinimisingUsesTheTrayOnlyWhenThereIsOne) {
    // Goes through the window's state change, as the title bar's button does, while the other
    // tests call minimize_to_tray(). What must follow depends on the desktop the test runs on.
    form->setWindowState(Qt::WindowMinimized);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
        ASSERT_NE(form->tray_icon(), nullptr);
        EXPECT_TRUE(form->tray_icon()->isVisible());
    } else {
        // No tray to come back from: an ordinary minimise, the window stays in the task bar.
        QTest::qWait(50);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isMinimized());
        EXPECT_EQ(form->tray_icon(), nullptr);
    }
}

TEST_F(Form1TrayTest, LeftClickOnTheIconBringsTheWindowBackScrolledToTheEnd) {
    fill_and_scroll_up_the_panes();
    form->minimize_to_tray();
    EXPECT_FALSE(form->isVisible());
    QSystemTrayIcon* icon = form->tray_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Quorvane"));

    // Moving over the icon, a double click's second click or a middle click do nothing.
    for (auto ignored :
         {QSystemTrayIcon::Unknown, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
        // Emitting the signal stands in for the desktop, which would otherwise report the click.
        emit icon->activated(ignored);
        EXPECT_FALSE(form->isVisible()) << ignored;
        EXPECT_TRUE(icon->isVisible()) << ignored;
    }

    // Trigger is Qt's reason for a single click. The window must come back, the icon must go, and
    // both panes must move from the top to their newest line.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(icon->isVisible());
    expect_panes_at_their_end();
}

TEST_F(Form1TrayTest, RightClickBringsItBackAndThereIsNeverMoreThanOneIcon) {
    // Every round adds 60 more lines and scrolls up again, so each return has to do its own
    // scrolling. The count stays 1 because the same icon is hidden and shown again.
    for (int round = 0; round < 3; ++round) {
        fill_and_scroll_up_the_panes();
        form->minimize_to_tray();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(tray_icon_count(), 1);
        emit form->tray_icon()->activated(QSystemTrayIcon::Context);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->tray_icon()->isVisible());
        expect_panes_at_their_end();
    }
    EXPECT_EQ(tray_icon_count(), 1);
}

TEST_F(Form1TrayTest, AClickOnTheIconWhileTheWindowShowsDoesNothing) {
    form->minimize_to_tray();
    // The first click brings the window back; the second, below, arrives while it is showing and
    // must not move or hide it.
    emit form->tray_icon()->activated(QSystemTrayIcon::Trigger);
    const QRect place = form->geometry();
    emit form->tray_icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), place);
}

TEST_F(Form1TrayTest, ClosingRemovesTheIcon) {
    form->minimize_to_tray();
    // Fetched before closing, and read afterwards: close() must hide the icon but not delete it
    // while the form still exists.
    QSystemTrayIcon* icon = form->tray_icon();
    form->close();
    EXPECT_FALSE(icon->isVisible());
}

TEST_F(Form1TrayTest, ClosingWithoutEverMinimisingFindsNoIcon) {
    EXPECT_TRUE(form->close());
    // The icon is made on the first minimise, so closing has to cope with there being none.
    EXPECT_EQ(tray_icon_count(), 0);
}

}  // namespace
}  // namespace quorvane::gui::test
