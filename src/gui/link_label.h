// A label drawn as a web link (blue, underlined) that acts on a click, or on Enter or Space
// once Tab has brought the focus to it.
#pragma once

#include <QLabel>

namespace quorvane::gui {

class LinkLabel : public QLabel {
    Q_OBJECT

  public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane::gui
