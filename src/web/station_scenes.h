// What the page draws from: the receptions map of a period from the history with the stations
// heard this run joining it, the openings chart and the best-DX tables of the history.
#pragma once

#include <QJsonObject>
#include <QObject>

#include <optional>
#include <string>

#include "app/station.h"
#include "draw/map_scene.h"
#include "dx/heard_stations.h"
#include "history/period.h"

namespace quorvane::web {

class StationScenes : public QObject {
    Q_OBJECT

  public:
    // Follows the receptions of `station` from now on; its history (if it keeps one) answers
    // the rest. The station must outlive this.
    explicit StationScenes(app::Station& station, QObject* parent = nullptr);

    // The window's map: each station at its farthest reception of `period`, the stations heard
    // this run joining them, and the coverage outline; the stations heard this run alone
    // without a history.
    draw::MapScene map(history::HistoryPeriod period, int size_px) const;
    // The openings chart of `period`, up to the hour of now. Empty hours without a history.
    draw::Scene openings(history::HistoryPeriod period, int size_px) const;
    // {"days": [...], "stations": [...]} of `period`, or {"failure": text}.
    QJsonObject best(history::HistoryPeriod period, int most_stations) const;

  signals:
    // New receptions (heard, or written into the history): what is drawn may have changed.
    void changed();

  private:
    app::Station& station_;
    dx::HeardStations heard_;
    dx::TrackerFeed feed_;
    Subscription heard_changes_;
};

}  // namespace quorvane::web
