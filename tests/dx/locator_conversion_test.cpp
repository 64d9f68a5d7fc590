#include "dx/locator_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane::dx {
namespace {

struct LocatorCase {
    double latitude;
    double longitude;
    const char* locator;
};

TEST(PositionToLocator, ConvertsTheReferencePositionsIncludingOffTheGlobeValues) {
    const LocatorCase cases[] = {
        {49.058333, -72.029167, "FN39XB"},  // 49 03.50 N, 072 01.75 W
        {-33.87, 151.21, "QF56OD"},
        {40.4168, -3.7038, "IN80DK"},
        {0, 0, "JJ00AA"},
        {-90, -180, "AA00AA"},
        {89.99999, 179.99999, "RR99XX"},
        {90, 180, "AS00AA"},  // longitude field wraps, latitude field does not
        {49.5, 0, "JN09AL"},  // the rounding of the steps puts the edge in L, not M
        {100.5, 0, "JT00AM"},
        {-95, 0, "J@05AA"},  // index -1 is the character before "A"
        {0, -190, "@J50AA"},
        {0, 190, "AJ50AA"},
        {45, 540, "SN05AA"},  // index 36 is reduced only once
    };
    for (const LocatorCase& c : cases) {
        EXPECT_EQ(position_to_locator(c.latitude, c.longitude), c.locator)
            << c.latitude << ", " << c.longitude;
    }
}

TEST(PositionToLocator, KeepsCodesAboveTheAsciiRangeAsBytes) {
    // Latitude field index 70 is character code 135; the other letters are ordinary.
    EXPECT_EQ(position_to_locator(610, 0), std::string("J\x87"
                                                       "00AA"));
}

TEST(PositionToLocator, GivesUnknownWhenACodeIsNotAByte) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const LocatorCase cases[] = {
        {1e6, 0, "?"},    // latitude field code far above 255
        {-800, 0, "?"},   // latitude field code below 0
        {0, 1e9, "?"},    // longitude field code above 255 even after the one reduction
        {0, -1500, "?"},  // longitude field code below 0 (index -66)
        {nan, 0, "?"},   {0, inf, "?"},
    };
    for (const LocatorCase& c : cases) {
        EXPECT_EQ(position_to_locator(c.latitude, c.longitude), c.locator)
            << c.latitude << ", " << c.longitude;
    }
}

}  // namespace
}  // namespace quorvane::dx
