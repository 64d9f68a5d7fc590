/*
 * Checks the Mic-E decoder, which reads latitude and three flags from the six-character
 * destination and longitude from the first three bytes of the info field. Tables of MicECase go
 * through expect_decodes, which asks decode_mic_e for the locator and read_mic_e_position for the
 * refusal, so one row pins down both entry points. Sweeps over single bytes and numeric checks in
 * degrees stand beside the tables.
 */
#include "aprs/mic_e_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::aprs {
namespace {

TEST(MicEDigit, MapsDigitsAndTheTwoLetterRowsAndNothingElse) {
    const char* const rows[] = {"0AP", "1BQ", "2CR", "3DS", "4ET",
                                "5FU", "6GV", "7HW", "8IX", "9JY"};
    int digits = 0;
    // The first character of a row is the digit that the whole row must give, so 'A' and 'P' are
    // both expected to read as '0'.
    for (const char* row : rows) {
        for (const char* c = row; *c; ++c)
            EXPECT_EQ(mic_e_digit(*c), row[0]) << *c;
    }
    // Ambiguity letters, lower case, punctuation and high bytes are no digit.
    for (char c : std::string("KLZ pakz/:@[`OM\x7f\x80\xff"))
        EXPECT_EQ(mic_e_digit(c), ' ') << c;
    // Sweeps all byte values, so an accepted character that the list above does not name shows up
    // as well: ten digits in three rows make 30.
    for (int code = 0; code < 256; ++code) {
        if (mic_e_digit(static_cast<char>(code)) != ' ')
            ++digits;
    }
    EXPECT_EQ(digits, 30);
}

struct MicECase {
    std::string destination;
    std::string info;
    // A "?" does not imply a refusal: the pole rows expect "?" together with kRead.
    const char* locator;
    PositionRefusal refusal;
};

constexpr PositionRefusal kRead = PositionRefusal::kNone;

void expect_decodes(const MicECase& c) {
    SCOPED_TRACE("destination \"" + c.destination + "\", info \"" + c.info + "\"");
    EXPECT_EQ(decode_mic_e(c.destination, c.info), c.locator);
    EXPECT_EQ(refusal_name(read_mic_e_position(c.destination, c.info).refusal),
              refusal_name(c.refusal));
}

TEST(DecodeMicE, ReferenceDestinationsAndInfos) {
    const MicECase cases[] = {
        {"332UVT", "(#f", "DM33WK", kRead},  // offset 100, west
        {"522RU0", "zQ&", "JO22KJ", kRead},  // degrees 194 - 190 = 4, east
        {"522RU0", "zX&", "JO22AJ", kRead},  // minutes 60 - 60 = 0
        {"332564", "(#f", "JF66BN", kRead},  // no flags: south, offset 0, east
        {"SRR5VT", "(#f", "DF37WN", kRead},  // message-bit letters S and R read as 3 and 2
        {"3325ZZ", "(#f", "?", PositionRefusal::kDestinationNotDigits},
        {"332UVT-2", "(#f", "?", PositionRefusal::kDestinationNotSix},
        {"522RU0", "zQ", "?", PositionRefusal::kInfoTooShort},
    };
    for (const MicECase& c : cases)
        expect_decodes(c);
}

TEST(DecodeMicE, AdjustsDegreesAboveOneHundredAndSeventyNine) {
    const PositionReading adjusted = read_mic_e_position("332UVT", "q#f");  // 113-28+100 = 185
    // The 185 comes down by 80 to 105. Minutes are '#', 35 - 28 = 7, and hundredths 'f', 102 - 28
    // = 74; the T in sixth place means west, hence the minus sign.
    EXPECT_NEAR(adjusted.longitude, -(105 + 7.74 / 60), 1e-9);
    const PositionReading plain = read_mic_e_position("332UVT", "(#f");  // 40-28+100 = 112
    EXPECT_NEAR(plain.longitude, -(112 + 7.74 / 60), 1e-9);
    EXPECT_NEAR(plain.latitude, 33 + 25.64 / 60, 1e-9);
    EXPECT_EQ(decode_mic_e("332UVT", "q#f"), "DM73KK");
}

TEST(DecodeMicE, PositionsMustLieOnTheGlobe) {
    // Some literals are split in two to keep the 'f' out of the hex escape: "\x94f" would be read
    // as one escape.
    const MicECase cases[] = {
        // The north pole itself reads, but no locator holds it ("S" is no field letter).
        {"900PPP", "(#f", "?", kRead},
        {"900P00", "(#f", "?", kRead},
        {"332UVT", "kW\x7f", "AM03AK", kRead},  // 179 59.99 W
        {"910PPP", "(#f", "?", PositionRefusal::kOffTheGlobe},
        {"336UVT", "(#f", "?", PositionRefusal::kMinutesOutOfRange},  // latitude 33 65.64
        {"332UVT",
         "(\x94"
         "f",
         "?", PositionRefusal::kMinutesOutOfRange},  // 120 - 60
        {"332UVT",
         "(\x1b"
         "f",
         "?", PositionRefusal::kMinutesOutOfRange},                         // -1
        {"332UVT", "(#\x80", "?", PositionRefusal::kHundredthsOutOfRange},  // 100
        {"332UVT", "(#\x1b", "?", PositionRefusal::kHundredthsOutOfRange},  // -1
        {"332564", "\x1b#f", "?", PositionRefusal::kOffTheGlobe},  // degrees -1 would flip E/W
        {"332UVT", "\xe4#f", "?", PositionRefusal::kOffTheGlobe},  // degrees 200
        {"3325V0", "\xb0#f", "?", PositionRefusal::kOffTheGlobe},  // 176 - 28 + 100 = 248
    };
    for (const MicECase& c : cases)
        expect_decodes(c);
}

}  // namespace
}  // namespace quorvane::aprs
