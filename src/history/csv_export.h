// Every reception of a range as CSV (RFC 4180), streamed in pieces so that millions of rows
// never sit in one string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "history/answers.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {

inline constexpr std::string_view kCsvHeader = "time,callsign,locator,km,bearing,dx,spotted\r\n";

// Appends the field, quoted (with its quotes doubled) when it holds ',', '"', CR or LF, and
// after an apostrophe when it begins with '=', '+', '-', '@', TAB or CR (a spreadsheet formula).
void append_csv_field(std::string& line, std::string_view field);

// The header, then one line per reception in time order; the number of receptions.
std::int64_t export_csv(Database& db, const Window& window, const CsvSink& sink);

}  // namespace quorvane::history
