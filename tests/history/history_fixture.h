// What the history tests share: a history file in a temporary folder, receptions made short,
// and a second connection that plays another program looking at (or holding) the same file.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "history/history.h"
#include "support/temp_dir.h"

namespace quorvane::history::test {

// A reception on 15 December 2026 (hours and minutes as given, seconds 0 unless set).
Reception heard(const std::string& callsign, int km, int bearing, int hour, int minute,
                int second = 0, int day = 15);

LocalDateTime at(int day, int hour, int minute = 0, int second = 0);

// Problems as the observer was told them.
struct ProblemLog {
    std::vector<Problem> told;
    History::ProblemObserver observer() {
        return [this](const Problem& problem) { told.push_back(problem); };
    }
};

// Another program's connection to the file, creating it when absent (no waiting for locks).
class OtherConnection {
  public:
    explicit OtherConnection(const std::string& path);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs SQL; false (with the message kept) when SQLite refuses it.
    bool execute(const std::string& sql);
    std::int64_t integer(const std::string& sql);
    const std::string& last_error() const { return last_error_; }

  private:
    sqlite3* db_ = nullptr;
    std::string last_error_;
};

class HistoryFixture : public ::testing::Test {
  protected:
    std::string path() const { return dir.file("history.db"); }
    // Receptions in the file, as another program sees them.
    std::int64_t rows_on_disk() {
        OtherConnection other(path());
        return other.integer("SELECT count(*) FROM receptions");
    }

    quorvane::test::TempDir dir;
    ProblemLog problems;
};

}  // namespace quorvane::history::test
