// Tells when a field really loses the focus to another control of the window.
#pragma once

#include <QObject>
#include <functional>

namespace quorvane::gui {

// Calls `on_left` (on the next turn of the event loop, after the focus has moved) when the
// watched widget loses the focus by a click, Tab or a program's move. A focus-out because the
// window went to the background or a popup menu opened is not a leaving of the field.
class FocusOutFilter : public QObject {
    Q_OBJECT

  public:
    FocusOutFilter(QWidget* watched, std::function<void()> on_left);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> on_left_;
};

}  // namespace quorvane::gui
