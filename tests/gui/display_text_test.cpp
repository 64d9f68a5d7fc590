#include "gui/display_text.h"

#include <gtest/gtest.h>

namespace quorvane::gui {
namespace {

struct DisplayCase {
    const char* name;
    std::string bytes;
    QString shown;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayTextTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsUtf8WhereValidElseLatin1) {
    EXPECT_EQ(display_text(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DisplayTextTest,
    testing::Values(
        DisplayCase{"ascii", "DL1ABC-9>APRS:!5230.00N/01322.00E-",
                    "DL1ABC-9>APRS:!5230.00N/01322.00E-"},
        DisplayCase{"empty", "", ""},
        DisplayCase{"utf8",
                    "Gr\xc3\xbc\xc3\x9f"
                    "e \xe2\x82\xac",
                    QStringLiteral(u"Grüße €")},
        DisplayCase{"latin1",
                    "Gr\xfc\xdf"
                    "e",
                    QStringLiteral(u"Grüße")},
        // One stray byte makes the whole text Latin-1, so the valid pair shows as two bytes too.
        DisplayCase{"mixed", "\xc3\xa9 \xe9", QStringLiteral(u"Ã© é")},
        // A sequence cut off at the end is not valid UTF-8.
        DisplayCase{"cut_sequence", "ab\xe2\x82", QStringLiteral(u"ab\u00e2\u0082")},
        // An overlong form of "/" is refused as UTF-8.
        DisplayCase{"overlong", "\xc0\xaf", QStringLiteral(u"\u00c0\u00af")},
        DisplayCase{"nul_kept", std::string("a\0b", 3), QString::fromLatin1("a\0b", 3)},
        DisplayCase{"bom_kept", "\xef\xbb\xbfX", QStringLiteral(u"\ufeffX")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldBytes, TypedTextBecomesUtf8AndReadsBack) {
    EXPECT_EQ(field_bytes(QStringLiteral("N0CALL")), "N0CALL");
    EXPECT_EQ(field_bytes(QStringLiteral(u"é")), "\xc3\xa9");
    EXPECT_EQ(display_text(field_bytes(QStringLiteral(u"user Zoë €"))),
              QStringLiteral(u"user Zoë €"));
}

}  // namespace
}  // namespace quorvane::gui
