// The layout of the history file, its version, and bringing an older layout up to date.
#pragma once

#include <cstdint>

#include "history/sqlite_db.h"

namespace quorvane::history {

// PRAGMA user_version of the layout this program writes.
inline constexpr int kSchemaVersion = 5;
// PRAGMA application_id: "QVRH", so that a database of another program is not taken for ours.
inline constexpr std::int64_t kApplicationId = 0x51565248;

enum class Layout {
    kEmpty,     // a new file: the current layout is to be made
    kVersion1,  // the first layout, to be migrated
    kVersion2,  // receptions numbered in the order stored, with an index on time: migrated
    kVersion3,  // without the stations' last spots: migrated
    kVersion4,  // without the stations' summaries by blocks of days: migrated
    kCurrent,
    kTooNew,   // a later program's: never written
    kForeign,  // not a history
};

struct LayoutFound {
    Layout layout = Layout::kEmpty;
    int version = 0;
};

// Reads what the file holds; writes nothing.
LayoutFound inspect_layout(Database& db);

// Makes the current layout in an empty file, or migrates an older file to it; each step in one
// transaction, so a failure leaves the file as it was or at the layout of an earlier step.
void create_layout(Database& db);
void migrate_from_version1(Database& db);  // then on as from version 3
void migrate_from_version2(Database& db);  // then on as from version 3
void migrate_from_version3(Database& db);  // then on as from version 4
void migrate_from_version4(Database& db);
// The migration an older `layout` needs; nothing for any other.
void migrate_to_current(Database& db, Layout layout);

}  // namespace quorvane::history
