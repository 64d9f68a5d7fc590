/*
 * Checks that a Result holds either a value or the words of a failure, with and without a value
 * type.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

Result<std::vector<std::string>> names(bool ok) {
    if (!ok)
        return Failure{"the file cannot be read"};
    return std::vector<std::string>{"DL1AAA", "F4ABC-9"};
}

// A value taken from a temporary outlives it: a loop over f().value() reads no freed memory.
TEST(Result, ValueOfATemporaryIsMovedOutNotLeftDangling) {
    std::vector<std::string> seen;
    // The loop keeps alive what value() returns, not the Result it was called on, so a temporary
    // must give up its vector by value.
    for (const std::string& name : names(true).value())
        seen.push_back(name);
    for (const std::string& name : *names(true))
        seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"DL1AAA", "F4ABC-9", "DL1AAA", "F4ABC-9"}));
}

TEST(Result, FailureKeepsItsWordsAndHasNoValue) {
    const Result<std::vector<std::string>> failed = names(false);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure(), "the file cannot be read");
    // Asking a failure for its value throws; value_or gives the fallback instead.
    EXPECT_THROW((void)failed.value(), std::bad_optional_access);
    EXPECT_TRUE(names(false).value_or({}).empty());

    // Without a value type, a default-constructed Result means success.
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.failure(), "");
    const Result<void> refused = Failure{"the file is read-only"};
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure(), "the file is read-only");
}

}  // namespace
}  // namespace quorvane
