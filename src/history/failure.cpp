/*
 * Sorts database failures into problem kinds and words them for the user. kind_of() looks at the
 * system's errno first and then at SQLite's code; reading_kind_of() adapts its result for a
 * history that is only read. cause_text() makes the sentence for a kind, which stop_problem()
 * extends with the notice that recording has ended and reading_problem() leaves as it is.
 * write_failure_errno() finds out whether a file-size limit explains a failed write, and answers
 * with the errno that kind_of() tests first.
 */
#include "history/failure.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

namespace quorvane::history {
namespace {

// Begins with a space because it is appended to a finished sentence.
constexpr std::string_view kStopped = " Receptions are not recorded for the rest of this run.";

// A used-up disk quota counts as a full disk.
bool is_no_room(int system_errno) {
    return system_errno == ENOSPC || system_errno == EDQUOT;
}

bool is_refused(int system_errno) {
    return system_errno == EACCES || system_errno == EPERM || system_errno == EROFS;
}

// SQLite writes in order and at most a write-ahead log frame of its largest page at a time: a
// write that the limit refused began within that distance of it.
constexpr off_t kLargestWrite = 65536 + 24;

// With a limit of 1048576 bytes, a file counts as having reached it from 983016 bytes on, which is
// 65560 less. A file that does not exist never does.
bool reaches(const std::string& path, rlim_t limit) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 &&
           static_cast<rlim_t>(st.st_size) + kLargestWrite >= limit;
}

}  // namespace

std::string_view problem_kind_name(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::kLocked:
            return "locked";
        case ProblemKind::kReadOnly:
            return "read-only";
        case ProblemKind::kMoved:
            return "moved or deleted";
        case ProblemKind::kDiskFull:
            return "disk full";
        case ProblemKind::kSizeLimit:
            return "file-size limit";
        case ProblemKind::kDamaged:
            return "damaged";
        case ProblemKind::kNotAHistory:
            return "not a history";
        case ProblemKind::kTooNew:
            return "newer layout";
        case ProblemKind::kCannotOpen:
            return "cannot open";
        case ProblemKind::kWriteFailed:
            return "write failed";
        case ProblemKind::kReadFailed:
            return "read failed";
    }
    return "unknown problem";
}

// The errno goes first because it tells the cause more exactly: an I/O error code alone would end
// up as a plain write failure.
ProblemKind kind_of(const SqlFailure& failure) {
    if (failure.system_errno() == EFBIG)
        return ProblemKind::kSizeLimit;
    if (is_no_room(failure.system_errno()))
        return ProblemKind::kDiskFull;
    if (is_refused(failure.system_errno()))
        return ProblemKind::kReadOnly;
    // The low byte is the primary code, the higher bits the extended detail: SQLITE_IOERR_WRITE,
    // 778, becomes 10, SQLITE_IOERR, and so takes the default.
    switch (failure.code() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ProblemKind::kLocked;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return ProblemKind::kReadOnly;
        case SQLITE_FULL:
            return ProblemKind::kDiskFull;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ProblemKind::kDamaged;
        case SQLITE_CANTOPEN:
            return ProblemKind::kCannotOpen;
        default:
            return ProblemKind::kWriteFailed;
    }
}

// EFBIG when the file-size limit explains the failure, else 0. Codes other than an I/O error or a
// full disk are not looked into.
int write_failure_errno(int code, const std::string& path) {
    if ((code & 0xff) != SQLITE_IOERR && (code & 0xff) != SQLITE_FULL)
        return 0;
    rlimit limit{};
    if (path.empty() || ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    // The write may have gone to the database, its write-ahead log or its rollback journal, and
    // the limit holds for each file separately.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        if (reaches(path + suffix, limit.rlim_cur))
            return EFBIG;
    }
    return 0;
}

// `detail` is used only by the kinds that show it in brackets; for the others it may be empty.
std::string cause_text(ProblemKind kind, std::string_view path, std::string_view detail) {
    const std::string file = "The reception history " + std::string(path);
    switch (kind) {
        case ProblemKind::kLocked:
            return file + " is locked by another program.";
        case ProblemKind::kReadOnly:
            return file + " is read-only.";
        case ProblemKind::kMoved:
            return file + " was moved or deleted while in use.";
        case ProblemKind::kDiskFull:
            return "The disk that holds the reception history " + std::string(path) + " is full.";
        case ProblemKind::kSizeLimit:
            return file + " has reached the file-size limit (ulimit -f).";
        case ProblemKind::kDamaged:
            return file + " is damaged.";
        case ProblemKind::kNotAHistory:
            return "The file " + std::string(path) + " is not a Quorvane reception history.";
        case ProblemKind::kTooNew:
            return file + " was written by a newer version of Quorvane (" + std::string(detail) +
                   ") and is left untouched.";
        case ProblemKind::kCannotOpen:
            return file + " cannot be opened (" + std::string(detail) + ").";
        case ProblemKind::kWriteFailed:
            return file + " cannot be written (" + std::string(detail) + ").";
        case ProblemKind::kReadFailed:
            return file + " cannot be read (" + std::string(detail) + ").";
    }
    return file + " failed (" + std::string(detail) + ").";
}

Problem stop_problem(ProblemKind kind, std::string_view path, std::string_view detail) {
    return Problem{kind, cause_text(kind, path, detail) + std::string(kStopped)};
}

// A refusal with EACCES comes from kind_of() as read-only, but to a reader it means that the file
// cannot be opened. The write failure, which is also the kind for unlisted codes, becomes a read
// failure.
ProblemKind reading_kind_of(const SqlFailure& failure) {
    switch (const ProblemKind kind = kind_of(failure)) {
        case ProblemKind::kReadOnly:
            return ProblemKind::kCannotOpen;
        case ProblemKind::kWriteFailed:
            return ProblemKind::kReadFailed;
        default:
            return kind;
    }
}

Problem reading_problem(ProblemKind kind, std::string_view path, std::string_view detail) {
    return Problem{kind, cause_text(kind, path, detail)};
}

// Fits the brackets of the kTooNew sentence: 5 and 3 give "layout 5; this version knows up to 3".
std::string too_new_detail(int found_version, int known_version) {
    return "layout " + std::to_string(found_version) + "; this version knows up to " +
           std::to_string(known_version);
}

}  // namespace quorvane::history
