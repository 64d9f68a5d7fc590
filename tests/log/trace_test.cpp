/*
 * Exercises a trace log that stamps each line with the clock's time and passes it to a file, to
 * observers or to both. The fixture supplies a clock that moves only when set, so whole lines can
 * be compared. The switch in the options is looked at on each write, which lets a test turn
 * tracing on after the log is built.
 */
#include "log/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::log {
namespace {

using test::read_file;
using test::TempDir;

// Trace is built from clock, options and folder, so it has to be declared after them. It sees
// later changes to the clock and the options, so both must outlive it.
struct TraceFixture : ::testing::Test {
    TempDir dir;
    ManualClock clock{{2026, 3, 5, 14, 7, 9, 7}};
    Options options;
    std::string folder = dir.file("Quorvane");
    Trace trace{clock, options, folder};

    void SetUp() override { ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0); }
};

TEST_F(TraceFixture, OffWritesNothingAndCreatesNoFile) {
    trace.write_trace("hello");
    EXPECT_FALSE(std::filesystem::exists(trace.path()));
    EXPECT_FALSE(trace.wanted());
}

TEST_F(TraceFixture, OnAppendsStampedCrLfLinesWithTheTextUnchanged) {
    options.trace = true;
    trace.write_trace("first");
    clock.set({2026, 3, 5, 14, 7, 10, 45});
    // A line break inside the text is not escaped; only the closing CR LF is added, so one call
    // can fill two lines of the file.
    trace.write_trace("two\r\nlines");
    EXPECT_EQ(read_file(trace.path()),
              "05/03/2026 14:07:09.007 first\r\n05/03/2026 14:07:10.045 two\r\nlines\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(trace.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceFixture, FolderDeletedWhileRunningIsCreatedAgain) {
    options.trace = true;
    trace.write_trace("before");
    // This takes the file along with the folder, which is why only "after" is found below.
    std::filesystem::remove_all(folder);
    trace.write_trace("after");
    EXPECT_EQ(read_file(trace.path()), "05/03/2026 14:07:09.007 after\r\n");
}

TEST_F(TraceFixture, UnwritableFileIsDroppedQuietlyAndLaterLinesArrive) {
    options.trace = true;
    trace.write_trace("one");
    ASSERT_EQ(::chmod(trace.path().c_str(), 0400), 0);
    if (::geteuid() == 0) {
        // root ignores file modes; a folder in the file's place makes the open fail instead.
        std::filesystem::remove(trace.path());
        std::filesystem::create_directory(trace.path());
        trace.write_trace("lost");
        std::filesystem::remove(trace.path());
    } else {
        trace.write_trace("lost");
        ASSERT_EQ(::chmod(trace.path().c_str(), 0600), 0);
    }
    trace.write_trace("later");
    // The root branch also removed the line "one" with the file, so the checks search for words
    // instead of comparing the whole text.
    EXPECT_EQ(read_file(trace.path()).find("lost"), std::string::npos);
    EXPECT_NE(read_file(trace.path()).find("later"), std::string::npos);
}

TEST_F(TraceFixture, MirrorSeesLinesEvenWhenTracingIsOff) {
    std::vector<std::string> mirrored;
    Subscription lines =
        trace.observe_lines([&](std::string_view line) { mirrored.emplace_back(line); });
    // An observer alone makes the trace wanted, with the option still off; once it is reset,
    // wanted() is false again.
    EXPECT_TRUE(trace.wanted());
    trace.write_trace("shown");
    // Observers get the stamp but not the CR LF that the file gets.
    EXPECT_EQ(mirrored, std::vector<std::string>{"05/03/2026 14:07:09.007 shown"});
    EXPECT_FALSE(std::filesystem::exists(trace.path()));
    lines.reset();
    EXPECT_FALSE(trace.wanted());
}

TEST_F(TraceFixture, DeleteFileStartsAfresh) {
    options.trace = true;
    trace.write_trace("old");
    trace.delete_file();
    trace.delete_file();  // a missing file is fine
    trace.write_trace("title");
    EXPECT_EQ(read_file(trace.path()), "05/03/2026 14:07:09.007 title\r\n");
}

}  // namespace
}  // namespace quorvane::log
