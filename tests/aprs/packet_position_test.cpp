#include "aprs/packet_position.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::aprs {
namespace {

struct PayloadCase {
    std::string destination;
    std::string payload;
    const char* locator;
    bool dti_supported;
};

TEST(DecodePacketPosition, ChoosesTheDecoderByTheDataTypeIndicator) {
    const PayloadCase cases[] = {
        {"APRS", "!4903.50N/07201.75W-Test", "FN39XB", true},
        {"APRS", "=4903.50N/07201.75W-", "FN39XB", true},
        {"APRS", "!4903.50N/07201.75W", "FN39XB", true},  // field ends with the payload
        {"APRS", "=/:RCUNE8]>Comment", "IM99TL", true},
        {"APRS", "/092345z4903.50N/07201.75W>", "FN39XB", true},
        {"APRS", "@092345z4903.50N/07201.75W-", "FN39XB", true},
        {"APRS", "@092345z/:RCUNE8]>", "IM99TL", true},
        {"332UVT", "'(#f\x1c\x1c>/]", "DM33WK", true},
        {"332UVT", "`(#f\x1c\x1c>/]", "DM33WK", true},
        {"332UVT-2", "`(#f\x1c\x1c>/]", "?", true},  // Mic-E destination with an SSID
        // Short payloads cut the field short.
        {"APRS", "!", "?", true},
        {"APRS", "@092345z", "?", true},
        {"APRS", "@0923", "?", true},
        {"332UVT", "`(#", "?", true},
        // Kinds that carry no position of the sender, even when a position follows.
        {"APRS", ";145.7875S*241207z5040.82N/01629.14Er", "?", true},
        {"APRS", ">4903.50N/07201.75W-", "?", true},
        {"APRS", "<IGATE,MSG_CNT=1", "?", true},
        {"APRS", "T#122,175,000,011,131,102,10001000", "?", true},
        {"APRS", "::N0CALL   :hello", "?", true},
        {"APRS", "?APRS?", "?", true},
        {"APRS", "_10090556c220s004g005t077", "?", true},
        {"APRS", "U4903.50N/07201.75W-", "?", true},
        // Everything else is not read; the DTI is compared case-sensitively.
        {"APRS", "", "?", false},
        {"APRS", "t4903.50N/07201.75W-", "?", false},
        {"APRS", "$GPRMC,063909,A,3349.4302,N,11700.3721,W,43.022,89.3,291099,13.6,E*52", "?",
         false},
        {"APRS", "}N0CALL>APRS,TCPIP,DIGI*:!4903.50N/07201.75W-", "?", false},
        {"APRS", ")AIDV#2!4903.50N/07201.75WA", "?", false},
        {"332UVT", "\x1c(#f\x1c\x1c>/]", "?", false},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE("destination \"" + c.destination + "\", payload \"" + c.payload + "\"");
        const PacketPosition p = decode_packet_position(c.destination, c.payload);
        EXPECT_EQ(p.locator, c.locator);
        EXPECT_EQ(p.dti_supported, c.dti_supported);
        EXPECT_EQ(p.reading.has_position(), std::string(c.locator) != "?");
    }
}

TEST(DecodePacketPosition, NamesWhyAPacketGaveNoPosition) {
    EXPECT_EQ(decode_packet_position("APRS", ">status").reading.refusal,
              PositionRefusal::kDtiWithoutPosition);
    EXPECT_EQ(decode_packet_position("APRS", "").reading.refusal, PositionRefusal::kDtiUnsupported);
    EXPECT_EQ(decode_packet_position("APRS", "!4903.  N/07201.  W-").reading.refusal,
              PositionRefusal::kAmbiguous);
    EXPECT_EQ(decode_packet_position("3325ZZ", "`(#f").reading.refusal,
              PositionRefusal::kDestinationNotDigits);
}

// Whatever the format, a report from the pole gives no locator to learn.
TEST(DecodePacketPosition, NorthPoleGivesNoPositionInAnyFormat) {
    const PayloadCase cases[] = {
        {"APRS", "!9000.00N/18000.00E-", "?", true},
        {"APRS", "@092345z9000.00N/07201.75W-", "?", true},
        {"APRS", "=/!!!!!!!!>", "?", true},
        {"900P00", "`(#f\x1c\x1c>/]", "?", true},  // Mic-E: 90 00.00 N
        {"900PPP", "'(#f\x1c\x1c>/]", "?", true},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE("destination \"" + c.destination + "\", payload \"" + c.payload + "\"");
        const PacketPosition p = decode_packet_position(c.destination, c.payload);
        EXPECT_EQ(p.locator, "?");
        EXPECT_EQ(refusal_name(p.reading.refusal), refusal_name(PositionRefusal::kNorthPole));
    }
    // One step south of it is a position.
    EXPECT_EQ(decode_packet_position("895P00", "`(#f").locator, "JR69BT");  // 89 50 N, 12 07 E
}

TEST(DecodePacketPosition, TrackerWithoutAFixGivesNoPosition) {
    // Real traffic: a tracker sends 0 N 0 E until its GPS has a fix.
    const PacketPosition no_fix =
        decode_packet_position("APD578", "!0000.00N/00000.00E-245/000/A=000000");
    EXPECT_EQ(no_fix.locator, "?");
    EXPECT_TRUE(no_fix.dti_supported);
    EXPECT_EQ(no_fix.reading.refusal, PositionRefusal::kNoFix);
    EXPECT_EQ(decode_packet_position("APRS", "@092345z0000.00N/00000.00E-").reading.refusal,
              PositionRefusal::kNoFix);
    // Near it, but not exactly on it, is a position.
    EXPECT_EQ(decode_packet_position("APRS", "!0000.01N/00000.00E-").locator, "JJ00AA");
}

}  // namespace
}  // namespace quorvane::aprs
