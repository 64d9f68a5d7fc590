/*
 * Pins down how an SQLite code and a system errno become a problem kind, and how that kind becomes
 * the sentence the user reads. kind_of and stop_problem speak for a run that records,
 * reading_kind_of and reading_problem for one that only reads. The two sides may sort the same
 * failure differently. The texts are compared whole, so a change of wording has to be made here
 * too.
 */
#include "history/failure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

namespace quorvane::history {
namespace {

// What SQLite and the system say, and the problem the user is told.
TEST(HistoryFailure, SqliteFailuresBecomeTheProblemsTheUserIsTold) {
    struct Case {
        int code;
        int system_errno;
        ProblemKind kind;
    };
    // The errno decides where the SQLite code is too broad. SQLITE_IOERR_WRITE becomes kReadOnly
    // with EROFS, kDiskFull with ENOSPC, kSizeLimit with EFBIG, and kWriteFailed with 0. Extended
    // codes such as SQLITE_BUSY_SNAPSHOT must land with their primary code.
    const Case cases[] = {
        {SQLITE_BUSY, 0, ProblemKind::kLocked},
        {SQLITE_BUSY_SNAPSHOT, 0, ProblemKind::kLocked},
        {SQLITE_LOCKED, 0, ProblemKind::kLocked},
        {SQLITE_READONLY, 0, ProblemKind::kReadOnly},
        {SQLITE_READONLY_DBMOVED, 0, ProblemKind::kReadOnly},
        {SQLITE_IOERR_WRITE, EROFS, ProblemKind::kReadOnly},
        {SQLITE_CANTOPEN, EACCES, ProblemKind::kReadOnly},
        {SQLITE_FULL, 0, ProblemKind::kDiskFull},
        {SQLITE_IOERR_WRITE, ENOSPC, ProblemKind::kDiskFull},
        {SQLITE_IOERR_FSYNC, EDQUOT, ProblemKind::kDiskFull},
        {SQLITE_IOERR_WRITE, EFBIG, ProblemKind::kSizeLimit},
        {SQLITE_CORRUPT, 0, ProblemKind::kDamaged},
        {SQLITE_CORRUPT_INDEX, 0, ProblemKind::kDamaged},
        {SQLITE_NOTADB, 0, ProblemKind::kDamaged},
        {SQLITE_CANTOPEN, ENOENT, ProblemKind::kCannotOpen},
        {SQLITE_IOERR_WRITE, 0, ProblemKind::kWriteFailed},
        {SQLITE_CONSTRAINT_NOTNULL, 0, ProblemKind::kWriteFailed},
    };
    for (const Case& c : cases) {
        // The message is the same in each case, so code and errno alone have to settle the kind.
        EXPECT_EQ(kind_of(SqlFailure(c.code, c.system_errno, "x")), c.kind)
            << c.code << " errno " << c.system_errno;
    }
}

TEST(HistoryFailure, EachProblemSaysWhatIsWrongAndThatNothingMoreIsRecorded) {
    const std::string path = "/home/op/.config/Quorvane/history.db";
    struct Case {
        ProblemKind kind;
        std::string detail;
        std::string text;
    };
    const std::string end = " Receptions are not recorded for the rest of this run.";
    // The detail is empty for kinds whose sentence has no place for it. too_new_detail takes the
    // layout of the file first and the newest known layout second. kMoved, kNotAHistory and
    // kTooNew come from no code in the table above, so here they are checked by kind alone.
    const Case cases[] = {
        {ProblemKind::kLocked, "",
         "The reception history " + path + " is locked by another program." + end},
        {ProblemKind::kReadOnly, "", "The reception history " + path + " is read-only." + end},
        {ProblemKind::kMoved, "",
         "The reception history " + path + " was moved or deleted while in use." + end},
        {ProblemKind::kDiskFull, "",
         "The disk that holds the reception history " + path + " is full." + end},
        {ProblemKind::kSizeLimit, "",
         "The reception history " + path + " has reached the file-size limit (ulimit -f)." + end},
        {ProblemKind::kDamaged, "", "The reception history " + path + " is damaged." + end},
        {ProblemKind::kNotAHistory, "",
         "The file " + path + " is not a Quorvane reception history." + end},
        {ProblemKind::kTooNew, too_new_detail(3, 2),
         "The reception history " + path +
             " was written by a newer version of Quorvane (layout 3; this version knows up "
             "to 2) and is left untouched." +
             end},
        {ProblemKind::kCannotOpen, "unable to open database file",
         "The reception history " + path + " cannot be opened (unable to open database file)." +
             end},
        {ProblemKind::kWriteFailed, "disk I/O error",
         "The reception history " + path + " cannot be written (disk I/O error)." + end},
    };
    for (const Case& c : cases) {
        const Problem problem = stop_problem(c.kind, path, c.detail);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.text, c.text) << problem_kind_name(c.kind);
    }
}

// A reader writes nothing: a refusal is one to open the file, any other failure one of reading,
// and nothing is said of recording.
TEST(HistoryFailure, ForAReaderFailuresSpeakOfReadingOnly) {
    const std::string path = "/media/backup/history.sqlite";
    struct Case {
        int code;
        int system_errno;
        ProblemKind kind;
        std::string text;
    };
    // SQLITE_CANTOPEN with EACCES counts as kReadOnly for the recorder above, but a reader has no
    // need to write, so here it is kCannotOpen.
    const Case cases[] = {
        {SQLITE_CANTOPEN, EACCES, ProblemKind::kCannotOpen,
         "The reception history " + path + " cannot be opened (unable to open database file)."},
        {SQLITE_IOERR_READ, 0, ProblemKind::kReadFailed,
         "The reception history " + path + " cannot be read (disk I/O error)."},
        {SQLITE_CORRUPT, 0, ProblemKind::kDamaged,
         "The reception history " + path + " is damaged."},
        {SQLITE_BUSY, 0, ProblemKind::kLocked,
         "The reception history " + path + " is locked by another program."},
    };
    for (const Case& c : cases) {
        // sqlite3_errstr supplies the words in parentheses: SQLITE_IOERR_READ gives "disk I/O
        // error".
        const SqlFailure failure(c.code, c.system_errno, sqlite3_errstr(c.code));
        const ProblemKind kind = reading_kind_of(failure);
        EXPECT_EQ(kind, c.kind) << c.code;
        // The detail is handed over for every kind, yet the sentences for kDamaged and kLocked
        // must leave it out.
        const Problem problem = reading_problem(kind, path, failure.what());
        EXPECT_EQ(problem.text, c.text);
    }
}

}  // namespace
}  // namespace quorvane::history
