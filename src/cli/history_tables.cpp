/*
 * Formats the history's answers as plain text tables. Each function fills a Table row by row and
 * returns its text; nothing is printed here. Columns can be sized only once every row is known, so
 * Table stores the cells and lays them out in text().
 */
#include "cli/history_tables.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "history/local_time.h"

namespace quorvane::cli {
namespace {

// A table's lines, its columns as wide as their widest cell.
class Table {
  public:
    // `right` columns are aligned to the right (numbers).
    Table(std::vector<std::string> header, std::vector<bool> right) : right_(std::move(right)) {
        // The header is simply the first row, so it counts towards the widths and is aligned like
        // its column.
        rows_.push_back(std::move(header));
    }
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    std::string text() const {
        // The alignment list sets the number of columns; a row may have fewer cells but must not
        // have more, or widths would be read past its end.
        std::vector<std::size_t> widths(right_.size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].size());
        }
        std::string out;
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    line += "  ";
                // The subtraction cannot go below zero, since the widths were taken from these
                // same rows. In a right column holding 1234, the header km gets two blanks in
                // front.
                const std::string padding(widths[c] - row[c].size(), ' ');
                line += right_[c] ? padding + row[c] : row[c] + padding;
            }
            // Drops the padding after the last cell. A line of blanks alone would become empty,
            // because npos + 1 is 0.
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + "\n";
        }
        return out;
    }

  private:
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

// Callsigns and locators are text as received; a control byte in them could break a row or act on
// the terminal, so each table passes them through here.
std::string safe(const std::string& received) {
    return escape_control_bytes(received);
}

std::string bearings(int sector) {
    // The last bearing is inclusive: with 10-degree sectors, sector 3 gives 30-39.
    const int first = sector * history::kSectorDegrees;
    return std::to_string(first) + "-" + std::to_string(first + history::kSectorDegrees - 1);
}

// "2026-12-15T10:00", the hour of an hour's start.
std::string hour_text(const LocalDateTime& hour) {
    return history::iso_time_text(hour).substr(0, 16);
}

std::string day_text(const LocalDateTime& day) {
    return history::iso_time_text(day).substr(0, 10);
}

std::string clock_text(const LocalDateTime& time) {
    // Skips the date and the "T", 11 characters, since the day already stands in the row's first
    // column.
    return history::iso_time_text(time).substr(11);
}

}  // namespace

std::string coverage_table(const history::Coverage& coverage) {
    Table table({"Bearing", "km", "Callsign", "Locator", "Heard"},
                {false, true, false, false, false});
    for (int sector = 0; sector < history::kSectors; ++sector) {
        const auto& farthest = coverage[sector];
        if (!farthest) {
            // A sector without a reception keeps its row, so the table has the same bearings in
            // the same places on every run.
            table.add({bearings(sector), "-", "", "", ""});
            continue;
        }
        table.add({bearings(sector), std::to_string(farthest->km), safe(farthest->callsign),
                   safe(farthest->locator), history::iso_time_text(farthest->time)});
    }
    return table.text();
}

std::string openings_table(const std::vector<history::HourOpening>& hours) {
    Table table({"Hour", "km", "Callsign", "Locator", "DX stations"},
                {false, true, false, false, true});
    for (const history::HourOpening& hour : hours) {
        table.add({hour_text(hour.hour), std::to_string(hour.farthest.km),
                   safe(hour.farthest.callsign), safe(hour.farthest.locator),
                   std::to_string(hour.dx_stations)});
    }
    return table.text();
}

std::string best_tables(const std::vector<history::DayBest>& days,
                        const std::vector<history::StationBest>& stations) {
    Table per_day({"Day", "km", "Callsign", "Locator", "At"}, {false, true, false, false, false});
    for (const history::DayBest& day : days) {
        per_day.add({day_text(day.day), std::to_string(day.farthest.km),
                     safe(day.farthest.callsign), safe(day.farthest.locator),
                     clock_text(day.farthest.time)});
    }
    // The callsign leads here because each row stands for a station; the time keeps its date, as
    // the best receptions may fall on different days.
    Table per_station({"Callsign", "km", "Locator", "Heard", "Receptions"},
                      {false, true, false, false, true});
    for (const history::StationBest& station : stations) {
        per_station.add({safe(station.farthest.callsign), std::to_string(station.farthest.km),
                         safe(station.farthest.locator),
                         history::iso_time_text(station.farthest.time),
                         std::to_string(station.receptions)});
    }
    return "Best DX per day\n" + per_day.text() + "\nBest DX per station\n" + per_station.text();
}

}  // namespace quorvane::cli
