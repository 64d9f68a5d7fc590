#include "history/reception_writer.h"

#include <sqlite3.h>

#include "history/local_time.h"
#include "history/reception_id.h"

namespace quorvane::history {
namespace {

constexpr int kColumns = 7;

// One statement for `rows` receptions: SQLite's cost per statement run is paid once for them.
std::string insert_sql(int rows) {
    std::string sql =
        "INSERT INTO receptions(id, time, callsign_id, locator_id, km, bearing, spotted) VALUES";
    for (int row = 0; row < rows; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

std::string find_sql(std::string_view table, std::string_view column) {
    return "SELECT id FROM " + std::string(table) + " WHERE " + std::string(column) + " = ?1";
}

std::string add_sql(std::string_view table, std::string_view column) {
    return "INSERT INTO " + std::string(table) + "(" + std::string(column) + ") VALUES(?1)";
}

}  // namespace

ReceptionWriter::Dictionary::Dictionary(Database& db, std::string_view table,
                                        std::string_view column)
    : db_(db), find_(db, find_sql(table, column)), add_(db, add_sql(table, column)) {}

std::int64_t ReceptionWriter::Dictionary::number_of(std::string_view text) {
    if (const auto known = numbers_.find(text); known != numbers_.end())
        return known->second;
    // Another program may have added it since: ask the file before adding.
    find_.bind_bytes(1, text);
    std::int64_t number = 0;
    if (find_.step()) {
        number = find_.integer(0);
        find_.reset();
    } else {
        find_.reset();
        add_.bind_bytes(1, text).run();
        number = db_.last_insert_id();
    }
    numbers_.emplace(std::string(text), number);
    return number;
}

ReceptionWriter::RowNumbers::RowNumbers(Database& db)
    : last_in_range_(db,
                     "SELECT id FROM receptions WHERE id >= ?1 AND id < ?2 "
                     "ORDER BY id DESC LIMIT 1") {}

std::optional<std::int64_t> ReceptionWriter::RowNumbers::last_in(std::int64_t from,
                                                                 std::int64_t to) {
    last_in_range_.bind(1, from).bind(2, to);
    std::optional<std::int64_t> last;
    if (last_in_range_.step())
        last = last_in_range_.integer(0);
    last_in_range_.reset();
    return last;
}

ReceptionWriter::RowNumbers::Next ReceptionWriter::RowNumbers::next(std::int64_t second) {
    const std::int64_t first = first_id_at(second);
    std::int64_t id = first;
    if (const auto known = last_of_second_.find(second); known != last_of_second_.end()) {
        id = known->second + 1;
    } else {
        if (!newest_known_) {
            newest_ = last_in(first_id_at(kEarliestSecond), first_id_at(kLatestSecond) + 1);
            newest_known_ = true;
        }
        // A second after the newest row is empty; an earlier one (an older log replayed) may
        // hold rows already.
        if (newest_ && *newest_ >= first) {
            if (const auto last = last_in(first, first + kIdsPerSecond))
                id = *last + 1;
        }
    }
    if (id >= first + kIdsPerSecond)
        throw SqlFailure(SQLITE_FULL, 0, "too many receptions in one second");
    last_of_second_[second] = id;
    const bool follows_newest = newest_ && id == *newest_ + 1;
    if (!newest_ || id > *newest_)
        newest_ = id;
    return {id, follows_newest};
}

void ReceptionWriter::RowNumbers::forget() {
    last_of_second_.clear();
    newest_.reset();
    newest_known_ = false;
}

ReceptionWriter::ReceptionWriter(Database& db)
    : callsigns_(db, "callsigns", "callsign"),
      locators_(db, "locators", "locator"),
      row_numbers_(db),
      insert_one_(db, insert_sql(1)),
      insert_many_(db, insert_sql(kRowsPerInsert)),
      rollups_(db) {}

void ReceptionWriter::write(const std::vector<Reception>& batch) {
    row_numbers_.forget();  // a new transaction: another program may have written since
    rollup_.clear();
    for (std::size_t at = 0; at < batch.size();) {
        const std::size_t rows = batch.size() - at >= kRowsPerInsert ? kRowsPerInsert : 1;
        insert_rows(&batch[at], rows);
        at += rows;
    }
    rollups_.merge(rollup_);
    rollup_.clear();
}

void ReceptionWriter::insert_rows(const Reception* receptions, std::size_t rows) {
    Statement& insert = rows == 1 ? insert_one_ : insert_many_;
    for (std::size_t i = 0; i < rows; ++i) {
        const Reception& reception = receptions[i];
        RowFacts row;
        row.time = seconds_count(reception.time);
        const RowNumbers::Next number = row_numbers_.next(row.time);
        row.id = number.id;
        row.callsign_id = callsigns_.number_of(reception.callsign);
        row.km = reception.km;
        row.bearing = reception.bearing;
        const int first = static_cast<int>(i) * kColumns;
        if (number.follows_newest)
            insert.bind_null(first + 1);  // SQLite appends it without a search
        else
            insert.bind(first + 1, row.id);
        insert.bind(first + 2, row.time);
        insert.bind(first + 3, row.callsign_id);
        insert.bind(first + 4, locators_.number_of(reception.locator)).bind(first + 5, row.km);
        insert.bind(first + 6, row.bearing).bind(first + 7, reception.spotted ? 1 : 0);
        rollup_.add(row);  // merged only once the whole batch is written
    }
    insert.run();
}

void ReceptionWriter::forget_numbers() {
    callsigns_.forget();
    locators_.forget();
}

}  // namespace quorvane::history
