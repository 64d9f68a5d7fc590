// Writes a batch of receptions and their roll-ups, inside the caller's transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text.h"
#include "history/reception.h"
#include "history/rollup_store.h"
#include "history/sqlite_db.h"

namespace quorvane::history {

class ReceptionWriter {
  public:
    // Receptions one INSERT statement takes at most.
    static constexpr std::size_t kRowsPerInsert = 32;

    explicit ReceptionWriter(Database& db);

    void write(const std::vector<Reception>& batch);

    // After a rollback: numbers given out in it may not exist.
    void forget_numbers();

  private:
    void insert_rows(const Reception* receptions, std::size_t rows);

    // Gives each reception its row number (see reception_id.h). What the file holds is read
    // again in each transaction, so another program writing the same file is taken into account.
    class RowNumbers {
      public:
        struct Next {
            std::int64_t id = 0;
            // One above the largest in the file: the number SQLite gives a row that names
            // none, without looking for the number first.
            bool follows_newest = false;
        };
        explicit RowNumbers(Database& db);
        Next next(std::int64_t second);
        void forget();

      private:
        std::optional<std::int64_t> last_in(std::int64_t from, std::int64_t to);

        Statement last_in_range_;
        std::optional<std::int64_t> newest_;  // the largest row number in the file
        bool newest_known_ = false;
        std::unordered_map<std::int64_t, std::int64_t> last_of_second_;
    };

    // A dictionary table (callsigns, locators): each text stored once, by number.
    class Dictionary {
      public:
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
    RowNumbers row_numbers_;
    Statement insert_one_;
    Statement insert_many_;
    RollupStore rollups_;
    Rollup rollup_;
};

}  // namespace quorvane::history
