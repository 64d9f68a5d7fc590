// The history's answers as plain tables for a terminal: one header line, then one line per row,
// columns separated by blanks; received texts made safe for the terminal.
#pragma once

#include <string>
#include <vector>

#include "history/answers.h"

namespace quorvane::cli {

// Every sector, its bearings and the farthest reception there ("-" where none).
std::string coverage_table(const history::Coverage& coverage);

// Each hour with receptions: its farthest reception and how many DX stations it had.
std::string openings_table(const std::vector<history::HourOpening>& hours);

// The best DX of each day, then of each station, under a heading each.
std::string best_tables(const std::vector<history::DayBest>& days,
                        const std::vector<history::StationBest>& stations);

}  // namespace quorvane::cli
