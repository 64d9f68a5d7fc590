#include "gui/message_box_prompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace quorvane::gui {
namespace {

// What the box looked like when it was up, and which button the test pressed.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextInteractionFlags interaction;
};

// Waits for the next modal message box, notes it and presses `answer` on it.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            timer_.stop();
            seen_ = SeenBox{box->windowTitle(),     box->text(),       box->icon(),
                            box->standardButtons(), box->textFormat(), box->textInteractionFlags()};
            box->button(answer)->click();
        });
        timer_.start(10);
    }
    const SeenBox& seen() const { return seen_; }

  private:
    QTimer timer_;
    SeenBox seen_;
};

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
    EXPECT_EQ(answerer.seen().text, QStringLiteral(u"<b>Connection refused</b> é"));
    EXPECT_EQ(answerer.seen().format, Qt::PlainText);
    EXPECT_EQ(answerer.seen().icon, QMessageBox::Critical);
}

TEST(MessageBoxPrompt, AskYesNoTellsWhichButtonWasPressed) {
    MessageBoxPrompt prompt;
    {
        BoxAnswerer answerer(QMessageBox::Yes);
        EXPECT_TRUE(prompt.ask_yes_no("Would you like to calculate it?"));
        EXPECT_EQ(answerer.seen().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        BoxAnswerer answerer(QMessageBox::No);
        EXPECT_FALSE(prompt.ask_yes_no("Would you like to calculate it?"));
    }
}

}  // namespace
}  // namespace quorvane::gui
