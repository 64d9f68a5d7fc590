// Deleting old receptions, with the roll-ups they were counted in.
#pragma once

#include <cstdint>

#include "history/sqlite_db.h"

namespace quorvane::history {

// Deletes the receptions before `before` (local seconds) inside the caller's transaction, and
// builds the roll-ups of the day that holds `before` again from what remains of it. How many
// receptions went.
std::int64_t prune_receptions(Database& db, std::int64_t before);

}  // namespace quorvane::history
