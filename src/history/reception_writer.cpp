/*
 * Writes batches of receptions together with the summaries they count in. For each reception,
 * write() turns callsign and locator into numbers, gets a row from places_ and queues it;
 * insert_pending() puts the queue into the table and counts its rows in memory. Those counts are
 * merged into the stored summaries after the last insert. The callsign and locator numbers stay
 * known from batch to batch, while the other working state is cleared at the start of each.
 */
#include "history/reception_writer.h"

#include "history/local_time.h"

namespace quorvane::history {
namespace {

// Must match the placeholders in insert_sql() and the bindings in bind_row().
constexpr int kColumns = 7;

// One statement for `rows` receptions: SQLite's cost per statement run is paid once for them.
std::string insert_sql(int rows) {
    std::string sql =
        "INSERT INTO receptions(id, time, callsign_id, locator_id, km, bearing, spotted) VALUES";
    for (int row = 0; row < rows; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

// Table and column are joined in as text because SQL parameters can stand only for values.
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
        // Read straight after the insert, since another insert on this connection would replace
        // it.
        number = db_.last_insert_id();
    }
    if (numbers_.size() >= kMostKept)
        numbers_.clear();  // a flood of invented callsigns must not grow it without end
    numbers_.emplace(std::string(text), number);
    return number;
}

ReceptionWriter::ReceptionWriter(Database& db)
    : callsigns_(db, "callsigns", "callsign"),
      locators_(db, "locators", "locator"),
      places_(db),
      insert_one_(db, insert_sql(1)),
      insert_many_(db, insert_sql(kRowsPerInsert)),
      rollups_(db),
      last_spots_store_(db) {}

ReceptionWriter::Written ReceptionWriter::write(const std::vector<Reception>& batch) {
    places_.forget();  // a new transaction: another program may have written since
    // These are empty after a write that returned normally, but one that threw may have left rows
    // and counts behind.
    rollup_.clear();
    last_spots_.clear();
    pending_.clear();
    Written written;
    for (const Reception& reception : batch) {
        Row row;
        row.facts.time = seconds_count(reception.time);
        row.facts.callsign_id = callsigns_.number_of(reception.callsign);
        row.locator_id = locators_.number_of(reception.locator);
        const std::optional<ReceptionPlaces::Place> place = places_.place(
            row.facts.time, {row.facts.callsign_id, row.locator_id}, reception.unique);
        if (!place) {
            ++written.already_held;
            continue;
        }
        row.facts.id = place->id;
        row.facts.km = reception.km;
        row.facts.bearing = reception.bearing;
        row.spotted = reception.spotted;
        row.follows_newest = place->follows_newest;
        // The queue keeps the order of placing, which rows that leave their number to SQLite
        // depend on.
        pending_.push_back(row);
        if (pending_.size() == kRowsPerInsert)
            insert_pending();
        ++written.added;
    }
    insert_pending();
    rollups_.merge(rollup_);
    rollup_.clear();
    last_spots_store_.merge(last_spots_);
    last_spots_.clear();
    return written;
}

// A full statement's worth in one run; fewer one by one.
void ReceptionWriter::insert_pending() {
    // The large statement has a fixed number of placeholders, so it fits only a full queue. With
    // one row more than that in a batch, the last goes through the single insert; an empty queue
    // runs nothing.
    if (pending_.size() == kRowsPerInsert) {
        for (std::size_t i = 0; i < pending_.size(); ++i)
            bind_row(insert_many_, static_cast<int>(i), pending_[i]);
        insert_many_.run();
    } else {
        for (const Row& row : pending_) {
            bind_row(insert_one_, 0, row);
            insert_one_.run();
        }
    }
    for (const Row& row : pending_) {
        rollup_.add(row.facts);  // merged only once the whole batch is written
        last_spots_.add(row.facts, row.spotted);
    }
    pending_.clear();
}

void ReceptionWriter::bind_row(Statement& insert, int row, const Row& pending) {
    // Parameters count from 1: row 0 takes 1 to 7, row 2 takes 15 to 21.
    const int first = row * kColumns;
    // SQLite then picks the largest number plus one, which must equal facts.id, as the summaries
    // refer to it. After row 41, places 42 and 43 come out right only when inserted in that order.
    if (pending.follows_newest)
        insert.bind_null(first + 1);  // SQLite appends it without a search
    else
        insert.bind(first + 1, pending.facts.id);
    insert.bind(first + 2, pending.facts.time).bind(first + 3, pending.facts.callsign_id);
    insert.bind(first + 4, pending.locator_id).bind(first + 5, pending.facts.km);
    insert.bind(first + 6, pending.facts.bearing).bind(first + 7, pending.spotted ? 1 : 0);
}

// Needed when rows added to these tables are rolled back: number_of() would go on returning their
// numbers without asking the file.
void ReceptionWriter::forget_numbers() {
    callsigns_.forget();
    locators_.forget();
}

}  // namespace quorvane::history
