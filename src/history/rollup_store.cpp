/*
 * Merges in-memory summaries into the roll-up tables through upserts that add counts and keep the
 * farther reception. Since counts are added, a reception merged twice would be counted twice. New
 * receptions arrive as a batch's summaries through merge; a rebuild scans stored receptions in
 * chunks and sends them down the same path. Block summaries can also be made again from the day
 * summaries alone. Nothing here opens a transaction, so the caller's has to hold the steps
 * together.
 */
#include "history/rollup_store.h"
#include "history/reception_id.h"
#include "history/usable_rows.h"

#include <map>
#include <optional>
#include <string>

#include "history/time_split.h"

namespace quorvane::history {
namespace {

// The condition under which a candidate row replaces the reception a roll-up row holds: more
// km, then earlier, then stored first (Farthest::beats).
std::string farther_than(const std::string& table) {
    // Each comparison is strict, so a candidate equal in all three values leaves the row alone.
    // With 500 km at second 100 held, 500 km at second 90 replaces it, and 499 km at second 90
    // does not.
    return "(excluded.km > " + table + ".km OR (excluded.km = " + table +
           ".km AND (excluded.time < " + table + ".time OR (excluded.time = " + table +
           ".time AND excluded.reception_id < " + table + ".reception_id))))";
}

// SET clauses that take the candidate's farthest reception when it is farther.
std::string take_farther(const std::string& table) {
    // SQLite evaluates every right-hand side against the row as it was before the update, so the
    // three CASEs decide alike and the km, time and id stay those of one reception.
    const std::string when = "CASE WHEN " + farther_than(table) + " THEN excluded.";
    return "km = " + when + "km ELSE " + table + ".km END, time = " + when + "time ELSE " + table +
           ".time END, reception_id = " + when + "reception_id ELSE " + table + ".reception_id END";
}

// With no count to add, the WHERE can skip the whole update when the candidate is not farther. The
// tables with counts need the CASE form instead, as their counts grow either way.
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

// Takes its parameters in the same order as the day upsert, because upsert_station binds both.
std::string upsert_block_station_sql() {
    return "INSERT INTO block_stations(block, callsign_id, receptions, km, time, reception_id) "
           "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(block, callsign_id) DO UPDATE SET "
           "receptions = block_stations.receptions + excluded.receptions, " +
           take_farther("block_stations");
}

// Adds one day's (or block's) summary of a station to its block.
void upsert_station(Statement& upsert, std::int64_t unit, std::int64_t callsign_id,
                    const Rollup::StationFacts& facts) {
    upsert.bind(1, unit).bind(2, callsign_id).bind(3, facts.receptions);
    upsert.bind(4, facts.farthest.km).bind(5, facts.farthest.time);
    upsert.bind(6, facts.farthest.id).run();
}

constexpr std::string_view kInsertHourDx =
    "INSERT OR IGNORE INTO hour_dx(hour, callsign_id) VALUES(?1, ?2)";

// Ids grow with time, so a range of ids is a range of time and the order by id is time order.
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
      upsert_day_station_(db, upsert_day_station_sql()),
      upsert_block_station_(db, upsert_block_station_sql()) {}

void RollupStore::merge(const Rollup& rollup) {
    for (const auto& [key, farthest] : rollup.hour_sectors()) {
        upsert_sector_.bind(1, key.first).bind(2, key.second).bind(3, farthest.km);
        upsert_sector_.bind(4, farthest.time).bind(5, farthest.id).run();
    }
    for (const auto& [hour, facts] : rollup.hours())
        merge_hour(hour, facts);
    for (const auto& [key, facts] : rollup.day_stations()) {
        upsert_station(upsert_day_station_, key.first, key.second, facts);
        // A day counts towards its block at the same moment, which keeps the two tables in step.
        // Days 20000 to 20015 all fall in block 1250.
        upsert_station(upsert_block_station_, floor_div(key.first, kDaysPerBlock), key.second,
                       facts);
    }
}

void RollupStore::merge_hour(std::int64_t hour, const Rollup::HourFacts& facts) {
    // A DX station counts once an hour: only the ones the hour did not have yet add to it.
    std::int64_t new_dx = 0;
    // An ignored INSERT changes no row and adds 0. If the hour holds three DX callsigns and the
    // batch brings one of them and a new one, new_dx is 1 and dx_stations becomes 4.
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
    // Both ends become the first id of their second, so a reception at window.to itself is left
    // out.
    scan.bind(1, first_row_from(db, window.from)).bind(2, first_row_from(db, window.to));
    while (scan.step()) {
        visit(RowFacts{scan.integer(0), scan.integer(1), scan.integer(2),
                       static_cast<int>(scan.integer(3)), static_cast<int>(scan.integer(4))});
    }
}

// The old rows must go first: the upsert adds to the receptions it finds, so surviving rows would
// be counted again.
void rebuild_block_stations(Database& db, std::int64_t first_block, std::int64_t end_block) {
    Statement(db, "DELETE FROM block_stations WHERE block >= ?1 AND block < ?2")
        .bind(1, first_block)
        .bind(2, end_block)
        .run();
    // Days of usable values only, as the queries read them.
    Statement days(db,
                   "SELECT day, callsign_id, receptions, km, time, reception_id FROM day_stations "
                   "WHERE day >= ?1 AND day < ?2 AND " +
                       sql_between("km", 0, kMostKm) + " AND " +
                       sql_between("receptions", 1, kMostCount) + " ORDER BY day");
    // The end stays exclusive in days too: blocks 1250 to 1252 read days 20000 to 20031.
    days.bind(1, first_block * kDaysPerBlock).bind(2, end_block * kDaysPerBlock);
    Statement upsert(db, upsert_block_station_sql());
    std::map<Rollup::DayStation, Rollup::StationFacts> blocks;  // block, callsign id
    const auto flush = [&] {
        for (const auto& [key, facts] : blocks)
            upsert_station(upsert, key.first, key.second, facts);
        blocks.clear();
    };
    std::optional<std::int64_t> block;
    while (days.step()) {
        const std::int64_t day_block = floor_div(days.integer(0), kDaysPerBlock);
        // Days come in ascending order, so a change of block means the previous one is complete
        // and can be written.
        if (block && *block != day_block)
            flush();  // one block at a time: bounded memory
        block = day_block;
        const Farthest farthest{static_cast<int>(days.integer(3)), days.integer(4),
                                days.integer(5)};
        // Starts at 0 receptions, since the sum below runs for new and known stations alike.
        const auto [it, added] =
            blocks.try_emplace({day_block, days.integer(1)}, Rollup::StationFacts{farthest, 0});
        if (!added)
            keep_farthest(it->second.farthest, farthest);
        it->second.receptions += days.integer(2);
    }
    // No later day triggers the flush of the last block. Without any days the map is empty and
    // nothing is written.
    flush();
}

// A chunk may end in the middle of an hour or day. The parts still add up, because merge sums
// receptions, compares the farthest, and counts a DX callsign only when hour_dx did not have it.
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
    // Merges what is left after the last full chunk; an empty rollup writes nothing.
    store.merge(rollup);
}

}  // namespace quorvane::history
