// Turning SQLite's failures into the history's problems and their texts.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "history/problem.h"

namespace quorvane::history {

// A failed SQLite call, with what the library and the system said.
class SqlFailure : public std::runtime_error {
  public:
    SqlFailure(int code, int system_errno, const std::string& message)
        : std::runtime_error(message), code_(code), system_errno_(system_errno) {}
    int code() const { return code_; }
    int system_errno() const { return system_errno_; }

  private:
    int code_;          // extended result code
    int system_errno_;  // errno of the failed system call, 0 when none
};

ProblemKind kind_of(const SqlFailure& failure);

// The errno of a write that failed with SQLite's `code` on the database file `path`, as far as
// it can be told afterwards: SQLite reports a write past the file-size limit (ulimit -f) as a
// plain I/O error, mostly without the system's EFBIG. EFBIG when the file, its -wal or its
// -journal has reached the limit; else 0.
int write_failure_errno(int code, const std::string& path);

// The first sentence: what is wrong with the file at `path`. `detail` is SQLite's own words,
// used where no plainer text fits.
std::string cause_text(ProblemKind kind, std::string_view path, std::string_view detail);

// The cause and what it means for the run: nothing more is recorded.
Problem stop_problem(ProblemKind kind, std::string_view path, std::string_view detail);

// What a failure means to a reader, which writes nothing: as kind_of(), but a refusal is one to
// open the file and any other failure one of reading.
ProblemKind reading_kind_of(const SqlFailure& failure);

// The cause alone, for a reader.
Problem reading_problem(ProblemKind kind, std::string_view path, std::string_view detail);

// The detail of kTooNew: which layout the file has and which this program knows.
std::string too_new_detail(int found_version, int known_version);

}  // namespace quorvane::history
