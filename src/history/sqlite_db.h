// A thin hold on SQLite's C interface: the connection, prepared statements and transactions,
// each released by its destructor; every failure is thrown as SqlFailure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "history/failure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane::history {

// How a database is opened.
enum class OpenMode {
    kReadWrite,
    kCreate,      // read and write, made when absent
    kReadOnly,    // never written; SQLite may still make the -wal and -shm files beside it
    kUnchanging,  // never written, nothing made beside it, no locks: for a file nobody writes now
    kPrivate,     // a new, empty database of this connection alone, deleted when it is closed
};

class Database {
  public:
    // Opens `path` as `mode` says (`path` is not used for kPrivate); throws on failure.
    Database(const std::string& path, OpenMode mode);
    // Opens (creating when `create`) the file for reading and writing; throws on failure.
    Database(const std::string& path, bool create)
        : Database(path, create ? OpenMode::kCreate : OpenMode::kReadWrite) {}
    ~Database();
    Database(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database& operator=(Database&&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs one or more statements that return no rows.
    void execute(std::string_view sql);
    // The single integer a statement such as "PRAGMA user_version" answers.
    std::int64_t integer(std::string_view sql);
    // Waits this long for another connection's lock before failing with SQLITE_BUSY.
    void set_busy_wait(int milliseconds);
    // Replaces everything `target` holds with a copy of this database.
    void copy_to(Database& target);
    std::int64_t last_insert_id() const;
    std::int64_t changes() const;

    // The failure of the last call on this connection, as thrown.
    [[noreturn]] void fail(int code) const;

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQL's ?1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind_bytes(int index, std::string_view bytes);
    Statement& bind_null(int index);
    // True while a row is there to read; false at the end.
    bool step();
    // Runs a statement that returns no rows, and makes it ready for the next bindings.
    void run();
    void reset();
    // Rows the last run changed.
    std::int64_t changes() const { return db_.changes(); }

    std::int64_t integer(int column) const;
    std::string_view bytes(int column) const;

  private:
    Database& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE (the write lock at once, so a busy database fails here and not half way);
// rolled back unless commit() was reached.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool open_ = true;
};

}  // namespace quorvane::history
