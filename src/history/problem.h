// Why the history stopped recording, or cannot be read, in words the window, the trace and the
// history commands show as they are.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::history {

enum class ProblemKind {
    kLocked,       // another program holds it past the wait
    kReadOnly,     // the file, its folder or its disk refuses writes
    kMoved,        // moved, replaced or deleted while open: writes would go astray
    kDiskFull,     // no room left
    kSizeLimit,    // the file reached the largest size this program may write (ulimit -f)
    kDamaged,      // not a valid database, or its pages are corrupt
    kNotAHistory,  // a database of some other program
    kTooNew,       // a layout newer than this program knows: left untouched
    kCannotOpen,   // e.g. its folder is missing
    kWriteFailed,  // any other failure of a write
    kReadFailed,   // any other failure of a read
};

struct Problem {
    ProblemKind kind;
    std::string text;
};

std::string_view problem_kind_name(ProblemKind kind);

}  // namespace quorvane::history
