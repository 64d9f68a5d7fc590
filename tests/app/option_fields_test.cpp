// What the option fields do when left or clicked, the help buttons, the reset buttons and
// "View it", driven through the station as the window drives it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/station_fixture.h"
#include "common/datetime.h"
#include "support/option_button_cases.h"
#include "support/option_field_cases.h"

namespace quorvane::test {
namespace {

// How the station reaches each field: its working value and its handler on leaving.
struct FieldHandling {
    std::string_view control;
    // Pointers to members let one test body serve all fields: the row says which text to set and
    // which handler to call.
    std::string Options::*value;
    void (app::Station::*left)();
};

// The names are the keys by which the shared cases find their row; a case for a control without a
// row here makes handling_of() throw.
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

// The row of `control` in a table of how the station reaches the window's controls.
template <typename Handling, std::size_t N>
const Handling& handling_of(const Handling (&table)[N], std::string_view control) {
    // The table comes by reference, which keeps its length N and lets the returned row outlive the
    // call.
    for (const Handling& h : table) {
        if (h.control == control)
            return h;
    }
    // An unknown name fails the test that asked, where a default row would let it test the wrong
    // control.
    throw std::invalid_argument("no such control");
}

struct TextFields : StationFixture, ::testing::WithParamInterface<OptionFieldCase> {};

// One case per run: text is typed into a field, the field is left, and the working value, the
// saved value, the message and the signal are compared with the case.
TEST_P(TextFields, LeavingTheFieldCleansChecksAndSaves) {
    const OptionFieldCase& c = GetParam();
    const FieldHandling& field = handling_of(kFieldHandling, c.field);
    // Known values are on disk first, so a field that refuses its text has something to keep.
    write_config(
        config_text({{"MyStationId", "OLD1"}, {"MyLocator", "JO00AA"}, {"MyQRG", "145.000"}}));
    app::Station& s = start();
    const std::string before = saved(c.key);
    int observed = 0;
    // Connected after start(), so signals sent while starting are not counted.
    QObject::connect(&s, &app::Station::fields_changed, [&] { ++observed; });

    // The text must be in the options before the handler runs: the handler takes no argument and
    // finds it there. The call below needs its parentheses because a call binds tighter than .*
    // does.
    s.options().*field.value = c.typed;
    (s.*field.left)();

    EXPECT_EQ(s.options().*field.value, c.shown);
    // A case without a saved value expects the one from before, meaning that leaving the field
    // saved nothing new.
    EXPECT_EQ(saved(c.key), c.saved.value_or(before));
    if (!c.message.empty()) {
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, "inform");
        EXPECT_EQ(prompt.shown[0].title, "Quorvane");
        EXPECT_EQ(prompt.shown[0].text, c.message);
    } else {
        EXPECT_TRUE(prompt.shown.empty());
    }
    // Text that was changed on leaving must be announced, or the window would go on showing what
    // was typed. How often is left open, and unchanged text is not checked.
    if (std::string(c.typed) != c.shown) {
        EXPECT_GT(observed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Station, TextFields,
                         ::testing::ValuesIn(option_field_cases_without_typing_limit()),
                         [](const auto& info) { return std::string(info.param.name); });

// How the station reaches each box: its working value and its handler on a click.
struct BoxHandling {
    std::string_view control;
    bool Options::*value;
    void (app::Station::*clicked)();
};

constexpr BoxHandling kBoxHandling[] = {
    {"CBServer", &Options::server, &app::Station::server_clicked},
    {"CBAutoMon", &Options::monitor_on_startup, &app::Station::auto_mon_clicked},
    {"CBTrace", &Options::trace, &app::Station::trace_clicked},
};

struct CheckBoxes : StationFixture, ::testing::WithParamInterface<CheckBoxCase> {
    // Ticks or unticks the box as the window does.
    void click(app::Station& s, bool ticked) {
        const BoxHandling& box = handling_of(kBoxHandling, GetParam().box);
        // As with the text fields, the value is set first and the handler then acts on it.
        s.options().*box.value = ticked;
        (s.*box.clicked)();
    }
};

TEST_P(CheckBoxes, TickingAndUntickingSaveAtOnce) {
    app::Station& s = start();
    click(s, true);
    // The saved "1" makes the "0" below a real change and not a value that was there all along.
    EXPECT_EQ(saved(GetParam().key), "1");
    click(s, false);
    EXPECT_EQ(saved(GetParam().key), "0");
}

INSTANTIATE_TEST_SUITE_P(Station, CheckBoxes, ::testing::ValuesIn(kCheckBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

using BoxEffects = StationFixture;

TEST_F(BoxEffects, ServerBoxSwitchesTheLayout) {
    app::Station& s = start();
    s.options().server = true;
    s.server_clicked();
    EXPECT_TRUE(s.server_layout());
    s.options().server = false;
    s.server_clicked();
    EXPECT_FALSE(s.server_layout());
}

// The box is ticked after start(), so the option must be stored without acting on the monitor that
// is already set up.
TEST_F(BoxEffects, AutoStartBoxStartsNothingNow) {
    app::Station& s = start();
    s.options().monitor_on_startup = true;
    s.auto_mon_clicked();
    EXPECT_FALSE(s.monitor().monitoring());
}

TEST_F(BoxEffects, TraceOnStartsAFreshFileWithTheTitleAndOffLeavesIt) {
    app::Station& s = start();
    // Old content shows that switching on replaces the file and does not append to it.
    ASSERT_TRUE(write_file(trace_path, "an old trace\r\n"));
    // The clock is set before the click, since the title line carries the time: day first, and 45
    // ms written as 045.
    clock.set({2026, 12, 15, 14, 7, 9, 45});

    s.options().trace = true;
    s.trace_clicked();
    const std::string fresh = "15/12/2026 14:07:09.045 " + trace_title_line();
    EXPECT_EQ(read_file(trace_path), fresh);

    s.options().trace = false;
    s.trace_clicked();
    // Written with the trace off, so the file must still equal the text from above.
    s.trace().write_trace("not written");
    EXPECT_EQ(read_file(trace_path), fresh);
}

// How the station reaches each button.
struct ButtonHandling {
    std::string_view control;
    void (app::Station::*pressed)();
};

constexpr ButtonHandling kButtonHandling[] = {
    {"CBHelpCallsign", &app::Station::help_callsign},
    {"Command1", &app::Station::help_qrg},
    {"Command2", &app::Station::help_locator},
    {"LViewTrace", &app::Station::view_trace},
};

struct Buttons : StationFixture, ::testing::WithParamInterface<ButtonCase> {};

// A desktop that takes nothing is met both as an opener that refuses and as no opener at all
// (a front end without a desktop).
TEST_P(Buttons, ShowAndOpenWhatTheyShould) {
    const ButtonCase& c = GetParam();
    config.spot_destination = SpotDestination{"spots.example", 7350};
    app::Station& s = start();
    const std::string page = map_page("spots.example");
    prompt.answer_yes = c.answer_yes;
    // The second pass depends on the case: a desktop that opens gives {false, false} and meets an
    // opener twice, one that refuses gives {false, true} and ends without an opener.
    const bool without_opener[] = {false, !c.desktop_opens};
    for (const bool no_opener : without_opener) {
        // Both passes press the button on the same station, so messages of the first must not
        // count in the second.
        prompt.shown.clear();
        std::vector<std::string> opened;
        if (no_opener) {
            s.set_document_opener(nullptr);
        } else {
            s.set_document_opener([&](const std::string& target) {
                // Noted before the answer, so a target that the desktop refuses still counts as
                // tried.
                opened.push_back(target);
                return c.desktop_opens;
            });
        }
        (s.*handling_of(kButtonHandling, c.button).pressed)();
        SCOPED_TRACE(no_opener ? "no opener" : "an opener");
        expect_shown(c, prompt.shown, page, folder);
        EXPECT_EQ(opened,
                  no_opener ? std::vector<std::string>{} : expected_opened(c, page, folder));
    }
    EXPECT_EQ(s.data_folder(), folder);
}

INSTANTIATE_TEST_SUITE_P(Station, Buttons, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResetButtons : StationFixture, ::testing::WithParamInterface<ResetCase> {};

// Each case resets one of the two counts and checks that the other, and the text of both panes,
// stay as they were.
TEST_P(ResetButtons, EmptyWhatTheyResetAndKeepThePanes) {
    const ResetCase& c = GetParam();
    write_config(config_text({{"MyStationId", "N0CALL"}, {"MyLocator", "JN58TD"}}));
    config.send_spots = false;
    app::Station& s = start();
    s.dx().track_dx(1200, "FAR1", "IO91WM");
    // One reception fills both the best DX and the spot count, which gives either reset something
    // to empty and something to spare.
    ASSERT_EQ(s.spots().spot_count(), 1);
    const std::string dx_pane = s.dx_pane().text();
    const std::string spots_pane = s.spots_pane().text();
    // Moved on after the reception, so spots_since() can only equal this time if the reset set it.
    clock.set({2026, 12, 15, 11, 30, 0, 0});

    if (c.best_dx) {
        s.reset_dx();
        EXPECT_EQ(s.dx().best_dx_caption(), c.caption);
        EXPECT_EQ(s.dx().best_dx_km(), 0);
        EXPECT_EQ(s.spots().spot_count(), 1);
    } else {
        s.reset_spots();
        EXPECT_EQ(s.spots().caption(), c.caption);
        EXPECT_EQ(s.spots().spot_count(), 0);
        EXPECT_EQ(s.spots().spots_since(), clock.now());
        EXPECT_EQ(s.dx().best_dx_km(), 1200);
    }
    EXPECT_EQ(s.dx_pane().text(), dx_pane);
    EXPECT_EQ(s.spots_pane().text(), spots_pane);

    // A best of 1200 km that was merely hidden would still beat 12 km; after a true reset 12 is
    // the best.
    if (c.best_dx) {
        // The next station heard becomes the best, however near.
        s.dx().track_dx(12, "NEAR1", "JN58TE");
        EXPECT_EQ(s.dx().best_dx_km(), 12);
    }
}

INSTANTIATE_TEST_SUITE_P(Station, ResetButtons, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::test
