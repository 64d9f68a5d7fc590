/*
 * Checks which texts pass as callsigns, and how the base and the APRS passcode are derived from
 * them.
 */
#include "common/callsign.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Callsign, WellFormedSources) {
    for (const char* ok : {"N0CALL", "N0CALL-9", "EA3GHS-10", "A", "WIDE1-1", "123456789"}) {
        EXPECT_TRUE(is_valid_callsign(ok)) << ok;
    }
    // "N0CALL-10X" has ten characters; the longest accepted above have nine.
    for (const char* bad :
         {"", "n0call", "N0CALL-10X", "A|B", "N0 CALL", "[OPTIONS]", "A=B", "N0CALL*", "?"}) {
        EXPECT_FALSE(is_valid_callsign(bad)) << bad;
    }
}

TEST(Callsign, BaseAndPasscode) {
    EXPECT_EQ(callsign_base("n0call-10"), "N0CALL");
    EXPECT_EQ(callsign_base("N0CALL"), "N0CALL");
    EXPECT_EQ(aprs_passcode("N0CALL"), 13023);
    EXPECT_EQ(aprs_passcode("n0call-10"), 13023);  // SSID and case do not matter
    EXPECT_NE(aprs_passcode("N0CALM"), 13023);
    // With no letters to mix in, the starting value remains.
    EXPECT_EQ(aprs_passcode(""), 0x73e2);
}

}  // namespace
}  // namespace quorvane
