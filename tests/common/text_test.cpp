#include "common/text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace quorvane {
namespace {

TEST(ReadLeadingNumber, StopsAtFirstCharacterThatCannotContinue) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"144.800", 144.8}, {"144.8 MHz", 144.8}, {"", 0.0},      {"abc", 0.0}, {"  12", 12.0},
        {"-3.5x", -3.5},    {"03.50", 3.5},       {"1.2.3", 1.2}, {".5", 0.5},  {"+7", 7.0},
        {"1e3", 1.0},       {"-", 0.0},           {"072", 72.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(read_leading_number(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ReadLeadingNumber, KeepsTheDecimalPointUnderALocaleThatUsesAComma) {
    // A program that takes LC_NUMERIC from the environment (Qt does) must still read 144.800.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    EXPECT_DOUBLE_EQ(read_leading_number("144.800"), 144.8);
    EXPECT_DOUBLE_EQ(read_leading_number("-0.25"), -0.25);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(IsNumberText, AcceptsDecimalFormsAndRefusesTheRest) {
    for (const char* yes : {"144.800", " 144.8 ", "-1", "+2.", ".5", "1e3", "1.5E-2", "0"}) {
        EXPECT_TRUE(is_number_text(yes)) << yes;
    }
    for (const char* no : {"", "   ", "144.8 MHz", "1.2.3", ".", "-", "e5", "1e", "abc", "1,5"}) {
        EXPECT_FALSE(is_number_text(no)) << no;
    }
}

TEST(Text, UpperCasesOnlyAsciiLettersAndTrimsBlanks) {
    EXPECT_EQ(to_upper_ascii("n0call-9 qAR \xe9"), "N0CALL-9 QAR \xe9");
    EXPECT_TRUE(equals_ignore_case("MyCall", "MYCALL"));
    EXPECT_FALSE(equals_ignore_case("MYCALL", "MYCALL1"));
    EXPECT_EQ(trim_blanks(" \t 1 x \t"), "1 x");
}

// Two texts that differ in one byte hash and compare alike exactly when that byte is the same
// letter in another case: checked for every pair of bytes, in a full word and in a tail.
TEST(Text, CaseInsensitiveHashAndEqualFoldOnlyAsciiLetters) {
    const CaseInsensitiveHash hash;
    const CaseInsensitiveEqual equal;
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{9}}) {
        std::string a = "bn00123-9Zx";
        std::string b = a;
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                a[at] = static_cast<char>(x);
                b[at] = static_cast<char>(y);
                const bool alike = to_upper_ascii(a[at]) == to_upper_ascii(b[at]);
                ASSERT_EQ(hash(a) == hash(b), alike) << at << ": " << x << " " << y;
                ASSERT_EQ(equal(a, b), alike) << at << ": " << x << " " << y;
            }
        }
    }
    EXPECT_NE(hash("N0CALL"), hash(std::string_view("N0CALL\0", 7)));  // the length counts
}

}  // namespace
}  // namespace quorvane
