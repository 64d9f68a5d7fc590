#include "history/reception_id.h"

namespace quorvane::history {
namespace {

// The first row at or after a second's first number that is not of an earlier second; past
// the last row when every row from there on is.
constexpr std::string_view kFirstRowFrom =
    "SELECT coalesce("
    " (SELECT id FROM receptions WHERE id >= ?1 AND time >= ?2 ORDER BY id LIMIT 1),"
    " max(?1, (SELECT coalesce(max(id), ?1) + 1 FROM receptions)))";

}  // namespace

std::int64_t first_row_from(Database& db, std::int64_t second) {
    const std::int64_t first = first_id_at(second);
    if (second <= kEarliestSecond || second >= kLatestSecond)
        return first;  // an open side: nothing lies beyond it
    Statement find(db, kFirstRowFrom);
    find.bind(1, first).bind(2, second);
    return find.step() ? find.integer(0) : first;
}

}  // namespace quorvane::history
