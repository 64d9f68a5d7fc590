/*
 * Checks a text buffer that puts CR LF in front of each appended line, not behind it, and that
 * empties itself only when a new line finds it already past 20000 characters.
 */
#include "log/pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::log {
namespace {

TEST(Pane, EveryLineFollowsALineBreak) {
    Pane pane;
    pane.append_line("first");
    pane.append_line("");
    pane.append_text(" (T<15)");
    EXPECT_EQ(pane.text(), "\r\nfirst\r\n (T<15)");
}

TEST(Pane, EmptiedOnlyWhenLongerThanTheCap) {
    Pane pane;
    std::vector<std::pair<bool, std::string>> seen;
    const Subscription changes = pane.observe_changes([&](bool cleared, std::string_view added) {
        seen.emplace_back(cleared, std::string(added));
    });
    // CR LF + 19998 characters: exactly 20000.
    pane.append_line(std::string(19998, 'x'));
    ASSERT_EQ(pane.text().size(), 20000u);
    pane.append_line("kept");  // 20000 is not more than the cap
    EXPECT_EQ(pane.text().size(), 20006u);
    // The pane holds 20006 characters by now, so it is cleared first; observers get one call for
    // both, with the flag set and the new line as text.
    pane.append_line("new");
    EXPECT_EQ(pane.text(), "\r\nnew");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[1].first);
    EXPECT_EQ(seen[1].second, "\r\nkept");
    EXPECT_TRUE(seen[2].first);
    EXPECT_EQ(seen[2].second, "\r\nnew");
}

}  // namespace
}  // namespace quorvane::log
