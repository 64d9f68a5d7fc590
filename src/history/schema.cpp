#include "history/schema.h"

#include <string>

#include "history/last_spots.h"
#include "history/reception_id.h"
#include "history/rollup_store.h"

namespace quorvane::history {
namespace {

// Version 3. Callsigns and locators are stored once each and referred to by number, which
// keeps a reception near 35 bytes on disk. Times are local seconds (see local_time.h), and a
// reception's id is its second times 2^20 plus its place in that second (see reception_id.h):
// the table itself is in time order, so that time ranges need no index to keep up at each row.
// Roll-ups, kept at every commit, summarise whole hours and days for the range queries:
//   hour_sectors  the farthest reception of each hour and 10-degree sector of bearing;
//   hours         the farthest reception of each hour, and how many DX callsigns it had;
//   hour_dx       which callsigns were heard beyond 400 km in each hour (to count them once);
//   day_stations  each callsign's receptions and farthest reception of each day.
constexpr std::string_view kCreateReceptions = R"sql(
CREATE TABLE receptions(
    id INTEGER PRIMARY KEY,
    time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL REFERENCES callsigns(id),
    locator_id INTEGER NOT NULL REFERENCES locators(id),
    km INTEGER NOT NULL,
    bearing INTEGER NOT NULL,
    spotted INTEGER NOT NULL);
)sql";

// Everything else: the dictionaries and the roll-ups.
constexpr std::string_view kCreateLayout = R"sql(
CREATE TABLE callsigns(
    id INTEGER PRIMARY KEY,
    callsign BLOB NOT NULL UNIQUE);
CREATE TABLE locators(
    id INTEGER PRIMARY KEY,
    locator BLOB NOT NULL UNIQUE);
CREATE TABLE hour_sectors(
    hour INTEGER NOT NULL,
    sector INTEGER NOT NULL,
    km INTEGER NOT NULL,
    time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL,
    PRIMARY KEY(hour, sector)) WITHOUT ROWID;
CREATE TABLE hours(
    hour INTEGER PRIMARY KEY,
    km INTEGER NOT NULL,
    time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL,
    dx_stations INTEGER NOT NULL);
CREATE TABLE hour_dx(
    hour INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL,
    PRIMARY KEY(hour, callsign_id)) WITHOUT ROWID;
CREATE TABLE day_stations(
    day INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL,
    receptions INTEGER NOT NULL,
    km INTEGER NOT NULL,
    time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL,
    PRIMARY KEY(day, callsign_id)) WITHOUT ROWID;
)sql";

// Version 4 adds each station's last spot and its last reception within 400 km, which took it
// out of the DX table (see last_spots.h): the start of a run reads the recent spots from them
// instead of from every reception since. Times are local seconds; ids are reception rows (a
// prune may have deleted them: they are only compared). The index answers the start's question
// by itself, in its order.
constexpr std::string_view kCreateLastSpots = R"sql(
CREATE TABLE last_spots(
    callsign_id INTEGER PRIMARY KEY REFERENCES callsigns(id),
    spot_time INTEGER,
    spot_id INTEGER,
    near_id INTEGER);
CREATE INDEX last_spots_by_time ON last_spots(spot_time, spot_id, near_id);
)sql";

// Version 5 summarises the stations' days again by blocks of kDaysPerBlock days (see rollup.h):
// the farthest reception of a station over months reads one row per block, not per day. Made
// where a migration from version 1 made the roll-ups already.
constexpr std::string_view kCreateBlockStations = R"sql(
CREATE TABLE IF NOT EXISTS block_stations(
    block INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL,
    receptions INTEGER NOT NULL,
    km INTEGER NOT NULL,
    time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL,
    PRIMARY KEY(block, callsign_id)) WITHOUT ROWID;
)sql";

constexpr int kVersion3 = 3;
constexpr int kVersion4 = 4;

// Version 1 kept one wide row per reception, time as text ("2026-12-15 10:16:00", local),
// callsign and locator spelled out, a DX flag, and no spot flag:
//   receptions(time TEXT, callsign TEXT, locator TEXT, km INTEGER, bearing INTEGER, dx INTEGER)
// with an index receptions_time on time. Its receptions are taken over as not spotted; the DX
// flag follows from km.
constexpr std::string_view kMoveVersion1Rows = R"sql(
ALTER TABLE receptions RENAME TO receptions_v1;
)sql";

// The SQL below numbers receptions as reception_id.h does: second * 1048576 + place.
static_assert(kIdsPerSecond == 1048576);

constexpr std::string_view kCopyVersion1Rows = R"sql(
INSERT INTO callsigns(callsign) SELECT DISTINCT CAST(callsign AS BLOB) FROM receptions_v1;
INSERT INTO locators(locator) SELECT DISTINCT CAST(locator AS BLOB) FROM receptions_v1;
INSERT INTO receptions(id, time, callsign_id, locator_id, km, bearing, spotted)
    SELECT seconds * 1048576 + ROW_NUMBER() OVER (PARTITION BY seconds ORDER BY row) - 1,
           seconds, callsign_id, locator_id, km, bearing, 0
    FROM (SELECT CAST(strftime('%s', old.time) AS INTEGER) AS seconds, old.rowid AS row,
                 c.id AS callsign_id, l.id AS locator_id, old.km AS km, old.bearing AS bearing
          FROM receptions_v1 AS old
          JOIN callsigns AS c ON c.callsign = CAST(old.callsign AS BLOB)
          JOIN locators AS l ON l.locator = CAST(old.locator AS BLOB))
    ORDER BY 1;
DROP TABLE receptions_v1;
)sql";

// Version 2 numbered receptions in the order they were stored and kept an index on time. The
// new ids keep that order within each second, so the roll-ups' choices stay as they were.
constexpr std::string_view kRenumberVersion2Rows = R"sql(
CREATE TEMP TABLE renumbered(old_id INTEGER PRIMARY KEY, new_id INTEGER NOT NULL);
INSERT INTO renumbered
    SELECT id, time * 1048576 + ROW_NUMBER() OVER (PARTITION BY time ORDER BY id) - 1
    FROM receptions;
ALTER TABLE receptions RENAME TO receptions_v2;
)sql";

constexpr std::string_view kCopyVersion2Rows = R"sql(
INSERT INTO receptions(id, time, callsign_id, locator_id, km, bearing, spotted)
    SELECT n.new_id, r.time, r.callsign_id, r.locator_id, r.km, r.bearing, r.spotted
    FROM receptions_v2 AS r JOIN renumbered AS n ON n.old_id = r.id
    ORDER BY n.new_id;
UPDATE hour_sectors SET reception_id =
    (SELECT new_id FROM renumbered WHERE old_id = hour_sectors.reception_id);
UPDATE hours SET reception_id =
    (SELECT new_id FROM renumbered WHERE old_id = hours.reception_id);
UPDATE day_stations SET reception_id =
    (SELECT new_id FROM renumbered WHERE old_id = day_stations.reception_id);
DROP TABLE receptions_v2;
DROP TABLE renumbered;
)sql";

std::string stamp_version(int version) {
    return "PRAGMA application_id = " + std::to_string(kApplicationId) +
           "; PRAGMA user_version = " + std::to_string(version) + ";";
}

bool has_version1_table(Database& db) {
    // The columns version 1 had, and no spot flag.
    return db.integer(
               "SELECT count(*) FROM pragma_table_info('receptions') WHERE name IN "
               "('time', 'callsign', 'locator', 'km', 'bearing', 'dx')") == 6 &&
           db.integer(
               "SELECT count(*) FROM pragma_table_info('receptions') "
               "WHERE name = 'spotted'") == 0;
}

}  // namespace

LayoutFound inspect_layout(Database& db) {
    const auto version = static_cast<int>(db.integer("PRAGMA user_version"));
    const std::int64_t application = db.integer("PRAGMA application_id");
    const std::int64_t objects = db.integer("SELECT count(*) FROM sqlite_schema");
    if (application != 0 && application != kApplicationId)
        return {Layout::kForeign, version};
    if (application == kApplicationId) {
        if (version > kSchemaVersion)
            return {Layout::kTooNew, version};
        if (version == 2)
            return {Layout::kVersion2, version};
        if (version == kVersion3)
            return {Layout::kVersion3, version};
        if (version == kVersion4)
            return {Layout::kVersion4, version};
        return {version == kSchemaVersion ? Layout::kCurrent : Layout::kForeign, version};
    }
    if (version == 0 && objects == 0)
        return {Layout::kEmpty, version};
    if (version == 1 && has_version1_table(db))
        return {Layout::kVersion1, version};
    return {Layout::kForeign, version};
}

void create_layout(Database& db) {
    Transaction transaction(db);
    db.execute(kCreateLayout);
    db.execute(kCreateReceptions);
    db.execute(kCreateLastSpots);
    db.execute(kCreateBlockStations);
    db.execute(stamp_version(kSchemaVersion));
    transaction.commit();
}

void migrate_from_version1(Database& db) {
    Transaction transaction(db);
    db.execute(kMoveVersion1Rows);
    db.execute(kCreateLayout);
    db.execute(kCreateReceptions);
    db.execute(kCopyVersion1Rows);
    db.execute(kCreateBlockStations);
    RollupStore rollups(db);
    rebuild_rollups(db, rollups, {kEarliestSecond, kLatestSecond});
    db.execute(stamp_version(kVersion3));
    transaction.commit();
    migrate_from_version3(db);
}

void migrate_from_version2(Database& db) {
    Transaction transaction(db);
    db.execute(kRenumberVersion2Rows);
    db.execute(kCreateReceptions);
    db.execute(kCopyVersion2Rows);
    db.execute(stamp_version(kVersion3));
    transaction.commit();
    migrate_from_version3(db);
}

void migrate_from_version3(Database& db) {
    Transaction transaction(db);
    db.execute(kCreateLastSpots);
    fill_last_spots(db);
    db.execute(stamp_version(kVersion4));
    transaction.commit();
    migrate_from_version4(db);
}

void migrate_from_version4(Database& db) {
    Transaction transaction(db);
    db.execute(kCreateBlockStations);
    rebuild_block_stations(db, floor_div(kEarliestSecond / kSecondsPerDay, kDaysPerBlock),
                           floor_div(kLatestSecond / kSecondsPerDay, kDaysPerBlock) + 1);
    db.execute(stamp_version(kSchemaVersion));
    transaction.commit();
}

void migrate_to_current(Database& db, Layout layout) {
    if (layout == Layout::kVersion1)
        migrate_from_version1(db);
    else if (layout == Layout::kVersion2)
        migrate_from_version2(db);
    else if (layout == Layout::kVersion3)
        migrate_from_version3(db);
    else if (layout == Layout::kVersion4)
        migrate_from_version4(db);
}

}  // namespace quorvane::history
