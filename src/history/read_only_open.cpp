#include "history/read_only_open.h"

#include <sqlite3.h>
#include <unistd.h>

#include <utility>

#include "history/failure.h"
#include "history/schema.h"

namespace quorvane::history {
namespace {

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// SQLite reads a file of the write-ahead log only beside its -shm file, and makes that when it
// is missing, which fails in a folder that cannot be written. A file without a -wal file has no
// program writing it now (a backup, another user's station): it is then read as it stands.
Database open_file(const std::string& path, int busy_wait_ms, LayoutFound& found) {
    try {
        Database db(path, OpenMode::kReadOnly);
        db.set_busy_wait(busy_wait_ms);
        found = inspect_layout(db);
        return db;
    } catch (const SqlFailure& failure) {
        const int code = failure.code() & 0xff;
        if ((code != SQLITE_READONLY && code != SQLITE_CANTOPEN) || !exists(path) ||
            exists(path + "-wal"))
            throw;
    }
    Database db(path, OpenMode::kUnchanging);
    found = inspect_layout(db);
    return db;
}

// A private database of the current layout that holds what `file` holds.
Database brought_up_to_date(Database& file, Layout layout) {
    Database copy({}, OpenMode::kPrivate);
    if (layout == Layout::kEmpty) {
        create_layout(copy);
        return copy;
    }
    file.copy_to(copy);
    migrate_to_current(copy, layout);
    return copy;
}

}  // namespace

ReadOnlyOpening open_for_reading(const std::string& path, int busy_wait_ms) {
    try {
        LayoutFound found;
        Database file = open_file(path, busy_wait_ms, found);
        switch (found.layout) {
            case Layout::kCurrent:
                return {std::move(file), std::nullopt};
            case Layout::kTooNew:
                return {std::nullopt,
                        reading_problem(ProblemKind::kTooNew, path,
                                        too_new_detail(found.version, kSchemaVersion))};
            case Layout::kForeign:
                return {std::nullopt, reading_problem(ProblemKind::kNotAHistory, path, "")};
            default:
                return {brought_up_to_date(file, found.layout), std::nullopt};
        }
    } catch (const SqlFailure& failure) {
        return {std::nullopt, reading_problem(reading_kind_of(failure), path, failure.what())};
    }
}

}  // namespace quorvane::history
