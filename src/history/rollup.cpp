/*
 * Folds receptions one at a time into in-memory maps by hour and sector, hour, and day and
 * station, so that many rows become few summaries. One ordering picks the farthest in every map,
 * which makes the result independent of the order of adding.
 */
#include "history/rollup.h"

#include "history/answers.h"
#include "history/time_split.h"

namespace quorvane::history {

bool Farthest::beats(const Farthest& other) const {
    if (km != other.km)
        return km > other.km;
    if (time != other.time)
        return time < other.time;
    return id < other.id;
}

void keep_farthest(Farthest& best, const Farthest& candidate) {
    if (candidate.beats(best))
        best = candidate;
}

void Rollup::add(const RowFacts& row) {
    const Farthest candidate = Farthest::of(row);
    const std::int64_t hour = floor_div(row.time, kSecondsPerHour);
    const std::int64_t day = floor_div(row.time, kSecondsPerDay);

    // A new key starts with the candidate as its farthest; a key already there has to compare.
    const auto [sector, new_sector] =
        hour_sectors_.try_emplace({hour, sector_of(row.bearing)}, candidate);
    if (!new_sector)
        keep_farthest(sector->second, candidate);

    const auto [facts, new_hour] = hours_.try_emplace(hour, HourFacts{candidate, {}});
    if (!new_hour)
        keep_farthest(facts->second.farthest, candidate);
    // The set counts a callsign once however often it is heard in the hour.
    if (row.km > kDxAboveKm)
        facts->second.dx_callsigns.insert(row.callsign_id);

    // Starts at 0 because the increment below also counts the first reception.
    const auto [station, new_station] =
        day_stations_.try_emplace({day, row.callsign_id}, StationFacts{candidate, 0});
    if (!new_station)
        keep_farthest(station->second.farthest, candidate);
    ++station->second.receptions;
}

void Rollup::clear() {
    hour_sectors_.clear();
    hours_.clear();
    day_stations_.clear();
}

}  // namespace quorvane::history
