#include "common/options.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Options, EveryKeyFillsItsOwnField) {
    Options o;
    set_option_from_text(o, "IpAddress", "10.0.0.1");
    set_option_from_text(o, "ipport", "14580");  // keys match without regard to case
    set_option_from_text(o, "ConnString", "user X");
    set_option_from_text(o, "MyStationId", "N0CALL");
    set_option_from_text(o, "MyLocator", "JO62QM");
    set_option_from_text(o, "MyQRG", "144.800");
    set_option_from_text(o, "Server", "1 ");
    set_option_from_text(o, "MonitorOnStarup", "?");
    set_option_from_text(o, "Trace", "true");  // only a leading "1" is on
    set_option_from_text(o, "SpotHost", "ignored");
    EXPECT_EQ(o.ip_address, "10.0.0.1");
    EXPECT_EQ(o.port, "14580");
    EXPECT_EQ(o.conn_string, "user X");
    EXPECT_EQ(o.callsign, "N0CALL");
    EXPECT_EQ(o.locator, "JO62QM");
    EXPECT_EQ(o.qrg, "144.800");
    EXPECT_TRUE(o.server);
    EXPECT_FALSE(o.monitor_on_startup);
    EXPECT_FALSE(o.trace);
}

TEST(Options, MissingValuesAreQuestionMarksButForTheConnectionString) {
    EXPECT_EQ(missing_value_of("MyLocator"), "?");
    EXPECT_EQ(missing_value_of("connstring"), "");
    EXPECT_EQ(missing_value_of("ListenAddress"), "");  // a later key: missing means none
}

}  // namespace
}  // namespace quorvane
