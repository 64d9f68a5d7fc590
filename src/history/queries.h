// The range queries over the history file: roll-ups for whole hours and days, the receptions
// themselves for the partial ones at the edges.
#pragma once

#include <cstdint>
#include <vector>

#include "history/answers.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {

Coverage query_coverage(Database& db, const Window& window);
std::vector<HourOpening> query_openings(Database& db, const Window& window);
std::vector<DayBest> query_best_per_day(Database& db, const Window& window);
// Farthest first; of equal ones, by callsign.
std::vector<StationBest> query_best_per_station(Database& db, const Window& window);

}  // namespace quorvane::history
