// Files as the earlier layouts wrote them, for the tests and the fuzz target that open them.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::history::test {

// As the first layout wrote it: one wide row per reception, local time as text, a DX flag and
// no spot flag.
inline constexpr const char* kVersion1File = R"sql(
CREATE TABLE receptions(
    time TEXT NOT NULL,
    callsign TEXT NOT NULL,
    locator TEXT NOT NULL,
    km INTEGER NOT NULL,
    bearing INTEGER NOT NULL,
    dx INTEGER NOT NULL);
CREATE INDEX receptions_time ON receptions(time);
INSERT INTO receptions VALUES('2026-12-15 10:20:00', 'X1', 'JN03AA', 450, 95, 1);
INSERT INTO receptions VALUES('2026-12-15 10:05:00', 'X1', 'JN03AB', 460, 96, 1);
INSERT INTO receptions VALUES('2026-12-15 10:59:59', 'X2', 'IN80DK', 900, 5, 1);
INSERT INTO receptions VALUES('2026-12-15 11:00:00', 'L1', 'JN12KQ', 120, 200, 0);
INSERT INTO receptions VALUES('2026-12-16 00:30:00', 'A,B', 'JN03AA', 400, 359, 0);
PRAGMA user_version = 1;
)sql";

// The dictionaries and roll-ups as the second and third layouts made them.
inline constexpr std::string_view kDictionariesAndRollups = R"sql(
CREATE TABLE callsigns(id INTEGER PRIMARY KEY, callsign BLOB NOT NULL UNIQUE);
CREATE TABLE locators(id INTEGER PRIMARY KEY, locator BLOB NOT NULL UNIQUE);
CREATE TABLE hour_sectors(hour INTEGER NOT NULL, sector INTEGER NOT NULL, km INTEGER NOT NULL,
    time INTEGER NOT NULL, reception_id INTEGER NOT NULL, PRIMARY KEY(hour, sector))
    WITHOUT ROWID;
CREATE TABLE hours(hour INTEGER PRIMARY KEY, km INTEGER NOT NULL, time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL, dx_stations INTEGER NOT NULL);
CREATE TABLE hour_dx(hour INTEGER NOT NULL, callsign_id INTEGER NOT NULL,
    PRIMARY KEY(hour, callsign_id)) WITHOUT ROWID;
CREATE TABLE day_stations(day INTEGER NOT NULL, callsign_id INTEGER NOT NULL,
    receptions INTEGER NOT NULL, km INTEGER NOT NULL, time INTEGER NOT NULL,
    reception_id INTEGER NOT NULL, PRIMARY KEY(day, callsign_id)) WITHOUT ROWID;
)sql";

// As the second layout wrote it: receptions numbered in the order stored, an index on time,
// and roll-ups that name receptions by that number. X1 and X2 were heard in the same second at
// the same distance and sector: X1, stored first, is the farthest of both. L1 was stored last
// but heard earlier.
inline const std::string kVersion2File = std::string(kDictionariesAndRollups) + R"sql(
PRAGMA application_id = 1364611656;
PRAGMA user_version = 2;
CREATE TABLE receptions(
    id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL REFERENCES callsigns(id),
    locator_id INTEGER NOT NULL REFERENCES locators(id),
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, spotted INTEGER NOT NULL);
CREATE INDEX receptions_by_time ON receptions(time);
INSERT INTO callsigns VALUES(1, 'X1'), (2, 'X2'), (3, 'L1');
INSERT INTO locators VALUES(1, 'JN03AA'), (2, 'JN12KQ');
INSERT INTO receptions VALUES(1, 1797330000, 1, 1, 460, 95, 1), (2, 1797330000, 2, 1, 460, 96, 0),
    (3, 1797329100, 3, 2, 120, 200, 0);
INSERT INTO hour_sectors VALUES(499258, 9, 460, 1797330000, 1), (499258, 20, 120, 1797329100, 3);
INSERT INTO hours VALUES(499258, 460, 1797330000, 1, 2);
INSERT INTO hour_dx VALUES(499258, 1), (499258, 2);
INSERT INTO day_stations VALUES(20802, 1, 1, 460, 1797330000, 1),
    (20802, 2, 1, 460, 1797330000, 2), (20802, 3, 1, 120, 1797329100, 3);
)sql";

// As the third layout wrote it, in one hour from 10:00: X1 spotted, then heard again as a DX;
// X2 spotted, then heard within 400 km; N1 heard near only. Receptions are numbered second *
// 2^20 + place, and nothing but the receptions says which stations were spotted last.
inline const std::string kVersion3File = std::string(kDictionariesAndRollups) + R"sql(
PRAGMA application_id = 1364611656;
PRAGMA user_version = 3;
CREATE TABLE receptions(
    id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    callsign_id INTEGER NOT NULL REFERENCES callsigns(id),
    locator_id INTEGER NOT NULL REFERENCES locators(id),
    km INTEGER NOT NULL, bearing INTEGER NOT NULL, spotted INTEGER NOT NULL);
INSERT INTO callsigns VALUES(1, CAST('X1' AS BLOB)), (2, CAST('X2' AS BLOB)),
    (3, CAST('N1' AS BLOB));
INSERT INTO locators VALUES(1, CAST('JN03AA' AS BLOB));
INSERT INTO receptions VALUES
    (1797328800 * 1048576, 1797328800, 1, 1, 500, 90, 1),
    (1797328860 * 1048576, 1797328860, 1, 1, 520, 91, 0),
    (1797328920 * 1048576, 1797328920, 2, 1, 600, 100, 1),
    (1797328980 * 1048576, 1797328980, 2, 1, 300, 101, 0),
    (1797329040 * 1048576, 1797329040, 3, 1, 100, 200, 0);
INSERT INTO hour_sectors VALUES(499258, 9, 520, 1797328860, 1797328860 * 1048576),
    (499258, 10, 600, 1797328920, 1797328920 * 1048576),
    (499258, 20, 100, 1797329040, 1797329040 * 1048576);
INSERT INTO hours VALUES(499258, 600, 1797328920, 1797328920 * 1048576, 2);
INSERT INTO hour_dx VALUES(499258, 1), (499258, 2);
INSERT INTO day_stations VALUES(20802, 1, 2, 520, 1797328860, 1797328860 * 1048576),
    (20802, 2, 2, 600, 1797328920, 1797328920 * 1048576),
    (20802, 3, 1, 100, 1797329040, 1797329040 * 1048576);
)sql";

// As the fourth layout wrote it: the third's receptions with the stations' last spots (X1 last
// spotted at 10:00, X2 at 10:02 and heard within 400 km at 10:03), and the stations summarised
// by day only.
inline const std::string kVersion4File = std::string(kVersion3File) + R"sql(
PRAGMA user_version = 4;
CREATE TABLE last_spots(
    callsign_id INTEGER PRIMARY KEY REFERENCES callsigns(id),
    spot_time INTEGER, spot_id INTEGER, near_id INTEGER);
CREATE INDEX last_spots_by_time ON last_spots(spot_time, spot_id, near_id);
INSERT INTO last_spots VALUES(1, 1797328800, 1797328800 * 1048576, NULL),
    (2, 1797328920, 1797328920 * 1048576, 1797328980 * 1048576);
)sql";

}  // namespace quorvane::history::test
