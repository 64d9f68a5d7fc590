// Writes a batch of receptions, their roll-ups and the stations' last spots, inside the caller's
// transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text.h"
#include "history/last_spots.h"
#include "history/reception.h"
#include "history/reception_places.h"
#include "history/rollup_store.h"
#include "history/sqlite_db.h"

namespace quorvane::history {

class ReceptionWriter {
  public:
    // Receptions one INSERT statement takes at most.
    static constexpr std::size_t kRowsPerInsert = 32;

    explicit ReceptionWriter(Database& db);

    // What a batch came to.
    struct Written {
        std::size_t added = 0;
        std::size_t already_held = 0;  // the same second, callsign and locator was kept before
    };

    Written write(const std::vector<Reception>& batch);

    // After a rollback: numbers given out in it may not exist.
    void forget_numbers();

  private:
    // A placed reception waiting for its INSERT.
    struct Row {
        RowFacts facts;
        std::int64_t locator_id = 0;
        bool spotted = false;
        bool follows_newest = false;
    };

    void insert_pending();
    void bind_row(Statement& insert, int row, const Row& pending);

    // A dictionary table (callsigns, locators): each text stored once, by number.
    class Dictionary {
      public:
        // Numbers kept in memory at most (some 300 kB); past that the file is asked again.
        static constexpr std::size_t kMostKept = 4096;

        Dictionary(Database& db, std::string_view table, std::string_view column);
        std::int64_t number_of(std::string_view text);
        void forget() { numbers_.clear(); }

      private:
        Database& db_;
        Statement find_;
        Statement add_;
        // Looked up by string_view, without making a string of each callsign.
        std::unordered_map<std::string, std::int64_t, TransparentStringHash, std::equal_to<>>
            numbers_;
    };

    Dictionary callsigns_;
    Dictionary locators_;
    ReceptionPlaces places_;
    Statement insert_one_;
    Statement insert_many_;
    RollupStore rollups_;
    Rollup rollup_;
    LastSpotsStore last_spots_store_;
    LastSpots last_spots_;
    std::vector<Row> pending_;
};

}  // namespace quorvane::history
