/*
 * Answers the range queries by joining stored summaries of whole hours or days with a roll-up
 * counted on the spot from the receptions in the window's edges. Coverage reads the sector
 * summaries itself; openings and day bests both build on hour_summaries(), and station bests on
 * station_summaries(). Up to that point the farthest receptions are known only by distance, time
 * and row number, and callsigns only by number. ReceptionLoader then fetches the full rows of the
 * winners, so an answer whose reception cannot be loaded is left out instead of being filled from
 * the next best.
 */
#include "history/queries.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "history/local_time.h"
#include "history/rollup.h"
#include "history/rollup_store.h"
#include "history/usable_rows.h"

namespace quorvane::history {
namespace {

// load() reads these columns by position, so their order must match its indexes. The joins are
// inner ones: a reception whose callsign or locator row is missing gives no row at all, just like
// one that is not there.
std::string load_reception_sql() {
    return "SELECT r.time, c.callsign, l.locator, r.km, r.bearing, r.spotted FROM receptions AS r "
           "JOIN callsigns AS c ON c.id = r.callsign_id JOIN locators AS l ON l.id = r.locator_id "
           "WHERE r.id = ?1 AND " +
           sql_usable_reception("r");
}

// Reads whole receptions by their row, for the few that a query's answer names. A summary that
// names a reception that is not there, or not usable, names nothing.
class ReceptionLoader {
  public:
    // Prepared once and run again for each reception loaded, so a query keeps one loader for its
    // whole answer.
    explicit ReceptionLoader(Database& db) : load_(db, load_reception_sql()) {}

    std::optional<Reception> load(std::int64_t id) {
        load_.bind(1, id);
        std::optional<Reception> reception;
        if (load_.step()) {
            reception.emplace();
            reception->time = from_seconds_count(load_.integer(0));
            reception->callsign = load_.bytes(1);
            reception->locator = load_.bytes(2);
            reception->km = static_cast<int>(load_.integer(3));
            reception->bearing = static_cast<int>(load_.integer(4));
            reception->spotted = load_.integer(5) != 0;
        }
        // Only one step is taken, so the run is still open here when a row was found. SQLite takes
        // new bindings only after a reset, and the next load() binds again.
        load_.reset();
        return reception;
    }

  private:
    Statement load_;
};

// The summaries of the receptions in the edge windows.
Rollup rollup_of_edges(Database& db, const std::vector<Window>& edges) {
    Rollup rollup;
    // All edges are counted into the same roll-up. Without edges it stays empty and the callers'
    // loops over it do nothing.
    for (const Window& edge : edges)
        scan_rows(db, edge, [&rollup](const RowFacts& row) { rollup.add(row); });
    return rollup;
}

// For slots that may still be empty: the first candidate fills the slot, later ones replace it
// only when they beat it.
void keep(std::optional<Farthest>& best, const Farthest& candidate) {
    if (!best || candidate.beats(*best))
        best = candidate;
}

// One hour's facts in the same shape whether they come from the stored tables or from the edges.
// The count is usable without the list, whose entries are callsign numbers and not text.
struct HourSummary {
    Farthest farthest;
    int dx_stations = 0;
    std::vector<std::int64_t> dx_callsigns;  // when asked for
};

// Adds the DX callsigns of the whole hours of `split` to those of `hours` summarised. The rows
// come in hour order, so each hour is looked up once.
void add_dx_callsigns(Database& db, const SplitRange& split,
                      std::map<std::int64_t, HourSummary>& hours) {
    Statement dx(db,
                 "SELECT hour, callsign_id FROM hour_dx WHERE hour >= ?1 AND hour < ?2 "
                 "ORDER BY hour, callsign_id");
    dx.bind(1, split.first_unit).bind(2, split.end_unit);
    // The end iterator stands for "no hour found yet" as well as "this hour has no summary".
    auto hour = hours.end();
    while (dx.step()) {
        const std::int64_t number = dx.integer(0);
        // Rows of an hour without a summary, such as one the range checks left out, leave the
        // iterator at the end. They are looked up again row by row and skipped, so this function
        // does not create hours.
        if (hour == hours.end() || hour->first != number)
            hour = hours.find(number);
        if (hour != hours.end())
            hour->second.dx_callsigns.push_back(dx.integer(1));
    }
}

// Each hour of the window that has receptions, in order; with its DX callsigns if asked.
std::map<std::int64_t, HourSummary> hour_summaries(Database& db, const Window& window,
                                                   bool with_dx_callsigns = false) {
    const SplitRange split = split_range(window, kSecondsPerHour);
    std::map<std::int64_t, HourSummary> hours;
    // Rows with a distance or count out of bounds are dropped by the query itself, before the
    // values are narrowed to int below.
    Statement whole(db,
                    "SELECT hour, km, time, reception_id, dx_stations FROM hours "
                    "WHERE hour >= ?1 AND hour < ?2 AND " +
                        sql_between("km", 0, kMostKm) + " AND " +
                        sql_between("dx_stations", 0, kMostCount));
    whole.bind(1, split.first_unit).bind(2, split.end_unit);
    while (whole.step()) {
        const Farthest farthest{static_cast<int>(whole.integer(1)), whole.integer(2),
                                whole.integer(3)};
        hours[whole.integer(0)] = {farthest, static_cast<int>(whole.integer(4)), {}};
    }
    if (with_dx_callsigns)
        add_dx_callsigns(db, split, hours);
    // Edge hours are never whole hours: their summaries stand alone.
    const Rollup edges = rollup_of_edges(db, split.edges);
    for (const auto& [hour, facts] : edges.hours()) {
        HourSummary& summary = hours[hour];
        // The edge roll-up holds the callsigns themselves, so the count is the size of that set;
        // for a whole hour it was read from the table.
        summary = {facts.farthest, static_cast<int>(facts.dx_callsigns.size()), {}};
        if (with_dx_callsigns)
            summary.dx_callsigns.assign(facts.dx_callsigns.begin(), facts.dx_callsigns.end());
    }
    return hours;
}

// One entry per callsign number over the whole window, with its receptions summed and its farthest
// one kept.
std::map<std::int64_t, Rollup::StationFacts> station_summaries(Database& db, const Window& window) {
    const SplitRange split = split_range(window, kSecondsPerDay);
    std::map<std::int64_t, Rollup::StationFacts> stations;
    // A station turns up once for each day it was heard. With 3 receptions on a whole day and 2 in
    // an edge, the first call stores 3 and the second makes it 5. The sum is right only while the
    // edges lie outside the whole days.
    auto merge = [&stations](std::int64_t callsign_id, const Rollup::StationFacts& facts) {
        const auto [it, added] = stations.try_emplace(callsign_id, facts);
        if (!added) {
            keep_farthest(it->second.farthest, facts.farthest);
            it->second.receptions += facts.receptions;
        }
    };
    Statement whole(db,
                    "SELECT callsign_id, receptions, km, time, reception_id FROM day_stations "
                    "WHERE day >= ?1 AND day < ?2 AND " +
                        sql_between("km", 0, kMostKm) + " AND " +
                        sql_between("receptions", 1, kMostCount));
    whole.bind(1, split.first_unit).bind(2, split.end_unit);
    while (whole.step()) {
        const Farthest farthest{static_cast<int>(whole.integer(2)), whole.integer(3),
                                whole.integer(4)};
        merge(whole.integer(0), {farthest, whole.integer(1)});
    }
    const Rollup edges = rollup_of_edges(db, split.edges);
    // The key's second part is the callsign number; the day is dropped, as the answer covers the
    // whole window.
    for (const auto& [key, facts] : edges.day_stations())
        merge(key.second, facts);
    return stations;
}

}  // namespace

// Finds the winner of each sector by number first and loads full receptions afterwards, at most
// one per sector.
Coverage query_coverage(Database& db, const Window& window) {
    const SplitRange split = split_range(window, kSecondsPerHour);
    std::array<std::optional<Farthest>, kSectors> best;
    // The bound on the sector keeps the index inside `best`, where at() would otherwise throw and
    // one bad row would fail the whole query.
    Statement whole(db,
                    "SELECT sector, km, time, reception_id FROM hour_sectors "
                    "WHERE hour >= ?1 AND hour < ?2 AND " +
                        sql_between("sector", 0, kSectors - 1) + " AND " +
                        sql_between("km", 0, kMostKm));
    whole.bind(1, split.first_unit).bind(2, split.end_unit);
    while (whole.step()) {
        const Farthest farthest{static_cast<int>(whole.integer(1)), whole.integer(2),
                                whole.integer(3)};
        keep(best.at(static_cast<std::size_t>(whole.integer(0))), farthest);
    }
    const Rollup edges = rollup_of_edges(db, split.edges);
    for (const auto& [key, farthest] : edges.hour_sectors())
        keep(best.at(static_cast<std::size_t>(key.second)), farthest);

    ReceptionLoader loader(db);
    Coverage coverage;
    for (std::size_t sector = 0; sector < best.size(); ++sector) {
        // A sector nobody was heard in is skipped and stays as it was initialised.
        if (best[sector])
            coverage[sector] = loader.load(best[sector]->id);
    }
    return coverage;
}

// The openings come out in hour order because the summaries are a sorted map. That map is a
// temporary used up here, so its callsign lists can be moved out.
std::vector<HourOpening> query_openings(Database& db, const Window& window) {
    ReceptionLoader loader(db);
    std::vector<HourOpening> openings;
    for (auto& [hour, summary] : hour_summaries(db, window, true)) {
        // Without its farthest reception the whole hour is left out, its DX count included.
        if (std::optional<Reception> farthest = loader.load(summary.farthest.id)) {
            openings.push_back({from_seconds_count(hour * kSecondsPerHour), std::move(*farthest),
                                summary.dx_stations, std::move(summary.dx_callsigns)});
        }
    }
    return openings;
}

// Works from hours and not days, so only partial hours have to be read reception by reception. The
// DX callsigns are not asked for, which saves reading that table.
std::vector<DayBest> query_best_per_day(Database& db, const Window& window) {
    std::map<std::int64_t, Farthest> days;
    for (const auto& [hour, summary] : hour_summaries(db, window)) {
        // Hour 49 belongs to day 2. Rounding down matters for hours before zero: hour -1 belongs
        // to day -1, where plain division would put it in day 0.
        const auto [it, added] = days.try_emplace(floor_div(hour, 24), summary.farthest);
        if (!added)
            keep_farthest(it->second, summary.farthest);
    }
    ReceptionLoader loader(db);
    std::vector<DayBest> bests;
    for (const auto& [day, farthest] : days) {
        if (std::optional<Reception> reception = loader.load(farthest.id))
            bests.push_back({from_seconds_count(day * kSecondsPerDay), std::move(*reception)});
    }
    return bests;
}

std::vector<StationBest> query_best_per_station(Database& db, const Window& window) {
    ReceptionLoader loader(db);
    std::vector<StationBest> bests;
    for (const auto& [callsign_id, facts] : station_summaries(db, window)) {
        if (std::optional<Reception> farthest = loader.load(facts.farthest.id))
            bests.push_back({std::move(*farthest), facts.receptions});
    }
    // Sorting waits until the receptions are loaded, since the summaries hold no callsign text.
    // std::sort does not keep the order of equal elements, so the callsign settles equal
    // distances.
    std::sort(bests.begin(), bests.end(), [](const StationBest& a, const StationBest& b) {
        if (a.farthest.km != b.farthest.km)
            return a.farthest.km > b.farthest.km;
        return a.farthest.callsign < b.farthest.callsign;
    });
    return bests;
}

}  // namespace quorvane::history
