// The receptions map in a window of its own: follows the stations heard as they arrive and
// tells about the station under the pointer.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "dx/heard_stations.h"
#include "dx/map_scene.h"

namespace quorvane::gui {

class MapWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kInitialSize = 640;

    // `stations` must outlive the window's paint events; the window follows its changes.
    // `own_locator` (the station's, which must outlive the window too, read at each drawing)
    // names the centre until a station is heard.
    MapWindow(dx::HeardStations& stations, const std::string& own_locator,
              QWidget* parent = nullptr);

    // What hovering at `point` (window coordinates) shows; empty where no station is.
    QString description_at(const QPoint& point);
    // The scene as drawn now.
    const dx::MapScene& scene();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointF map_origin() const;
    void stations_changed();

    dx::HeardStations& stations_;
    const std::string& own_locator_;
    std::string drawn_locator_;  // the own locator when the scene was built
    dx::MapScene scene_;
    bool stale_ = true;
    Subscription station_changes_;
};

}  // namespace quorvane::gui
