// The bar above a picture drawn from the reception history: the period choice, why nothing can
// be read, and when to read again.
#pragma once

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "gui/history_period.h"
#include "gui/history_source.h"

namespace quorvane::gui {

// Tells changed() when what the window draws from the history should be read again: when the
// period is chosen, when the recorder has written, when the bar is shown, and every
// kHistoryRefreshMs while it is shown (a period that ends now moves on).
class HistoryBar : public QWidget {
    Q_OBJECT

  public:
    // The names are the objects' names of the period box and of the status label. `source`
    // must be available and outlive the bar.
    HistoryBar(const QString& label, const char* period_box_name, const char* status_name,
               HistoryPeriod initial, HistorySource source, QWidget* parent);

    QComboBox* period_box() const { return period_box_; }
    HistoryPeriod period() const { return period_of(*period_box_); }
    // Why nothing can be drawn from the history, or empty.
    QString status() const { return status_->text(); }
    void set_status(const QString& text) { status_->setText(text); }
    // Puts a window's own control at the end of the bar.
    void add_control(QWidget* control);
    // Lays the window's own controls out beside the period, or on a row below it when the bar
    // is narrower than one row needs. Called before the bar's height is asked for.
    void fit_to_width(int width);

  signals:
    void changed();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QBoxLayout* rows_ = nullptr;
    QHBoxLayout* own_controls_ = nullptr;
    QComboBox* period_box_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer refresh_;
};

}  // namespace quorvane::gui
