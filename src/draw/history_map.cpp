/*
 * Joins the answers stored for a period with the stations heard live and passes the result to the
 * map builder. Reading asks the store for the coverage, then for the best receptions; if either
 * fails, the object keeps just the failure text. Each drawing repeats the join from the kept
 * answers, so the live list may change between drawings without another read.
 */
#include "draw/history_map.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "history/history.h"

namespace quorvane::draw {
namespace {

// The most kilometres; of equal ones, the earliest (as the history picks them).
bool farther(const dx::HeardStation& a, const dx::HeardStation& b) {
    return a.km > b.km || (a.km == b.km && a.last_heard < b.last_heard);
}

dx::HeardStation station_of(const history::StationBest& best) {
    const history::Reception& farthest = best.farthest;
    return {farthest.callsign, farthest.locator, farthest.km,
            farthest.bearing,  farthest.time,    static_cast<std::uint64_t>(best.receptions)};
}

}  // namespace

dx::HeardStations period_stations(const std::vector<history::StationBest>& stored,
                                  const dx::HeardStations& live,
                                  const std::optional<LocalDateTime>& since) {
    std::vector<dx::HeardStation> joined;
    joined.reserve(stored.size() + live.stations().size());
    // The keys view the callsigns of `stored` and `live`, which outlive the map.
    std::unordered_map<std::string_view, std::size_t> index_of;
    index_of.reserve(joined.capacity());
    for (const history::StationBest& best : stored) {
        // The index is the place the station is about to take in `joined`; a repeated callsign is
        // not inserted, so its first entry stays.
        if (index_of.try_emplace(best.farthest.callsign, joined.size()).second)
            joined.push_back(station_of(best));
    }
    for (const dx::HeardStation& heard : live.stations()) {
        // Without `since` the period has no start, and every live station joins.
        if (since && heard.last_heard < *since)
            continue;
        const auto [found, added] = index_of.try_emplace(heard.callsign, joined.size());
        if (added) {
            // A live station no farther than the stored one changes nothing, neither count nor
            // time.
            joined.push_back(heard);
        } else if (dx::HeardStation& kept = joined[found->second]; heard.km > kept.km) {
            // Not written yet, or the history would hold it as the farthest: one more than it
            // counted.
            const std::uint64_t count = kept.count + 1;
            // The count is taken before this line overwrites it: stored at 300 km with 12
            // receptions and live at 450 km gives 450 km and 13.
            kept = heard;
            kept.count = count;
        }
    }
    // The best is settled before anything is recorded, since a later live station can beat a
    // stored one. On a full tie the earlier index stays.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (!best || farther(joined[i], joined[*best]))
            best = i;
    }
    dx::HeardStations stations;
    for (std::size_t i = 0; i < joined.size(); ++i)
        stations.record_measured(joined[i], best == i);
    return stations;
}

HistoryMap HistoryMap::read(const history::History& store, const history::TimeRange& range,
                            std::string period, std::string title) {
    // Coverage comes first, so its failure is the one reported and the stations are then not read.
    auto coverage = store.coverage(range);
    if (!coverage.ok())
        return HistoryMap(coverage.failure());
    auto stations = store.best_per_station(range);
    if (!stations.ok())
        return HistoryMap(stations.failure());
    return HistoryMap(range, std::move(coverage).value(), std::move(stations).value(),
                      std::move(period), std::move(title));
}

HistoryMap::HistoryMap(history::TimeRange range, history::Coverage coverage,
                       std::vector<history::StationBest> stations, std::string period,
                       std::string title)
    : range_(std::move(range)),
      coverage_(CoverageOutline{std::move(coverage), std::move(period), std::move(title)}),
      stations_(std::move(stations)) {}

MapScene HistoryMap::scene(const dx::HeardStations& live, int size_px, int range_km,
                           std::string_view own_locator) const {
    // Empty only after a failed read; a period in which nothing was heard still has its coverage
    // and takes the path below.
    if (!coverage_)
        return build_map_scene(live, size_px, range_km, own_locator);
    return build_map_scene(period_stations(stations_, live, range_.since), size_px, range_km,
                           own_locator, &*coverage_);
}

}  // namespace quorvane::draw
