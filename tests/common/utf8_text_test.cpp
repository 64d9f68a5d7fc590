#include "common/utf8_text.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The same cases the window's decoding is held to: valid UTF-8 stays, anything else is Latin-1.
TEST(DisplayUtf8, KeepsValidUtf8AndTakesEverythingElseAsLatin1) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"DL1AAA>APRS:plain", "DL1AAA>APRS:plain"},
        {"M\xC3\xBCnchen", "M\xC3\xBCnchen"},                    // valid UTF-8: as it is
        {"M\xFCnchen", "M\xC3\xBCnchen"},                        // Latin-1 u-umlaut
        {"\xC3\xBC and \xFC", "\xC3\x83\xC2\xBC and \xC3\xBC"},  // one bad byte: all Latin-1
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                        // overlong "/"
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},            // a surrogate
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                        // cut off at the end
        {"\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},                // four bytes
        {"<script>\"'&", "<script>\"'&"},                        // markup is text here
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_utf8(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
        EXPECT_TRUE(is_valid_utf8(display_utf8(c.bytes)));
    }
}

}  // namespace
}  // namespace quorvane
