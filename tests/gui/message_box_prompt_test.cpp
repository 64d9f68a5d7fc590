/*
 * Checks what the message boxes of MessageBoxPrompt show and what the answers turn into. Each test
 * sets up a BoxAnswerer with a button before it calls the prompt, then reads from seen() what the
 * box looked like. The answerer has to be there first, because the call returns only with an
 * answer.
 */
#include "gui/message_box_prompt.h"

#include <gtest/gtest.h>

#include "box_answerer.h"

namespace quorvane::gui {
namespace {

using test::BoxAnswerer;

TEST(MessageBoxPrompt, InformHasNoIconAndAnOkButton) {
    MessageBoxPrompt prompt;
    BoxAnswerer answerer(QMessageBox::Ok);
    prompt.inform("Enter your amateur radio callsign.");
    EXPECT_EQ(answerer.seen().title, QStringLiteral("Quorvane"));
    EXPECT_EQ(answerer.seen().text, QStringLiteral("Enter your amateur radio callsign."));
    EXPECT_EQ(answerer.seen().icon, QMessageBox::NoIcon);
    EXPECT_EQ(answerer.seen().buttons, QMessageBox::Ok);
    // An address to open by hand can be copied from the box.
    EXPECT_TRUE(answerer.seen().interaction.testFlag(Qt::TextSelectableByMouse));
}

TEST(MessageBoxPrompt, ErrorHasTheCriticalIconAndItsTitle) {
    MessageBoxPrompt prompt;
    BoxAnswerer answerer(QMessageBox::Ok);
    // Text from the network is shown as plain text, never as markup.
    prompt.error("<b>Connection refused</b> \xe9", "Quorvane (start)");
    EXPECT_EQ(answerer.seen().title, QStringLiteral("Quorvane (start)"));
    // The lone byte 0xE9 is not valid UTF-8, yet it must appear as é, its Latin-1 reading. The
    // tags must come through as ordinary characters.
    EXPECT_EQ(answerer.seen().text, QStringLiteral(u"<b>Connection refused</b> é"));
    EXPECT_EQ(answerer.seen().format, Qt::PlainText);
    EXPECT_EQ(answerer.seen().icon, QMessageBox::Critical);
}

TEST(MessageBoxPrompt, AskYesNoTellsWhichButtonWasPressed) {
    MessageBoxPrompt prompt;
    {
        // Each answerer has its own block, so the first is gone before the next one takes over
        // with another button.
        BoxAnswerer answerer(QMessageBox::Yes);
        EXPECT_TRUE(prompt.ask_yes_no("Would you like to calculate it?"));
        EXPECT_EQ(answerer.seen().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        BoxAnswerer answerer(QMessageBox::No);
        EXPECT_FALSE(prompt.ask_yes_no("Would you like to calculate it?"));
    }
}

// A doubt asks with the warning icon; Enter takes the cautious No.
TEST(MessageBoxPrompt, GoOnDespiteWarnsAndEnterAnswersNo) {
    MessageBoxPrompt prompt;
    {
        BoxAnswerer answerer(QMessageBox::NoButton);
        EXPECT_FALSE(prompt.go_on_despite("The frequency is odd.", "Go on?"));
        EXPECT_EQ(answerer.boxes(), 1);
        // Doubt and question share one box, parted by an empty line.
        EXPECT_EQ(answerer.seen().text, QStringLiteral("The frequency is odd.\n\nGo on?"));
        EXPECT_EQ(answerer.seen().icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.seen().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        // A pressed Yes must still get through the cautious default.
        BoxAnswerer answerer(QMessageBox::Yes);
        EXPECT_TRUE(prompt.go_on_despite("The frequency is odd.", "Go on?"));
    }
}

}  // namespace
}  // namespace quorvane::gui
