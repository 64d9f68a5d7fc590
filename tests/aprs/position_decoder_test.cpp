/*
 * Runs APRS position fields through decode_position and read_position_field. Table rows go through
 * expect_decodes, which checks the locator from the first and the refusal from the second; one
 * test compares the coordinates themselves. Both results matter because "?" also stands for a
 * field read without refusal that has no locator, as at the north pole.
 */
#include "aprs/position_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::aprs {
namespace {

struct FieldCase {
    std::string field;
    const char* locator;
    PositionRefusal refusal;
};

constexpr PositionRefusal kRead = PositionRefusal::kNone;

// EXPECT does not end the test, so the rows after a failed one still run, and the trace names the
// field that failed.
void expect_decodes(const FieldCase& c) {
    SCOPED_TRACE("field \"" + c.field + "\"");
    EXPECT_EQ(decode_position(c.field), c.locator);
    EXPECT_EQ(refusal_name(read_position_field(c.field).refusal), refusal_name(c.refusal));
}

TEST(DecodePosition, ReferenceFields) {
    // FN39XB from 49 03.50 N, 72 01.75 W: 180 - 72.029 = 107.971 gives F (5 x 20), 3 (3 x 2) and X
    // (1.971 x 12 = 23.6); 90 + 49.058 = 139.058 gives N, 9 and B (0.058 x 24 = 1.4).
    const FieldCase cases[] = {
        {"4903.50N/07201.75W", "FN39XB", kRead},
        {"3352.20S/15112.60E", "QF56OD", kRead},
        {"4903.  N/07201.  W", "?", PositionRefusal::kAmbiguous},
        {"4903.50N/07201.75", "?", PositionRefusal::kLayoutBroken},  // 17 characters
        {"/:RCUNE8]>Comment", "IM99TL", kRead},
        {"/:RCU", "?", PositionRefusal::kCompressedTooShort},
        // Lower-case hemispheres keep their meaning: west stays west.
        {"4903.50n/07201.75w", "FN39XB", kRead},
        {"3352.20s/15112.60e", "QF56OD", kRead},
    };
    for (const FieldCase& c : cases)
        expect_decodes(c);
}

TEST(DecodePosition, ReadsDegreesAndMinutesWithTheirHemispheres) {
    // Minutes are sixtieths: 49 + 3.50 / 60 = 49.058333. West and south come out negative.
    const PositionReading north_west = read_position_field("4903.50N/07201.75W");
    EXPECT_NEAR(north_west.latitude, 49.058333, 1e-6);
    EXPECT_NEAR(north_west.longitude, -72.029167, 1e-6);
    const PositionReading south_east = read_position_field("3352.20S\\15112.60E");
    EXPECT_NEAR(south_east.latitude, -33.87, 1e-9);
    EXPECT_NEAR(south_east.longitude, 151.21, 1e-9);
    // Each character less 33 is a base 91 digit: ":RCU" is 25, 49, 34, 52, or 19248190, and 90 -
    // 19248190 / 380926 = 39.470002. "NE8]" is 34210964, and 34210964 / 190463 - 180 = -0.38.
    const PositionReading compressed = read_position_field("/:RCUNE8]");
    EXPECT_NEAR(compressed.latitude, 39.470002, 1e-6);
    EXPECT_NEAR(compressed.longitude, -0.380000, 1e-6);
}

TEST(DecodePosition, CompressedFieldsOfEveryTableAndOverlay) {
    // Four "{" make the largest value, 91^4 - 1 = 68574960, which gives latitude -90.02 or
    // longitude 180.04, so valid digits can still miss the globe. In the "\x80" row the N ends the
    // escape because it is no hex digit; a hex digit there would be swallowed.
    const FieldCase cases[] = {
        {"/5L!!<*e7>7P[", "FN39OL", kRead},  // 49 30 N, 72 45 W from the primary table
        {"\\:RCUNE8]", "IM99TL", kRead},     // alternate table
        {"A:RCUNE8]", "IM99TL", kRead},      // overlays A-Z and a-j
        {"Z:RCUNE8]", "IM99TL", kRead},
        {"a:RCUNE8]", "IM99TL", kRead},
        {"j:RCUNE8]", "IM99TL", kRead},
        {"k:RCUNE8]", "?", PositionRefusal::kLayoutUnknown},  // no overlay beyond j
        {"!:RCUNE8]", "?", PositionRefusal::kLayoutUnknown},
        // The north pole itself reads, but the locator fields stop short of it ("S" is no
        // field letter).
        {"/!!!!!!!!", "?", kRead},
        {"/!!!\"!!!!", "AR09AX", kRead},                            // one step south of it
        {"/:RC|NE8]", "?", PositionRefusal::kCompressedNotBase91},  // "|" is one past "{"
        {"/:RCUNE8 ", "?", PositionRefusal::kCompressedNotBase91},  // space below "!"
        {"/:RC\x80NE8]", "?", PositionRefusal::kCompressedNotBase91},
        {"/{{{{NE8]", "?", PositionRefusal::kOffTheGlobe},  // past the south pole
        {"/:RCU{{{{", "?", PositionRefusal::kOffTheGlobe},  // past the date line
        {"/:RCUNE8", "?", PositionRefusal::kCompressedTooShort},
    };
    for (const FieldCase& c : cases)
        expect_decodes(c);
}

TEST(DecodePosition, UncompressedFieldsMustKeepTheLayout) {
    // A blank digit counts as ambiguity, but a blank hemisphere does not. A first character that
    // fits neither layout, like "+", gives kLayoutUnknown rather than kLayoutBroken.
    const FieldCase cases[] = {
        {"4903.50N\\07201.75W", "FN39XB", kRead},  // the table id is not looked at
        {"4903,50N/07201.75W", "?", PositionRefusal::kLayoutBroken},
        {"4903.50N/07201,75W", "?", PositionRefusal::kLayoutBroken},
        {"49O3.50N/07201.75W", "?", PositionRefusal::kLayoutBroken},
        {"4903.50N/0720a.75W", "?", PositionRefusal::kLayoutBroken},
        {"4903.5 N/07201.75W", "?", PositionRefusal::kAmbiguous},
        {"49  .  N/072  .  W", "?", PositionRefusal::kAmbiguous},
        {"4903.50N/07201.75W-", "?", PositionRefusal::kLayoutBroken},  // 19 characters
        {"+903.50N/07201.75W", "?", PositionRefusal::kLayoutUnknown},
        {"", "?", PositionRefusal::kFieldEmpty},
        {"4903.50X/07201.75W", "?", PositionRefusal::kHemisphereUnknown},
        {"4903.50N/07201.75 ", "?", PositionRefusal::kHemisphereUnknown},
        {"4903.50N/07201.75N", "?", PositionRefusal::kHemisphereUnknown},
    };
    for (const FieldCase& c : cases)
        expect_decodes(c);
}

TEST(DecodePosition, UncompressedPositionsMustLieOnTheGlobe) {
    // The limits themselves are read, and 0.01 minute past them is refused. Minutes of 60.00 are
    // refused although 49 60.00 would still lie on the globe; 999 59.99 W has valid minutes, so
    // only its degrees rule it out.
    const FieldCase cases[] = {
        {"4959.99N/07259.99W", "FN39MX", kRead},
        {"4960.00N/07201.75W", "?", PositionRefusal::kMinutesOutOfRange},
        {"4903.50N/07299.99W", "?", PositionRefusal::kMinutesOutOfRange},
        {"9000.00N/18000.00E", "?", kRead},       // read, but no locator holds the pole
        {"8959.99N/18000.00E", "AR09AX", kRead},  // the date line wraps to field A
        {"9000.00S/18000.00W", "AA00AA", kRead},
        {"9000.01N/07201.75W", "?", PositionRefusal::kOffTheGlobe},
        {"9100.00S/07201.75W", "?", PositionRefusal::kOffTheGlobe},
        {"4903.50N/18000.01E", "?", PositionRefusal::kOffTheGlobe},
        {"4903.50N/99959.99W", "?", PositionRefusal::kOffTheGlobe},
    };
    for (const FieldCase& c : cases)
        expect_decodes(c);
}

}  // namespace
}  // namespace quorvane::aprs
