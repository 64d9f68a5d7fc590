#include "common/options.h"

#include <gtest/gtest.h>

#include <set>

#include "common/option_overrides.h"
#include "common/text.h"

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
    for (const OptionKey& k : kOptionKeys) {
        if (k.first_run_value)
            continue;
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
        EXPECT_EQ(read.map_period, fresh.map_period);
        EXPECT_EQ(read.map_range, fresh.map_range);
        EXPECT_EQ(missing_value_of(k.key), k.missing_value);
    }
}

TEST(Options, MissingValuesAreQuestionMarksButForTheConnectionString) {
    EXPECT_EQ(missing_value_of("MyLocator"), "?");
    EXPECT_EQ(missing_value_of("connstring"), "");
    EXPECT_EQ(missing_value_of("ListenAddress"), "");  // a later key: missing means none
    EXPECT_EQ(missing_value_of("HttpListen"), "");     // no dashboard, as before it existed
}

// Each row owns one key and one field: what is stored under a key comes back when it is saved,
// and no other field moves.
TEST(Options, EachRowOwnsOneKeyAndOneField) {
    std::set<std::string> keys;
    for (const OptionKey& row : kOptionKeys) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(keys.insert(to_upper_ascii(row.key)).second);
        EXPECT_NE(row.field.text == nullptr, row.field.flag == nullptr);
        EXPECT_EQ(option_key_named(to_upper_ascii(row.key)), &row);
        const OptionKey& by_field =
            row.field.text ? option_key_of(row.field.text) : option_key_of(row.field.flag);
        EXPECT_EQ(&by_field, &row);

        Options o;
        set_option_from_text(o, row, "1");
        EXPECT_EQ(option_text(o, row), "1");
        for (const OptionKey& other : kOptionKeys) {
            if (&other != &row)
                EXPECT_EQ(option_text(o, other), option_text(Options{}, other)) << other.key;
        }
    }
    EXPECT_EQ(option_key_named("SpotHost"), nullptr);  // not a field of the options
}

TEST(OptionOverrides, GivenValuesReplaceTheirFieldsCleanedAsTyping) {
    OptionOverrides given;
    given.set(&Options::callsign, "dl1new-7");
    given.set(&Options::qrg, "144,390");
    given.set(&Options::ip_address, "aprs.example.org");
    given.set(&Options::kiss, true);
    given.set(&Options::http_listen, "0.0.0.0:8073");
    given.set(&Options::port, "14580");
    given.set(&Options::port, std::nullopt);  // taken back

    EXPECT_EQ(given.get(&Options::callsign), "dl1new-7");  // kept as given until applied
    EXPECT_EQ(given.get(&Options::kiss), true);
    EXPECT_FALSE(given.get(&Options::port));
    EXPECT_FALSE(given.get(&Options::server));

    Options o;
    o.port = "1448";
    o.locator = "jo62qm";  // not given: left as it is, even uncleaned
    given.apply_to(o);
    EXPECT_EQ(o.callsign, "DL1NEW-7");
    EXPECT_EQ(o.qrg, "144.390");
    EXPECT_EQ(o.ip_address, "aprs.example.org");
    EXPECT_TRUE(o.kiss);
    EXPECT_EQ(o.http_listen, "0.0.0.0:8073");
    EXPECT_EQ(o.port, "1448");
    EXPECT_EQ(o.locator, "jo62qm");
    EXPECT_FALSE(o.server);
}

}  // namespace
}  // namespace quorvane
