// The band openings chart in a window of its own: hour by hour over a chosen period, the
// farthest reception and the number of DX stations, read from the reception history; hovering
// a bar tells its hours exactly.
#pragma once

#include <QComboBox>
#include <QWidget>

#include <vector>

#include "draw/openings_chart.h"
#include "gui/history_bar.h"
#include "gui/history_source.h"

namespace quorvane::gui {

class OpeningsWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kInitialSize = 640;
    static constexpr HistoryPeriod kInitialPeriod = HistoryPeriod::kWeek;

    // `source` must be available and outlive the window.
    explicit OpeningsWindow(HistorySource source, QWidget* parent = nullptr);

    // Shows the chart of `period` beside `map` (the window it was opened from), raised.
    void open_beside(const QWidget& map, HistoryPeriod period);

    // The chart as drawn now (read from the history again when it may have changed).
    const draw::OpeningsChart& chart();
    // What hovering at `point` (window coordinates) shows; empty where no bar is.
    QString description_at(const QPoint& point);
    // Where the chart's top left corner sits in the window.
    QPointF chart_origin() const;
    QComboBox* period_box() const { return bar_->period_box(); }
    // Why nothing can be drawn from the history, or empty.
    QString status() const { return bar_->status(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void history_changed();
    int bar_height() const;
    int chart_size() const;

    HistorySource source_;
    HistoryBar* bar_ = nullptr;
    // What was read at the last refresh: a resize draws it again without reading the file.
    std::vector<history::HourOpening> hours_;
    history::TimeRange range_;
    draw::OpeningsChart chart_;
    bool stale_ = true;
};

}  // namespace quorvane::gui
