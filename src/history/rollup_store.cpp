#include "history/rollup_store.h"
#include "history/reception_id.h"
#include "history/usable_rows.h"

#include <string>

namespace quorvane::history {
namespace {

// The condition under which a candidate row replaces the reception a roll-up row holds: more
// km, then earlier, then stored first (Farthest::beats).
std::string farther_than(const std::string& table) {
    return "(excluded.km > " + table + ".km OR (excluded.km = " + table +
           ".km AND (excluded.time < " + table + ".time OR (excluded.time = " + table +
           ".time AND excluded.reception_id < " + table + ".reception_id))))";
}

// SET clauses that take the candidate's farthest reception when it is farther.
std::string take_farther(const std::string& table) {
    const std::string when = "CASE WHEN " + farther_than(table) + " THEN excluded.";
    return "km = " + when + "km ELSE " + table + ".km END, time = " + when + "time ELSE " + table +
           ".time END, reception_id = " + when + "reception_id ELSE " + table + ".reception_id END";
}

std::string upsert_sector_sql() {
    return "INSERT INTO hour_sectors(hour, sector, km, time, reception_id) "
           "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(hour, sector) DO UPDATE SET "
           "km = excluded.km, time = excluded.time, reception_id = excluded.reception_id "
           "WHERE " +
           farther_than("hour_sectors");
}

std::string upsert_hour_sql() {
    return "INSERT INTO hours(hour, km, time, reception_id, dx_stations) "
           "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(hour) DO UPDATE SET "
           "dx_stations = hours.dx_stations + excluded.dx_stations, " +
           take_farther("hours");
}

std::string upsert_day_station_sql() {
    return "INSERT INTO day_stations(day, callsign_id, receptions, km, time, reception_id) "
           "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(day, callsign_id) DO UPDATE SET "
           "receptions = day_stations.receptions + excluded.receptions, " +
           take_farther("day_stations");
}

constexpr std::string_view kInsertHourDx =
    "INSERT OR IGNORE INTO hour_dx(hour, callsign_id) VALUES(?1, ?2)";

std::string scan_rows_sql() {
    return "SELECT id, time, callsign_id, km, bearing FROM receptions "
           "WHERE id >= ?1 AND id < ?2 AND " +
           sql_usable_reception("") + " ORDER BY id";
}

// Rows summarised in memory before they are merged: bounds a rebuild's memory.
constexpr std::size_t kRebuildChunk = 65536;

}  // namespace

RollupStore::RollupStore(Database& db)
    : upsert_sector_(db, upsert_sector_sql()),
      insert_hour_dx_(db, kInsertHourDx),
      upsert_hour_(db, upsert_hour_sql()),
      upsert_day_station_(db, upsert_day_station_sql()) {}

void RollupStore::merge(const Rollup& rollup) {
    for (const auto& [key, farthest] : rollup.hour_sectors()) {
        upsert_sector_.bind(1, key.first).bind(2, key.second).bind(3, farthest.km);
        upsert_sector_.bind(4, farthest.time).bind(5, farthest.id).run();
    }
    for (const auto& [hour, facts] : rollup.hours())
        merge_hour(hour, facts);
    for (const auto& [key, facts] : rollup.day_stations()) {
        upsert_day_station_.bind(1, key.first).bind(2, key.second).bind(3, facts.receptions);
        upsert_day_station_.bind(4, facts.farthest.km).bind(5, facts.farthest.time);
        upsert_day_station_.bind(6, facts.farthest.id).run();
    }
}

void RollupStore::merge_hour(std::int64_t hour, const Rollup::HourFacts& facts) {
    // A DX station counts once an hour: only the ones the hour did not have yet add to it.
    std::int64_t new_dx = 0;
    for (const std::int64_t callsign_id : facts.dx_callsigns) {
        insert_hour_dx_.bind(1, hour).bind(2, callsign_id).run();
        new_dx += insert_hour_dx_.changes();
    }
    upsert_hour_.bind(1, hour).bind(2, facts.farthest.km).bind(3, facts.farthest.time);
    upsert_hour_.bind(4, facts.farthest.id).bind(5, new_dx).run();
}

void scan_rows(Database& db, const Window& window,
               const std::function<void(const RowFacts&)>& visit) {
    Statement scan(db, scan_rows_sql());
    scan.bind(1, first_row_from(db, window.from)).bind(2, first_row_from(db, window.to));
    while (scan.step()) {
        visit(RowFacts{scan.integer(0), scan.integer(1), scan.integer(2),
                       static_cast<int>(scan.integer(3)), static_cast<int>(scan.integer(4))});
    }
}

void rebuild_rollups(Database& db, RollupStore& store, const Window& window) {
    Rollup rollup;
    std::size_t rows = 0;
    scan_rows(db, window, [&](const RowFacts& row) {
        rollup.add(row);
        if (++rows % kRebuildChunk == 0) {
            store.merge(rollup);
            rollup.clear();
        }
    });
    store.merge(rollup);
}

}  // namespace quorvane::history
