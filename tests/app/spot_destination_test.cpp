// The spot host setting's forms: HOST, HOST:PORT, bracketed IPv6, and what is refused.
#include "app/spot_destination.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

// One setting text and what parsing it must give. A refused row's port is never compared, so it is
// just 0.
struct DestinationCase {
    const char* text;
    const char* host;  // nullptr: refused
    std::uint16_t port;
};

TEST(SpotDestination, ParsesTheFormsAndRefusesTheRest) {
    // Without a port, 7350 is taken. "::1" is all host, its last colon starting no port, while
    // brackets let "[::1]:7351" carry one. Ports 0 and 65536 lie just outside the range 1 to
    // 65535.
    const DestinationCase cases[] = {
        {"spots.example", "spots.example", 7350},
        {"spots.example:7400", "spots.example", 7400},
        {" 127.0.0.1:9 ", "127.0.0.1", 9},
        {"[::1]:7351", "::1", 7351},
        {"[::1]", "::1", 7350},
        {"::1", "::1", 7350},
        {"", nullptr, 0},
        {":7350", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:73x", nullptr, 0},
        {"[::1", nullptr, 0},
        {"[::1]x", nullptr, 0},
    };
    for (const DestinationCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_spot_destination(c.text);
        if (c.host == nullptr) {
            EXPECT_FALSE(parsed);
            continue;
        }
        // An empty result must end the test here, since the next lines dereference it.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
}

TEST(SpotDestination, CommandLineBeatsOptionBeatsDefault) {
    const SpotDestination given{"given.example", 1234};
    EXPECT_EQ(choose_spot_destination(given, "option.example").host, "given.example");
    EXPECT_EQ(choose_spot_destination(std::nullopt, "option.example:99").host, "option.example");
    EXPECT_EQ(choose_spot_destination(std::nullopt, "option.example:99").port, 99);
    EXPECT_EQ(choose_spot_destination(std::nullopt, "").host, default_spot_destination().host);
    // Text that cannot be parsed falls back whole: "bad:port" gives the default host, with no
    // attempt to keep "bad".
    EXPECT_EQ(choose_spot_destination(std::nullopt, "bad:port").host,
              default_spot_destination().host);
    EXPECT_EQ(default_spot_destination().port, 7350);
    // Parsing strips the brackets from "[::1]"; url_host puts them back.
    EXPECT_EQ(url_host("::1"), "[::1]");
}

}  // namespace
}  // namespace quorvane::app
