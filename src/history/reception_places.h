// Where each new reception goes in the table (see reception_id.h), and whether the history holds
// it already: the same second, callsign and locator.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_set>

#include "history/sqlite_db.h"

namespace quorvane::history {

class ReceptionPlaces {
  public:
    // What makes two receptions of one second the same.
    struct Key {
        std::int64_t callsign_id = 0;
        std::int64_t locator_id = 0;
        bool operator==(const Key&) const = default;
    };
    struct Place {
        std::int64_t id = 0;
        // One above the largest row so far: the number SQLite gives a row that names none,
        // without looking for the number first.
        bool follows_newest = false;
    };

    explicit ReceptionPlaces(Database& db);

    // The row of a reception of `second`; nothing when `unique` and the history (or this
    // transaction) holds `key` in that second already. Throws when the second has no place left
    // before the receptions of a later second already kept.
    std::optional<Place> place(std::int64_t second, const Key& key, bool unique);

    // A new transaction: another program may have written since, and a rolled back one's rows
    // are not there.
    void forget();

  private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            return static_cast<std::size_t>(key.callsign_id * 0x9E3779B97F4A7C15ULL) ^
                   static_cast<std::size_t>(key.locator_id);
        }
    };
    // A second this transaction has placed receptions in, or looked at.
    struct Second {
        std::int64_t next = 0;              // its next free row
        std::optional<std::int64_t> limit;  // the first row of a later second, when there is one
        std::optional<std::int64_t> first;  // its first row placed in this transaction
        std::unordered_set<Key, KeyHash> held;  // keys it holds (those of the file once loaded)
        bool file_keys_loaded = false;
    };
    using Seconds = std::map<std::int64_t, Second>;

    Seconds::iterator second_at(std::int64_t second);
    Second opened(std::int64_t second, Seconds::iterator after);
    void load_newest();
    void load_file_keys(std::int64_t second, Second& state);
    void placed(Seconds::iterator at, std::int64_t id);

    Statement newest_row_;
    Statement first_later_;
    Statement last_before_;
    Statement keys_of_second_;
    bool newest_known_ = false;
    std::optional<std::int64_t> newest_id_;  // the largest row, of the file or placed since
    std::int64_t newest_second_ = 0;         // its second
    std::optional<std::int64_t> newest_in_file_second_;
    Seconds seconds_;
    Seconds::iterator last_used_ = seconds_.end();
};

}  // namespace quorvane::history
