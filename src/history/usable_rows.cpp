#include "history/usable_rows.h"

#include "history/time_split.h"

namespace quorvane::history {

std::string sql_between(std::string_view column, std::int64_t least, std::int64_t most) {
    // A text or a blob compares above any number, and NULL compares as nothing: neither passes.
    return std::string(column) + " BETWEEN " + std::to_string(least) + " AND " +
           std::to_string(most);
}

std::string sql_usable_reception(std::string_view alias) {
    const std::string prefix = alias.empty() ? std::string() : std::string(alias) + ".";
    return sql_between(prefix + "time", kEarliestSecond, kLatestSecond - 1) + " AND " +
           sql_between(prefix + "km", 0, kMostKm) + " AND " +
           sql_between(prefix + "bearing", 0, 359);
}

bool usable_second(std::int64_t second) {
    return second >= kEarliestSecond && second < kLatestSecond;
}

}  // namespace quorvane::history
