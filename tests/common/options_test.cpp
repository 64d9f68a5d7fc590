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

TEST(Options, KissKeysFillTheirFields) {
    Options o;
    set_option_from_text(o, "KissMode", "1");
    set_option_from_text(o, "kissserial", "1");
    set_option_from_text(o, "KissHost", "dw.local");
    set_option_from_text(o, "KissPort", "8101");
    set_option_from_text(o, "KissDevice", "/dev/rfcomm0");
    set_option_from_text(o, "KissBaud", "1200");
    EXPECT_TRUE(o.kiss);
    EXPECT_TRUE(o.kiss_serial);
    EXPECT_EQ(o.kiss_host, "dw.local");
    EXPECT_EQ(o.kiss_port, "8101");
    EXPECT_EQ(o.kiss_device, "/dev/rfcomm0");
    EXPECT_EQ(o.kiss_baud, "1200");
    EXPECT_FALSE(o.server);
}

TEST(Options, HttpListenKeyFillsTheDashboardAddress) {
    Options o;
    set_option_from_text(o, "httplisten", "0.0.0.0:8073");
    EXPECT_EQ(o.http_listen, "0.0.0.0:8073");
}

// A field's starting value is what its key reads as when config.ini lacks it, so that a first
// run that cannot save and a file from before the key behave alike.
TEST(Options, LaterKeysMissingLeaveTheFieldsAsTheyStart) {
    const Options fresh;
    for (const OptionKey& k : kLaterOptionKeys) {
        SCOPED_TRACE(k.key);
        Options read;
        set_option_from_text(read, k.key, k.missing_value);
        EXPECT_EQ(read.kiss, fresh.kiss);
        EXPECT_EQ(read.kiss_serial, fresh.kiss_serial);
        EXPECT_EQ(read.kiss_host, fresh.kiss_host);
        EXPECT_EQ(read.kiss_port, fresh.kiss_port);
        EXPECT_EQ(read.kiss_device, fresh.kiss_device);
        EXPECT_EQ(read.kiss_baud, fresh.kiss_baud);
        EXPECT_EQ(read.listen_address, fresh.listen_address);
        EXPECT_EQ(read.http_listen, fresh.http_listen);
        EXPECT_EQ(missing_value_of(k.key), k.missing_value);
    }
}

TEST(Options, MissingValuesAreQuestionMarksButForTheConnectionString) {
    EXPECT_EQ(missing_value_of("MyLocator"), "?");
    EXPECT_EQ(missing_value_of("connstring"), "");
    EXPECT_EQ(missing_value_of("ListenAddress"), "");  // a later key: missing means none
    EXPECT_EQ(missing_value_of("HttpListen"), "");     // no dashboard, as before it existed
}

}  // namespace
}  // namespace quorvane
