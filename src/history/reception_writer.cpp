#include "history/reception_writer.h"

#include <array>

#include "history/local_time.h"

namespace quorvane::history {
namespace {

constexpr int kColumns = 6;

// One statement for `rows` receptions: SQLite's cost per statement run is paid once for them.
std::string insert_sql(int rows) {
    std::string sql =
        "INSERT INTO receptions(time, callsign_id, locator_id, km, bearing, spotted) VALUES";
    for (int row = 0; row < rows; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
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

ReceptionWriter::ReceptionWriter(Database& db)
    : db_(db),
      callsigns_(db, "callsigns", "callsign"),
      locators_(db, "locators", "locator"),
      insert_one_(db, insert_sql(1)),
      insert_many_(db, insert_sql(kRowsPerInsert)),
      rollups_(db) {}

void ReceptionWriter::write(const std::vector<Reception>& batch) {
    rollup_.clear();
    for (std::size_t at = 0; at < batch.size();) {
        const std::size_t rows = batch.size() - at >= kRowsPerInsert ? kRowsPerInsert : 1;
        insert_rows(&batch[at], rows);
        at += rows;
    }
    rollups_.merge(rollup_);
    rollup_.clear();
}

// The rows of one INSERT get consecutive row ids, the next after the largest in the table:
// the last one's, counted back.
void ReceptionWriter::insert_rows(const Reception* receptions, std::size_t rows) {
    Statement& insert = rows == 1 ? insert_one_ : insert_many_;
    std::array<RowFacts, kRowsPerInsert> facts;
    for (std::size_t i = 0; i < rows; ++i) {
        const Reception& reception = receptions[i];
        RowFacts& row = facts[i];
        row.time = seconds_count(reception.time);
        row.callsign_id = callsigns_.number_of(reception.callsign);
        row.km = reception.km;
        row.bearing = reception.bearing;
        const int first = static_cast<int>(i) * kColumns;
        insert.bind(first + 1, row.time).bind(first + 2, row.callsign_id);
        insert.bind(first + 3, locators_.number_of(reception.locator)).bind(first + 4, row.km);
        insert.bind(first + 5, row.bearing).bind(first + 6, reception.spotted ? 1 : 0);
    }
    insert.run();
    const std::int64_t last = db_.last_insert_id();
    for (std::size_t i = 0; i < rows; ++i) {
        facts[i].id = last - static_cast<std::int64_t>(rows - 1 - i);
        rollup_.add(facts[i]);
    }
}

void ReceptionWriter::forget_numbers() {
    callsigns_.forget();
    locators_.forget();
}

}  // namespace quorvane::history
