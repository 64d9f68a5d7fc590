// What the option fields do when left or clicked, the help buttons, the reset buttons and
// "View it", driven through the station as the window drives it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/station_fixture.h"
#include "common/datetime.h"

namespace quorvane::test {
namespace {

struct TextFieldCase {
    const char* name;
    std::string Options::*field;
    void (app::Station::*left)();
    const char* key;
    const char* typed;
    const char* shown_after;
    std::optional<std::string> saved;  // nothing: config.ini keeps its previous value
    bool message;
};

std::ostream& operator<<(std::ostream& out, const TextFieldCase& c) {
    return out << c.name;
}

const TextFieldCase kTextFieldCases[] = {
    {"callsign_upper_cased", &Options::callsign, &app::Station::callsign_left, "MyStationId",
     "dl1abc-10", "DL1ABC-10", "DL1ABC-10", false},
    {"callsign_any_length", &Options::callsign, &app::Station::callsign_left, "MyStationId", "ab",
     "AB", "AB", false},
    {"locator_upper_cased", &Options::locator, &app::Station::locator_left, "MyLocator", "jm19hn",
     "JM19HN", "JM19HN", false},
    {"locator_too_short", &Options::locator, &app::Station::locator_left, "MyLocator", "JM19H",
     "JM19H", std::nullopt, false},
    {"locator_bad_subsquare", &Options::locator, &app::Station::locator_left, "MyLocator", "jm19hz",
     "JM19HZ", std::nullopt, false},
    {"qrg_comma_made_point", &Options::qrg, &app::Station::qrg_left, "MyQRG", "144,800", "144.800",
     "144.800", false},
    {"qrg_with_unit", &Options::qrg, &app::Station::qrg_left, "MyQRG", "144.8 MHz", "144.8 MHz",
     std::nullopt, true},
    {"qrg_empty", &Options::qrg, &app::Station::qrg_left, "MyQRG", "", "", std::nullopt, true},
    {"qrg_two_points", &Options::qrg, &app::Station::qrg_left, "MyQRG", "144,800,5", "144.800.5",
     std::nullopt, true},
    {"qrg_exponent", &Options::qrg, &app::Station::qrg_left, "MyQRG", "1.448e2", "1.448e2",
     "1.448e2", false},
    {"address_unchecked", &Options::ip_address, &app::Station::ip_address_left, "IpAddress",
     "not an address", "not an address", "not an address", false},
    {"address_empty", &Options::ip_address, &app::Station::ip_address_left, "IpAddress", "", "", "",
     false},
    {"port_unchecked", &Options::port, &app::Station::port_left, "IpPort", "14x8", "14x8", "14x8",
     false},
    {"connection_string", &Options::conn_string, &app::Station::conn_string_left, "ConnString",
     "user N0CALL pass 13023", "user N0CALL pass 13023", "user N0CALL pass 13023", false},
    {"kiss_host_unchecked", &Options::kiss_host, &app::Station::kiss_host_left, "KissHost",
     "direwolf.local", "direwolf.local", "direwolf.local", false},
    {"kiss_port_unchecked", &Options::kiss_port, &app::Station::kiss_port_left, "KissPort", "80x1",
     "80x1", "80x1", false},
    {"kiss_device", &Options::kiss_device, &app::Station::kiss_device_left, "KissDevice",
     "/dev/rfcomm0", "/dev/rfcomm0", "/dev/rfcomm0", false},
    {"kiss_baud_unchecked", &Options::kiss_baud, &app::Station::kiss_baud_left, "KissBaud", "fast",
     "fast", "fast", false},
    {"kiss_device_empty", &Options::kiss_device, &app::Station::kiss_device_left, "KissDevice", "",
     "", "", false},
};

struct TextFields : StationFixture, ::testing::WithParamInterface<TextFieldCase> {};

TEST_P(TextFields, LeavingTheFieldCleansChecksAndSaves) {
    const TextFieldCase& c = GetParam();
    write_config(
        config_text({{"MyStationId", "OLD1"}, {"MyLocator", "JO00AA"}, {"MyQRG", "145.000"}}));
    app::Station& s = start();
    const std::string before = saved(c.key);
    int observed = 0;
    QObject::connect(&s, &app::Station::fields_changed, [&] { ++observed; });

    s.options().*c.field = c.typed;
    (s.*c.left)();

    EXPECT_EQ(s.options().*c.field, c.shown_after);
    EXPECT_EQ(saved(c.key), c.saved.value_or(before));
    if (c.message) {
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "inform");
        EXPECT_EQ(prompt.shown[0].title, "Quorvane");
        EXPECT_EQ(prompt.shown[0].text,
                  "Wrong frequency format. Enter it as MHz dot kHz, like 144.800 or 144.390");
    } else {
        EXPECT_TRUE(prompt.shown.empty());
    }
    if (std::string(c.typed) != c.shown_after) {
        EXPECT_GT(observed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Station, TextFields, ::testing::ValuesIn(kTextFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

using CheckBoxes = StationFixture;

TEST_F(CheckBoxes, ServerBoxSavesAndSwitchesTheLayout) {
    app::Station& s = start();
    s.options().server = true;
    s.server_clicked();
    EXPECT_EQ(saved("Server"), "1");
    EXPECT_TRUE(s.server_layout());
    s.options().server = false;
    s.server_clicked();
    EXPECT_EQ(saved("Server"), "0");
    EXPECT_FALSE(s.server_layout());
}

TEST_F(CheckBoxes, KissBoxAndServerBoxExcludeEachOtherAndSaveAtOnce) {
    write_config(config_text({{"Server", "1"}}));
    app::Station& s = start();
    ASSERT_TRUE(s.server_layout());
    int observed = 0;
    QObject::connect(&s, &app::Station::fields_changed, [&] { ++observed; });

    s.options().kiss = true;
    s.kiss_clicked();
    EXPECT_EQ(saved("KissMode"), "1");
    EXPECT_FALSE(s.options().server);
    EXPECT_EQ(saved("Server"), "0");
    EXPECT_GT(observed, 0);

    s.options().server = true;
    s.server_clicked();
    EXPECT_FALSE(s.options().kiss);
    EXPECT_EQ(saved("KissMode"), "0");
    EXPECT_EQ(saved("Server"), "1");

    s.options().kiss = false;  // clearing an unticked box touches nothing else
    s.kiss_clicked();
    EXPECT_TRUE(s.options().server);
    EXPECT_EQ(saved("Server"), "1");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CheckBoxes, KissLinkChoiceIsSavedAtOnceAndKeptWhileKissIsOff) {
    app::Station& s = start();
    s.options().kiss_serial = true;
    s.kiss_link_chosen();
    EXPECT_EQ(saved("KissSerial"), "1");
    EXPECT_EQ(saved("KissMode"), "(missing)");
    s.options().kiss_serial = false;
    s.kiss_link_chosen();
    EXPECT_EQ(saved("KissSerial"), "0");
}

TEST_F(CheckBoxes, AutoStartBoxOnlySaves) {
    app::Station& s = start();
    s.options().monitor_on_startup = true;
    s.auto_mon_clicked();
    EXPECT_EQ(saved("MonitorOnStarup"), "1");
    EXPECT_FALSE(s.monitor().monitoring());
    s.options().monitor_on_startup = false;
    s.auto_mon_clicked();
    EXPECT_EQ(saved("MonitorOnStarup"), "0");
}

TEST_F(CheckBoxes, TraceOnStartsAFreshFileWithTheTitleAndOffLeavesIt) {
    app::Station& s = start();
    ASSERT_TRUE(write_file(trace_path, "an old trace\r\n"));
    clock.set({2026, 12, 15, 14, 7, 9, 45});

    s.options().trace = true;
    s.trace_clicked();
    EXPECT_EQ(saved("Trace"), "1");
    const std::string fresh = "15/12/2026 14:07:09.045 Quorvane - V 1.6.5\r\n";
    EXPECT_EQ(read_file(trace_path), fresh);

    s.options().trace = false;
    s.trace_clicked();
    EXPECT_EQ(saved("Trace"), "0");
    s.trace().write_trace("not written");
    EXPECT_EQ(read_file(trace_path), fresh);
}

using HelpButtons = StationFixture;

TEST_F(HelpButtons, CallsignAndFrequencyExplainTheirFields) {
    app::Station& s = start();
    s.help_callsign();
    s.help_qrg();
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].text,
              "Enter your amateur radio callsign. You must be a licensed radio amateur to use this "
              "program.");
    EXPECT_EQ(prompt.shown[1].text,
              "Enter the frequency in MHz in which your radio is receiving APRS. For instance "
              "144.800, 144.390, etc.");
    for (const auto& shown : prompt.shown) {
        EXPECT_EQ(shown.kind, "inform");
        EXPECT_EQ(shown.title, "Quorvane");
    }
}

TEST_F(HelpButtons, LocatorHelpOpensTheMapPageOnlyOnYes) {
    config.spot_destination = SpotDestination{"spots.example", 7350};
    app::Station& s = start();
    std::vector<std::string> opened;
    s.set_document_opener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });

    prompt.answer_yes = false;
    s.help_locator();
    EXPECT_TRUE(opened.empty());

    prompt.answer_yes = true;
    s.help_locator();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://spots.example/callbook/gmap.php");
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].kind, "ask");
    EXPECT_EQ(prompt.shown[0].text,
              "Enter your QTH locator / grid square (six characters, like JM19HN, MN23AB...) "
              "Would you like to calculate it using Google Maps?");
}

using ResetButtons = StationFixture;

TEST_F(ResetButtons, ResetDxAndSpotsKeepThePanes) {
    write_config(config_text({{"MyStationId", "N0CALL"}, {"MyLocator", "JN58TD"}}));
    config.send_spots = false;
    app::Station& s = start();
    s.dx().track_dx(1200, "FAR1", "IO91WM");
    ASSERT_EQ(s.spots().spot_count(), 1);
    const std::string dx_pane = s.dx_pane().text();
    const std::string spots_pane = s.spots_pane().text();

    s.reset_dx();
    EXPECT_EQ(s.dx().best_dx_caption(), "...");
    EXPECT_EQ(s.dx().best_dx_km(), 0);

    clock.set({2026, 12, 15, 11, 30, 0, 0});
    s.reset_spots();
    EXPECT_EQ(s.spots().spot_count(), 0);
    EXPECT_EQ(s.spots().caption(), "");
    EXPECT_EQ(s.spots().spots_since(), clock.now());
    EXPECT_EQ(s.dx_pane().text(), dx_pane);
    EXPECT_EQ(s.spots_pane().text(), spots_pane);

    // The next station heard becomes the best, however near.
    s.dx().track_dx(12, "NEAR1", "JN58TE");
    EXPECT_EQ(s.dx().best_dx_km(), 12);
}

TEST_F(ResetButtons, ViewItHandsTheDataFolderToTheOpener) {
    app::Station& s = start();
    std::vector<std::string> opened;
    s.set_document_opener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    s.view_trace();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder);
    EXPECT_EQ(s.data_folder(), folder);
    EXPECT_TRUE(prompt.shown.empty());
}

// No browser or file manager took it (or the front end has no desktop): the message names
// what to open by hand.
TEST_F(ResetButtons, WhatCannotBeOpenedIsNamedInAMessage) {
    config.spot_destination = SpotDestination{"spots.example", 7350};
    app::Station& s = start();
    prompt.answer_yes = true;
    const std::string page_text =
        "Quorvane cannot open the map page here. Open this address in your web browser: "
        "http://spots.example/callbook/gmap.php";
    const std::string folder_text =
        "Quorvane cannot open the data folder here. Trace.txt and config.ini are in: " + folder;
    for (const bool with_opener : {true, false}) {
        prompt.shown.clear();
        if (with_opener)
            s.set_document_opener([](const std::string&) { return false; });
        else
            s.set_document_opener(nullptr);
        s.help_locator();
        s.view_trace();
        ASSERT_EQ(prompt.shown.size(), 3u) << with_opener;
        EXPECT_EQ(prompt.shown[1].kind, "inform");
        EXPECT_EQ(prompt.shown[1].text, page_text);
        EXPECT_EQ(prompt.shown[2].kind, "inform");
        EXPECT_EQ(prompt.shown[2].text, folder_text);
    }
}

}  // namespace
}  // namespace quorvane::test
