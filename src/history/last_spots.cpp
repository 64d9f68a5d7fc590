/*
 * Keeps two marks per callsign, the last spot and the last near reception, so that recent spots
 * can be read without scanning the receptions. LastSpots gathers the marks of a batch in memory,
 * LastSpotsStore merges them into the last_spots table, and query_recent_spots reads them back.
 * fill_last_spots derives the same marks from receptions already stored. Which mark is later is
 * decided by reception id throughout.
 */
#include "history/last_spots.h"

#include <algorithm>
#include <string>

#include "common/dx_distance.h"
#include "history/local_time.h"
#include "history/reception_id.h"
#include "history/usable_rows.h"

namespace quorvane::history {
namespace {

// A mark is replaced only by a later one; an absent one (NULL) by any.
constexpr std::string_view kUpsert =
    "INSERT INTO last_spots(callsign_id, spot_time, spot_id, near_id) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(callsign_id) DO UPDATE SET "
    "spot_time = CASE WHEN excluded.spot_id > coalesce(last_spots.spot_id, excluded.spot_id - 1) "
    "THEN excluded.spot_time ELSE last_spots.spot_time END, "
    "spot_id = CASE WHEN excluded.spot_id > coalesce(last_spots.spot_id, excluded.spot_id - 1) "
    "THEN excluded.spot_id ELSE last_spots.spot_id END, "
    "near_id = CASE WHEN excluded.near_id > coalesce(last_spots.near_id, excluded.near_id - 1) "
    "THEN excluded.near_id ELSE last_spots.near_id END";

// The latest first, so that LIMIT keeps the latest; read from the index backwards, unsorted.
// A damaged row (a time no history holds, a spot that names no reception's place, a near mark
// that is not a number) is left out rather than trusted.
std::string recent_spots_sql() {
    // The near test is strict: a spotted reception that is itself near gives both marks the same
    // id, say 500 and 500, and the station is left out.
    return "SELECT c.callsign, s.spot_time FROM last_spots AS s "
           "JOIN callsigns AS c ON c.id = s.callsign_id "
           "WHERE s.spot_time >= ?1 AND s.spot_time < ?2 AND " +
           sql_between("s.spot_time", kEarliestSecond, kLatestSecond - 1) + " AND " +
           sql_between("s.spot_id", first_id_at(kEarliestSecond), INT64_MAX) +
           " AND (s.near_id IS NULL OR s.near_id < s.spot_id) "
           "ORDER BY s.spot_time DESC, s.spot_id DESC LIMIT ?3";
}

void keep_later(std::optional<std::int64_t>& kept, std::int64_t id) {
    if (!kept || id > *kept)
        kept = id;
}

}  // namespace

void LastSpots::add(const RowFacts& row, bool spotted) {
    if (!spotted && row.km > kDxAboveKm)
        return;  // a DX not spotted changes neither mark
    // Reached only when at least one mark will be set, so merge() never gets a station with
    // neither.
    Marks& marks = stations_[row.callsign_id];
    if (row.km <= kDxAboveKm)
        keep_later(marks.near_id, row.id);
    // Id and time change together, so spot_time belongs to the reception in spot_id even when rows
    // arrive out of order.
    if (spotted && (!marks.spot_id || row.id > *marks.spot_id)) {
        marks.spot_id = row.id;
        marks.spot_time = row.time;
    }
}

LastSpotsStore::LastSpotsStore(Database& db) : upsert_(db, kUpsert) {}

void LastSpotsStore::merge(const LastSpots& batch) {
    for (const auto& [callsign_id, marks] : batch.stations()) {
        upsert_.bind(1, callsign_id);
        // An absent mark is bound as NULL: the upsert's comparison with it is then not true, and
        // the stored mark stays.
        if (marks.spot_id)
            upsert_.bind(2, marks.spot_time).bind(3, *marks.spot_id);
        else
            upsert_.bind_null(2).bind_null(3);
        if (marks.near_id)
            upsert_.bind(4, *marks.near_id);
        else
            upsert_.bind_null(4);
        upsert_.run();
    }
}

std::vector<StationSpot> query_recent_spots(Database& db, const Window& window, std::size_t most) {
    Statement spots(db, recent_spots_sql());
    spots.bind(1, window.from).bind(2, window.to);
    // Capped because a count above INT64_MAX would turn negative, which SQLite takes as no limit.
    spots.bind(3, static_cast<std::int64_t>(std::min<std::size_t>(most, INT64_MAX)));
    std::vector<StationSpot> found;
    while (spots.step())
        found.push_back({std::string(spots.bytes(0)), from_seconds_count(spots.integer(1))});
    std::reverse(found.begin(), found.end());
    return found;
}

// Plain inserts, so the table must hold none of these callsigns yet. Receptions 10 (spotted, 900
// km) and 12 (300 km) give spot_id 10 and near_id 12; the second statement then looks up the time
// of 10.
void fill_last_spots(Database& db) {
    db.execute(
        "INSERT INTO last_spots(callsign_id, spot_time, spot_id, near_id) "
        "SELECT callsign_id, NULL, max(CASE WHEN spotted != 0 THEN id END), "
        "       max(CASE WHEN km <= " +
        std::to_string(kDxAboveKm) +
        " THEN id END) "
        "FROM receptions WHERE " +
        sql_usable_reception("") +
        " GROUP BY callsign_id "
        "HAVING max(spotted) != 0 OR min(km) <= " +
        std::to_string(kDxAboveKm) +
        "; "
        "UPDATE last_spots SET spot_time = (SELECT time FROM receptions WHERE id = spot_id) "
        "WHERE spot_id IS NOT NULL;");
}

}  // namespace quorvane::history
