/*
 * Wraps SQLite's C interface in owning types: a connection, a prepared statement and a
 * transaction. Failed calls go through Database::fail, which turns the connection's last error
 * into an SqlFailure, so it has to run before another call replaces that error. A statement is
 * bound, stepped and then reset before it is bound again; run does the last two together. A
 * transaction not committed is rolled back when it goes out of scope.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace quorvane::history {

namespace {

// A file URI that SQLite reads back as `path` (which may hold '?', '#' or '%').
std::string file_uri(const std::string& path, std::string_view parameters) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    std::string uri = "file://";
    for (const char c : error ? path : absolute) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 ||
            std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri.push_back(c);
        } else {
            char escaped[4];
            // The cast keeps bytes above 127 from being negative, which would print more than two
            // digits and be cut off by the buffer.
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
    }
    return uri + "?" + std::string(parameters);
}

}  // namespace

Database::Database(const std::string& path, OpenMode mode) {
    // Without SQLite's own mutex, a connection must not be used by two threads at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    switch (mode) {
        case OpenMode::kReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::kCreate:
        case OpenMode::kPrivate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case OpenMode::kReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::kUnchanging:
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            // SQLite then takes no locks and looks for no changes, so the file must not change
            // while it is open.
            name = file_uri(path, "immutable=1");
            break;
    }
    if (mode == OpenMode::kPrivate)
        name.clear();  // SQLite's temporary database: in memory, spilled to a deleted file
    const int code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (db_ != nullptr)
        sqlite3_extended_result_codes(db_, 1);
    if (code != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the handle is closed here,
        // after its message has been read. A null handle means SQLite could not allocate one.
        const SqlFailure failure(code, db_ ? sqlite3_system_errno(db_) : 0,
                                 db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close(db_);
        throw failure;
    }
}

Database::~Database() {
    // Tolerates the null handle of a moved-from object, and puts off the real close while
    // statements are still unfinalized.
    sqlite3_close_v2(db_);
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

void Database::execute(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

std::int64_t Database::integer(std::string_view sql) {
    Statement statement(*this, sql);
    // No row gives 0, and so does a NULL value.
    return statement.step() ? statement.integer(0) : 0;
}

void Database::set_busy_wait(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

void Database::copy_to(Database& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.db_, "main", db_, "main");
    if (backup == nullptr)
        target.fail(sqlite3_errcode(target.db_));
    // -1 copies all remaining pages in one step.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);  // leaves its failure with `target`
    // Both results count: a step stopped by a busy or locked database is not reported by finish.
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        target.fail(finished != SQLITE_OK ? finished : stepped);
}

std::int64_t Database::last_insert_id() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Database::changes() const {
    return sqlite3_changes64(db_);
}

void Database::fail(int code) const {
    const int extended = sqlite3_extended_errcode(db_);
    const int result = extended != SQLITE_OK ? extended : code;
    int system_errno = sqlite3_system_errno(db_);
    // When SQLite has no system error to offer, one is derived from the result code and the main
    // file's name.
    if (system_errno == 0) {
        const char* file = sqlite3_db_filename(db_, "main");
        system_errno = write_failure_errno(result, file != nullptr ? file : "");
    }
    throw SqlFailure(result, system_errno, sqlite3_errmsg(db_));
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    // Compiles only the first statement in the text; execute is the one that runs several.
    const int code = sqlite3_prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK)
        db_.fail(code);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK)
        db_.fail(code);
    return *this;
}

Statement& Statement::bind_null(int index) {
    const int code = sqlite3_bind_null(statement_, index);
    if (code != SQLITE_OK)
        db_.fail(code);
    return *this;
}

Statement& Statement::bind_bytes(int index, std::string_view bytes) {
    // A null pointer would bind NULL; an empty text is still a value.
    const char* data = bytes.data() != nullptr ? bytes.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's may go once this returns.
    const int code = sqlite3_bind_blob(statement_, index, data, static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        db_.fail(code);
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The reset makes the statement usable again and keeps its error on the connection for fail to
    // read.
    sqlite3_reset(statement_);
    db_.fail(code);
}

void Statement::run() {
    while (step()) {
    }
    // SQLite refuses new bindings on a stepped statement until it is reset. The old bindings
    // survive the reset.
    reset();
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string_view Statement::bytes(int column) const {
    // The view points into SQLite's memory and ends with the next step, reset or destruction of
    // the statement. NULL and a zero-length blob both come back empty.
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    if (data == nullptr)
        return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

Transaction::Transaction(Database& db) : db_(db) {
    // Takes the write lock at once, so another writer shows up here and not halfway through the
    // work.
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Calls SQLite directly and ignores the result, as execute could throw from a destructor.
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.execute("COMMIT");
    // Cleared only after COMMIT succeeded; if it throws, the destructor still rolls back.
    open_ = false;
}

}  // namespace quorvane::history
