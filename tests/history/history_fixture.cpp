/*
 * Makes receptions and times in December 2026 from a few numbers, and opens a second SQLite
 * connection through which a test can look at or hold the history file.
 */
#include "history/history_fixture.h"

#include <gtest/gtest.h>

namespace quorvane::history::test {

Reception heard(const std::string& callsign, int km, int bearing, int hour, int minute, int second,
                int day) {
    Reception reception;
    reception.time = at(day, hour, minute, second);
    reception.callsign = callsign;
    // The locator is fixed, so two calls with the same callsign and time make the same reception
    // to the history.
    reception.locator = "JN03AA";
    reception.km = km;
    reception.bearing = bearing;
    return reception;
}

LocalDateTime at(int day, int hour, int minute, int second) {
    return LocalDateTime{2026, 12, day, hour, minute, second, 0};
}

OtherConnection::OtherConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
}

OtherConnection::~OtherConnection() {
    sqlite3_close_v2(db_);
}

bool OtherConnection::execute(const std::string& sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    // SQLite leaves the message null on success; the text is copied before its buffer is freed.
    last_error_ = message != nullptr ? message : "";
    sqlite3_free(message);
    return code == SQLITE_OK;
}

std::int64_t OtherConnection::integer(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // Returned, along with a test failure, when the query fails or has no row.
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    } else {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return value;
}

}  // namespace quorvane::history::test
