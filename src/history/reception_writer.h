// Writes a batch of receptions and their roll-ups, inside the caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/reception.h"
#include "history/rollup_store.h"
#include "history/sqlite_db.h"

namespace quorvane::history {

class ReceptionWriter {
  public:
    explicit ReceptionWriter(Database& db);

    void write(const std::vector<Reception>& batch);

    // After a rollback: numbers given out in it may not exist.
    void forget_numbers();

  private:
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
        std::unordered_map<std::string, std::int64_t> numbers_;
    };

    Database& db_;
    Dictionary callsigns_;
    Dictionary locators_;
    Statement insert_;
    RollupStore rollups_;
    Rollup rollup_;
};

}  // namespace quorvane::history
