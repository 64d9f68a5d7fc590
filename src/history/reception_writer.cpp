#include "history/reception_writer.h"

#include "history/local_time.h"

namespace quorvane::history {
namespace {

constexpr std::string_view kInsertReception =
    "INSERT INTO receptions(time, callsign_id, locator_id, km, bearing, spotted) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6)";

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
    const std::string key(text);
    if (const auto known = numbers_.find(key); known != numbers_.end())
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
    numbers_.emplace(key, number);
    return number;
}

ReceptionWriter::ReceptionWriter(Database& db)
    : db_(db),
      callsigns_(db, "callsigns", "callsign"),
      locators_(db, "locators", "locator"),
      insert_(db, kInsertReception),
      rollups_(db) {}

void ReceptionWriter::write(const std::vector<Reception>& batch) {
    rollup_.clear();
    for (const Reception& reception : batch) {
        RowFacts row;
        row.time = seconds_count(reception.time);
        row.callsign_id = callsigns_.number_of(reception.callsign);
        row.km = reception.km;
        row.bearing = reception.bearing;
        insert_.bind(1, row.time).bind(2, row.callsign_id);
        insert_.bind(3, locators_.number_of(reception.locator)).bind(4, row.km);
        insert_.bind(5, row.bearing).bind(6, reception.spotted ? 1 : 0).run();
        row.id = db_.last_insert_id();
        rollup_.add(row);
    }
    rollups_.merge(rollup_);
    rollup_.clear();
}

void ReceptionWriter::forget_numbers() {
    callsigns_.forget();
    locators_.forget();
}

}  // namespace quorvane::history
