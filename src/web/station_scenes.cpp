/*
 * Turns the receptions a station hears and the history it stores into a map, a chart and JSON
 * tables. Only the map draws on both; the chart and the tables read the history alone. No drawing
 * is kept: each call asks the clock and the store again, and changed() tells listeners when
 * another call is worthwhile.
 */
#include "web/station_scenes.h"

#include <QJsonArray>

#include "app/history_recorder.h"
#include "draw/history_map.h"
#include "draw/openings_chart.h"
#include "history/local_time.h"
#include "web/json_text.h"

namespace quorvane::web {
namespace {

QJsonObject reception_json(const history::Reception& reception) {
    return {{"time", QString::fromStdString(history::iso_time_text(reception.time))},
            {"callsign", json_text(reception.callsign)},
            {"locator", json_text(reception.locator)},
            {"km", reception.km},
            {"spotted", reception.spotted}};
}

}  // namespace

// feed_ takes heard_ by name here, so heard_ must stay declared before it in the class.
StationScenes::StationScenes(app::Station& station, QObject* parent)
    : QObject(parent), station_(station), feed_(heard_, station.dx(), station.options()) {
    heard_changes_ = heard_.observe_changes([this] { emit changed(); });
    // Signal to signal: a commit is passed on as changed(), just as a newly heard station is.
    if (app::HistoryRecorder* history = station_.history())
        connect(history, &app::HistoryRecorder::committed, this, &StationScenes::changed);
}

draw::MapScene StationScenes::map(history::HistoryPeriod period, int size_px) const {
    const std::string& locator = station_.options().locator;
    const app::HistoryRecorder* history = station_.history();
    if (history == nullptr)
        return draw::build_map_scene(heard_, size_px, 0, locator);
    const draw::HistoryMap drawn = draw::HistoryMap::read(
        history->store(), history::period_range(period, station_.clock().now()),
        history::period_words(period));
    return drawn.scene(heard_, size_px, 0, locator);
}

draw::Scene StationScenes::openings(history::HistoryPeriod period, int size_px) const {
    // The clock is read once, so the range of the query and the end of the axis cannot fall on
    // different sides of an hour.
    const LocalDateTime now = station_.clock().now();
    const history::TimeRange read = history::period_range(period, now);
    std::vector<history::HourOpening> hours;
    if (const app::HistoryRecorder* history = station_.history()) {
        // A failed read leaves `hours` empty, and the chart is drawn with its axis all the same.
        if (auto answer = history->store().openings(read); answer.ok())
            hours = std::move(answer.value());
    }
    // The time axis runs up to the hour of now, heard in or not.
    return draw::build_openings_chart(hours, size_px, {read.since, now});
}

QJsonObject StationScenes::best(history::HistoryPeriod period, int most_stations) const {
    const app::HistoryRecorder* history = station_.history();
    if (history == nullptr)
        return {{"failure", "This run keeps no reception history."}};
    const history::TimeRange range = history::period_range(period, station_.clock().now());
    // Both queries use the same range, and a failure of either replaces the whole answer, so no
    // half-filled tables go out.
    const auto days = history->store().best_per_day(range);
    if (!days.ok())
        return {{"failure", json_text(days.failure())}};
    const auto stations = history->store().best_per_station(range);
    if (!stations.ok())
        return {{"failure", json_text(stations.failure())}};
    QJsonArray day_rows;
    for (auto it = days.value().rbegin(); it != days.value().rend();
         ++it) {  // the latest day first
        QJsonObject row = reception_json(it->farthest);
        // The first ten characters of the ISO text are the date, as in "2026-12-15".
        row["day"] = QString::fromStdString(history::iso_time_text(it->day).substr(0, 10));
        day_rows.append(row);
    }
    QJsonArray station_rows;
    for (const history::StationBest& station : stations.value()) {
        if (station_rows.size() >= most_stations)
            break;
        QJsonObject row = reception_json(station.farthest);
        row["receptions"] = static_cast<qint64>(station.receptions);
        station_rows.append(row);
    }
    // The count is taken before the cut: with 300 stations and a limit of 100, the table has 100
    // rows and station_count says 300.
    return {{"days", day_rows},
            {"stations", station_rows},
            {"station_count", static_cast<qint64>(stations.value().size())}};
}

}  // namespace quorvane::web
