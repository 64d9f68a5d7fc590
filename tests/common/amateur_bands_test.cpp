/*
 * Checks the lookup from a frequency in MHz to its amateur band, and the table of bands. The first
 * test asks amateur_band_of about values on, inside and just outside band edges and about mistyped
 * ones; a null pointer means no band. The second walks amateur_bands() and checks the ordering
 * that leaves a frequency at most one band.
 */
#include "common/amateur_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// Both edges are inclusive: 2.0 MHz is still "160 m", while 2.00001, 10 Hz higher, has no band.
TEST(AmateurBands, EdgesBelongToTheirBandAndTheNextStepOutsideToNone) {
    const struct {
        double mhz;
        const char* band;  // nullptr: outside every band
    } cases[] = {
        {1.79999, nullptr},
        {1.8, "160 m"},
        {2.0, "160 m"},
        {2.00001, nullptr},
        {3.49999, nullptr},
        {3.5, "80 m"},
        {4.0, "80 m"},
        {4.00001, nullptr},
        {5.2499, nullptr},
        {5.3515, "60 m"},
        {5.3665, "60 m"},
        {5.4501, nullptr},
        {7.3, "40 m"},
        {7.30001, nullptr},
        {10.09999, nullptr},
        {10.15, "30 m"},
        {18.068, "17 m"},
        {18.06799, nullptr},
        {29.7, "10 m"},
        {29.70001, nullptr},
        {50.0, "6 m"},
        {54.0, "6 m"},
        {54.00001, nullptr},
        {70.5, "4 m"},
        {143.99999, nullptr},
        {144.0, "2 m"},
        {144.8, "2 m"},
        {144.39, "2 m"},
        {148.0, "2 m"},
        {148.00001, nullptr},
        {222.0, "1.25 m"},
        {419.99999, nullptr},
        {432.5, "70 cm"},
        {450.00001, nullptr},
        {1300.0, "23 cm"},
        {5925.0, "6 cm"},
        {10368.0, "3 cm"},
        {122249.0, nullptr},
        {123000.0, "122 GHz"},
        {250000.0, "241 GHz"},
        // Typing slips: kHz for MHz, an exponent, a number far too large, nothing sensible.
        {144800.0, nullptr},
        {1e3, nullptr},
        {99999999.0, nullptr},
        {250000.00001, nullptr},
        {0.0, nullptr},
        {-144.8, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mhz);
        const AmateurBand* band = amateur_band_of(c.mhz);
        if (c.band == nullptr) {
            // The name is streamed only if the check fails, and then band is not null.
            EXPECT_EQ(band, nullptr) << band->name;
        } else {
            // ASSERT leaves the test here, since the next line would dereference a null band.
            ASSERT_NE(band, nullptr);
            EXPECT_EQ(band->name, c.band);
        }
    }
}

TEST(AmateurBands, RiseWithoutOverlapFrom160mTo250GHz) {
    const auto bands = amateur_bands();
    // front() and back() need a band to refer to, so an empty table must stop the test.
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().low_mhz, 1.8);
    EXPECT_EQ(bands.back().high_mhz, 250000.0);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(bands[i].name);
        EXPECT_LT(bands[i].low_mhz, bands[i].high_mhz);
        // The comparison below is strict because edges are inclusive: bands meeting at one
        // frequency would both claim it.
        if (i > 0)
            EXPECT_LT(bands[i - 1].high_mhz, bands[i].low_mhz);
    }
}

}  // namespace
}  // namespace quorvane
