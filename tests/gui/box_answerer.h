// Answers the next modal message box as a user would, and notes what it showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace quorvane::gui::test {

// What the box looked like when it was up.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextInteractionFlags interaction;
};

// Waits for the next modal message box and clicks `answer` on it; with QMessageBox::NoButton
// presses Enter instead, which takes the box's default button.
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
            ++boxes_;
            if (answer == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                box->button(answer)->click();
            }
        });
        timer_.start(10);
    }
    const SeenBox& seen() const { return seen_; }
    int boxes() const { return boxes_; }

  private:
    QTimer timer_;
    SeenBox seen_;
    int boxes_ = 0;
};

}  // namespace quorvane::gui::test
