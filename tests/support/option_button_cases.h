// One table of what the window's boxes and buttons do, for the station's tests (their handlers
// called as the window calls them) and the window's (the controls clicked with the mouse).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/app_version.h"
#include "support/recording_prompt.h"

namespace quorvane::test {

// A box that saves its option the moment it is ticked or unticked.
struct CheckBoxCase {
    const char* name;
    const char* box;  // the control's name
    const char* key;  // its option in config.ini
};

inline const std::vector<CheckBoxCase> kCheckBoxCases = {
    {"server", "CBServer", "Server"},
    {"auto_start", "CBAutoMon", "MonitorOnStarup"},
    {"trace", "CBTrace", "Trace"},
};

// The first line of a trace file started by ticking the trace box, after its time stamp
// ("dd/mm/yyyy hh:nn:ss.mmm ").
inline std::string trace_title_line() {
    return "Quorvane - V " + app_version() + "\r\n";
}

// The messages the buttons show.
enum class Message { kHelpCallsign, kHelpQrg, kAskLocator, kCannotOpenMapPage, kCannotOpenFolder };

// What the desktop is asked to open.
enum class Opens { kNothing, kMapPage, kDataFolder };

// A button pressed once: the messages it shows, in order, and what it asks the desktop to open.
struct ButtonCase {
    const char* name;
    const char* button;  // the control's name
    std::vector<Message> shown;
    Opens opens = Opens::kNothing;
    bool answer_yes = false;    // the answer to the question it asks
    bool desktop_opens = true;  // false: no browser or file manager takes it
};

inline const std::vector<ButtonCase> kButtonCases = {
    {"help_callsign", "CBHelpCallsign", {Message::kHelpCallsign}},
    {"help_frequency", "Command1", {Message::kHelpQrg}},
    {"locator_help_no", "Command2", {Message::kAskLocator}},
    {"locator_help_yes", "Command2", {Message::kAskLocator}, Opens::kMapPage, true},
    {"locator_help_unopened",
     "Command2",
     {Message::kAskLocator, Message::kCannotOpenMapPage},
     Opens::kMapPage,
     true,
     false},
    {"view_it", "LViewTrace", {}, Opens::kDataFolder},
    {"view_it_unopened",
     "LViewTrace",
     {Message::kCannotOpenFolder},
     Opens::kDataFolder,
     false,
     false},
};

// The map page for the spot host `host`.
inline std::string map_page(const std::string& host) {
    return "http://" + host + "/callbook/gmap.php";
}

// A message as the prompt records it, for a station whose map page and data folder are these.
inline RecordingPrompt::Shown expected_message(Message message, const std::string& page,
                                               const std::string& folder) {
    switch (message) {
        case Message::kHelpCallsign:
            return {
                "inform",
                "Enter your amateur radio callsign. You must be a licensed radio amateur to use "
                "this program.",
                "Quorvane"};
        case Message::kHelpQrg:
            return {
                "inform",
                "Enter the frequency in MHz in which your radio is receiving APRS. For instance "
                "144.800, 144.390, etc.",
                "Quorvane"};
        case Message::kAskLocator:
            return {"ask",
                    "Enter your QTH locator / grid square (six characters, like JM19HN, MN23AB...) "
                    "Would you like to calculate it using Google Maps?",
                    "Quorvane"};
        case Message::kCannotOpenMapPage:
            return {
                "inform",
                "Quorvane cannot open the map page here. Open this address in your web browser: " +
                    page,
                "Quorvane"};
        case Message::kCannotOpenFolder:
            return {"inform",
                    "Quorvane cannot open the data folder here. Trace.txt and config.ini are in: " +
                        folder,
                    "Quorvane"};
    }
    return {};
}

// What a case asks the desktop to open, in a station with this map page and data folder.
inline std::vector<std::string> expected_opened(const ButtonCase& c, const std::string& page,
                                                const std::string& folder) {
    switch (c.opens) {
        case Opens::kMapPage:
            return {page};
        case Opens::kDataFolder:
            return {folder};
        case Opens::kNothing:
            break;
    }
    return {};
}

// Checks what the prompt was shown against a case.
inline void expect_shown(const ButtonCase& c, const std::vector<RecordingPrompt::Shown>& shown,
                         const std::string& page, const std::string& folder) {
    ASSERT_EQ(shown.size(), c.shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const RecordingPrompt::Shown expected = expected_message(c.shown[i], page, folder);
        EXPECT_EQ(shown[i].kind, expected.kind) << i;
        EXPECT_EQ(shown[i].text, expected.text) << i;
        EXPECT_EQ(shown[i].title, expected.title) << i;
    }
}

// A reset button: what it empties, and the panes it leaves as they were.
struct ResetCase {
    const char* name;
    const char* button;    // the control's name
    const char* label;     // the window's label of what it empties
    const char* caption;   // that label's text afterwards
    bool best_dx = false;  // it resets the best DX (else the spots sent)
};

inline const std::vector<ResetCase> kResetCases = {
    {"best_dx", "CBResetDx", "LBestDX", "...", true},
    {"spots", "CBResetSpots", "LNumSpots", ""},
};

inline void PrintTo(const CheckBoxCase& c, std::ostream* out) {
    *out << c.name;
}
inline void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.name;
}
inline void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace quorvane::test
