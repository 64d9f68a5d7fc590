#include "dx/locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/rounding.h"

namespace quorvane::dx {
namespace {

TEST(Locator, SyntaxCheckIsStrictAndCaseSensitive) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"JM19HN", true},  {"RR99XX", true},   {"AA00AA", true},  {"jm19hn", false},
        {"JM19H", false},  {"JM19HN ", false}, {"SM19HN", false}, {"JM19HY", false},
        {"JMA9HN", false}, {"", false},        {"JM1/HN", false}, {" JM19HN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_locator(c.text), c.valid) << '"' << c.text << '"';
}

TEST(Locator, NormalisationCompletesShortAndUnknownTails) {
    struct Case {
        std::string text;
        std::string normalised;
    };
    const Case cases[] = {
        {"jm19", "JM19MM"},   {"JM19??", "JM19MM"}, {"JM19  ", "JM19MM"},
        {"jm19h", "JM19HM"},  {"JM19H?", "JM19HM"}, {"JM19H ", "JM19HM"},
        {"JM19? ", "JM19?M"}, {"jm19hn", "JM19HN"}, {"", ""},
        {"?", "?"},           {"JM1", "JM1"},       {"jm19hn7", "JM19HN7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_locator(c.text), c.normalised) << c.text;
}

// Coordinates are compared exactly (to the last few bits), distances to 0.1 km, and the
// distance also as the caller rounds it.
TEST(Locator, CoordinatesAndDistancesOfKnownPairs) {
    struct Coordinates {
        std::string text;
        double latitude;
        double longitude;
    };
    const Coordinates points[] = {
        {"JM19HN", 39.5625, 2.625},
        {"EM23LA", 33.020833333333336, -95.04166666666667},
        {"JM19", 39.520833333333336, 3.041666666666667},
        {"AA00AA", -89.97916666666667, -179.95833333333334},
        {"RR99XX", 89.97916666666667, 179.95833333333334},
        {"jm19h", 39.520833333333336, 2.625},
        {"", 0, 0},
        {"?", 0, 0},
        {"JM1", 0, 0},
    };
    for (const Coordinates& p : points) {
        EXPECT_DOUBLE_EQ(locator_latitude(p.text), p.latitude) << '"' << p.text << '"';
        EXPECT_DOUBLE_EQ(locator_longitude(p.text), p.longitude) << '"' << p.text << '"';
    }

    struct Distance {
        std::string from;
        std::string to;
        double km_tenths;  // the distance to 0.1 km
        int rounded_km;    // as the caller rounds it
    };
    const Distance distances[] = {
        {"JM19HN", "JN19HN", 1111.6, 1112},  // ten degrees of latitude
        {"JM19HN", "EM23LA", 8323.6, 8324},
        {"JM19HN", "MN23AB", 5026.9, 5027},
        {"JM19HN", "JM19HM", 4.6, 5},  // one subsquare apart
        {"JM19HN", "JM19", 36.0, 36},
        {"JM19HN", "JM19??", 36.0, 36},
        {"JM19HN", "JM19H?", 4.6, 5},
        {"JM19HN", "JM19HN", 0, 0},
        {"JM19HN", "jm19hn", 0, 0},
        {"JM19HN", "", 0, 0},
        {"JM19HN", "JM19HNX", 0.2, 0},  // same point, other text: only the root's guard
        {"AA00AA", "RR99XX", 20004.2, 20004},
        {"", "JM19HN", 4405.9, 4406},  // an empty own locator stands at 0, 0
        {"JM19HN", "?", 0, 0},
        {"?", "JM19HN", 0, 0},
        {"JM19HN", "JM1", 0, 0},
        {"J", "JM19HN", 0, 0},
    };
    for (const Distance& d : distances) {
        const float km = locator_distance_km(d.from, d.to);
        EXPECT_EQ(std::round(km * 10.0) / 10.0, d.km_tenths) << d.from << " to " << d.to;
        EXPECT_EQ(round_to_int16(km), d.rounded_km) << d.from << " to " << d.to;
    }
}

TEST(Locator, DistanceIsRoundedToSinglePrecision) {
    // The double result 1111.6 is not a float; what comes back is its float neighbour.
    EXPECT_EQ(locator_distance_km("JM19HN", "JN19HN"), 1111.5999755859375f);
}

TEST(Locator, BearingsInWholeDegrees) {
    struct Case {
        std::string from;
        std::string to;
        int degrees;
    };
    const Case cases[] = {
        {"JM19HN", "JN19HN", 0},    // due north
        {"JN19HN", "JM19HN", 180},  // due south
        {"JJ00AA", "KJ00AA", 90},   // due east along the equator
        {"KJ00AA", "JJ00AA", 270},  // due west
        {"JJ00AA", "AJ00AA", 0},    // half way round the equator: over the pole, 359.99... -> 0
        {"AA00AA", "RR99XX", 0},    // pole to pole, 359.96 -> 0
        {"JJ00LL", "AJ99XX", 299}, {"JO62QM", "JN58TD", 195},  // Berlin to Munich
        {"JM19HN", "EM23LA", 301},                             // Mallorca to Texas: 300.6
        {"JM19HN", "jm19hn", 0},                               // the same point
        {"JM19HN", "", 0},         {"JM19HN", "?", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locator_bearing_degrees(c.from, c.to), c.degrees) << c.from << " to " << c.to;
    }
}

}  // namespace
}  // namespace quorvane::dx
