// Each station's last spot and its last reception within 400 km (which took it out of the DX
// table), kept as receptions are written: the start of a run reads the spots of the last
// minutes from them, at a cost that does not grow with the receptions kept since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "history/answers.h"
#include "history/rollup.h"
#include "history/sqlite_db.h"
#include "history/time_split.h"

namespace quorvane::history {

// What a batch of receptions says of the stations in it.
class LastSpots {
  public:
    struct Marks {
        std::optional<std::int64_t> spot_id;  // the last spotted reception's row
        std::int64_t spot_time = 0;           // and its local second
        std::optional<std::int64_t> near_id;  // the last reception within 400 km
    };

    void add(const RowFacts& row, bool spotted);
    void clear() { stations_.clear(); }
    const std::unordered_map<std::int64_t, Marks>& stations() const { return stations_; }

  private:
    std::unordered_map<std::int64_t, Marks> stations_;  // by callsign id
};

// The table on disk.
class LastSpotsStore {
  public:
    explicit LastSpotsStore(Database& db);
    // Adds what a batch says, keeping the later of each mark; inside the caller's transaction.
    void merge(const LastSpots& batch);

  private:
    Statement upsert_;
};

// The last spot of each callsign spotted within `window` and not heard within 400 km after it:
// the `most` latest of them, earliest first (of equal times, in the order they were kept).
std::vector<StationSpot> query_recent_spots(Database& db, const Window& window, std::size_t most);

// Fills the table from the receptions (a file that had none).
void fill_last_spots(Database& db);

}  // namespace quorvane::history
