// The receptions map in a window of its own: follows the stations heard as they arrive and
// tells about the station under the pointer. Given the history, it draws the coverage outline
// of a chosen period too, and opens the band openings chart.
#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "common/options.h"
#include "draw/map_scene.h"
#include "dx/heard_stations.h"
#include "gui/history_bar.h"
#include "gui/history_source.h"

namespace quorvane::gui {

class OpeningsWindow;

class MapWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kInitialSize = 640;
    static constexpr HistoryPeriod kInitialPeriod = HistoryPeriod::kDay;

    // `stations` must outlive the window's paint events; the window follows its changes.
    // `own_locator` (the station's, which must outlive the window too, read at each drawing)
    // names the centre until a station is heard. An available `history` (outliving the window)
    // adds the coverage bar above the map.
    MapWindow(dx::HeardStations& stations, const std::string& own_locator,
              QWidget* parent = nullptr, HistorySource history = {});

    // What hovering at `point` (window coordinates) shows; empty where no station is.
    QString description_at(const QPoint& point);
    // The scene as drawn now.
    const draw::MapScene& scene();
    // Where the map's top left corner sits in the window.
    QPointF map_origin() const;

    // The coverage bar's controls; none without a history.
    QComboBox* period_box() const { return bar_ ? bar_->period_box() : nullptr; }
    QComboBox* range_box() const { return range_box_; }
    // Shows the period and the range `options` holds (an unknown one as the first choice) and
    // keeps each new choice there, calling `save` after it. `options` must outlive the window.
    void keep_choices_in(Options& options, std::function<void()> save);
    QString history_status() const { return bar_ ? bar_->status() : QString(); }
    // CBOpenings: the band openings chart of the map's period beside the map (made on the
    // first click, then shown again).
    void open_openings();
    OpeningsWindow* openings_window() const { return openings_window_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build_history_bar();
    void choice_made();
    int range_km() const;
    int bar_height() const;
    void stations_changed();
    void history_changed();
    const draw::CoverageOutline* coverage();

    dx::HeardStations& stations_;
    const std::string& own_locator_;
    HistorySource history_;
    std::string drawn_locator_;  // the own locator when the scene was built
    draw::MapScene scene_;
    bool stale_ = true;
    Subscription station_changes_;

    HistoryBar* bar_ = nullptr;
    QComboBox* range_box_ = nullptr;
    Options* kept_choices_ = nullptr;  // where the choices are kept between runs
    std::function<void()> save_choices_;
    OpeningsWindow* openings_window_ = nullptr;
    std::optional<draw::CoverageOutline> coverage_;
    bool coverage_stale_;  // read again at the next drawing (never without a history)
};

}  // namespace quorvane::gui
