#include "history/prune.h"

#include "history/local_time.h"
#include "history/reception_id.h"
#include "history/rollup_store.h"
#include "history/time_split.h"

namespace quorvane::history {
namespace {

void delete_rollups_before(Database& db, std::int64_t end_of_day) {
    const std::int64_t hour = end_of_day / kSecondsPerHour;
    const std::int64_t day = end_of_day / kSecondsPerDay;
    Statement(db, "DELETE FROM hour_sectors WHERE hour < ?1").bind(1, hour).run();
    Statement(db, "DELETE FROM hours WHERE hour < ?1").bind(1, hour).run();
    Statement(db, "DELETE FROM hour_dx WHERE hour < ?1").bind(1, hour).run();
    Statement(db, "DELETE FROM day_stations WHERE day < ?1").bind(1, day).run();
}

}  // namespace

std::int64_t prune_receptions(Database& db, std::int64_t before) {
    Statement remove(db, "DELETE FROM receptions WHERE id < ?1");
    remove.bind(1, first_row_from(db, before)).run();
    const std::int64_t removed = remove.changes();
    if (removed == 0)
        return 0;
    // Whole hours and days before `before` are gone; the day it falls in is partly kept, and its
    // summaries are made again from the receptions left in it.
    const std::int64_t end_of_day = -floor_div(-before, kSecondsPerDay) * kSecondsPerDay;
    delete_rollups_before(db, end_of_day);
    RollupStore rollups(db);
    rebuild_rollups(db, rollups, {before, end_of_day});
    // Whole blocks before it are gone too; the block it falls in is made again from its days.
    const std::int64_t block = floor_div(floor_div(before, kSecondsPerDay), kDaysPerBlock);
    Statement(db, "DELETE FROM block_stations WHERE block < ?1").bind(1, block).run();
    rebuild_block_stations(db, block, block + 1);
    return removed;
}

}  // namespace quorvane::history
