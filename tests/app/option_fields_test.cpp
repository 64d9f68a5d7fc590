// What the option fields do when left or clicked, the help buttons, the reset buttons and
// "View it", driven through the station as the window drives it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/station_fixture.h"
#include "common/datetime.h"
#include "support/app_version.h"
#include "support/option_field_cases.h"

namespace quorvane::test {
namespace {

// How the station reaches each field: its working value and its handler on leaving.
struct FieldHandling {
    std::string_view field;
    std::string Options::*value;
    void (app::Station::*left)();
};

constexpr FieldHandling kFieldHandling[] = {
    {"TBCallsign", &Options::callsign, &app::Station::callsign_left},
    {"TBLocator", &Options::locator, &app::Station::locator_left},
    {"TBQRG", &Options::qrg, &app::Station::qrg_left},
    {"TBIP", &Options::ip_address, &app::Station::ip_address_left},
    {"TBUdpPort", &Options::port, &app::Station::port_left},
    {"TBConnString", &Options::conn_string, &app::Station::conn_string_left},
    {"TBKissHost", &Options::kiss_host, &app::Station::kiss_host_left},
    {"TBKissPort", &Options::kiss_port, &app::Station::kiss_port_left},
    {"TBKissDevice", &Options::kiss_device, &app::Station::kiss_device_left},
    {"TBKissBaud", &Options::kiss_baud, &app::Station::kiss_baud_left},
};

const FieldHandling& handling_of(std::string_view field) {
    for (const FieldHandling& h : kFieldHandling) {
        if (h.field == field)
            return h;
    }
    throw std::invalid_argument("no such field");
}

struct TextFields : StationFixture, ::testing::WithParamInterface<OptionFieldCase> {};

TEST_P(TextFields, LeavingTheFieldCleansChecksAndSaves) {
    const OptionFieldCase& c = GetParam();
    const FieldHandling& field = handling_of(c.field);
    write_config(
        config_text({{"MyStationId", "OLD1"}, {"MyLocator", "JO00AA"}, {"MyQRG", "145.000"}}));
    app::Station& s = start();
    const std::string before = saved(c.key);
    int observed = 0;
    QObject::connect(&s, &app::Station::fields_changed, [&] { ++observed; });

    s.options().*field.value = c.typed;
    (s.*field.left)();

    EXPECT_EQ(s.options().*field.value, c.shown);
    EXPECT_EQ(saved(c.key), c.saved.value_or(before));
    if (c.frequency_message) {
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "inform");
        EXPECT_EQ(prompt.shown[0].title, "Quorvane");
        EXPECT_EQ(prompt.shown[0].text,
                  "Wrong frequency format. Enter it as MHz dot kHz, like 144.800 or 144.390");
    } else {
        EXPECT_TRUE(prompt.shown.empty());
    }
    if (std::string(c.typed) != c.shown) {
        EXPECT_GT(observed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Station, TextFields,
                         ::testing::ValuesIn(option_field_cases_without_typing_limit()),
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
    const std::string fresh = "15/12/2026 14:07:09.045 Quorvane - V " + app_version() + "\r\n";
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
