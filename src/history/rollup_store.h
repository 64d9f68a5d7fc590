// The roll-up tables on disk: merging a batch's summaries into them, and building them again
// from the receptions of a window (after a prune, in a migration).
#pragma once

#include <functional>

#include "history/rollup.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {

class RollupStore {
  public:
    explicit RollupStore(Database& db);

    // Adds the summaries of receptions that are not yet counted; inside the caller's transaction.
    void merge(const Rollup& rollup);

  private:
    void merge_hour(std::int64_t hour, const Rollup::HourFacts& facts);

    Statement upsert_sector_;
    Statement insert_hour_dx_;
    Statement upsert_hour_;
    Statement upsert_day_station_;
    Statement upsert_block_station_;
};

// Makes the block summaries of blocks [first_block, end_block) again from their days' summaries.
void rebuild_block_stations(Database& db, std::int64_t first_block, std::int64_t end_block);

// Every stored reception in `window`, in time order.
void scan_rows(Database& db, const Window& window,
               const std::function<void(const RowFacts&)>& visit);

// Summarises the receptions of `window` into the roll-ups, in bounded memory. The roll-up rows
// of the window's hours and days must not hold them yet.
void rebuild_rollups(Database& db, RollupStore& store, const Window& window);

}  // namespace quorvane::history
