// What the queries take from the history file. The file may be damaged or edited by hand: a row
// holding a value that no reception or summary can have is left out of every answer that would
// read it, instead of being trusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::history {

// Distances are whole kilometres in 16 bits, as the DX tracker measures them.
inline constexpr std::int64_t kMostKm = 32767;
// The most a summary row may count (receptions of a station in a day, DX stations in an hour):
// far beyond what a real day holds, and small enough that a count fits an int and the sum of
// every row of a history fits 64 bits.
inline constexpr std::int64_t kMostCount = std::int64_t{1} << 30;

// SQL: `column` holds a whole number from `least` to `most`.
std::string sql_between(std::string_view column, std::int64_t least, std::int64_t most);

// SQL: the receptions row `alias` has a time within the span a history holds, a distance of
// 0..kMostKm and a bearing of 0..359.
std::string sql_usable_reception(std::string_view alias);

// True when `second` lies within the span a history holds.
bool usable_second(std::int64_t second);

}  // namespace quorvane::history
