// A station in a temporary data folder with its window open, for driving the real widgets.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/station.h"
#include "common/clock.h"
#include "common/prompt.h"
#include "gui/form1.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"

namespace quorvane::gui::test {

using quorvane::test::RecordingPrompt;

class WindowTest : public testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    // Writes config.ini as a previous run would have left it ([OPTIONS] lines "Key=Value").
    void write_config(const std::vector<std::string>& option_lines);
    // Builds the station, loads and shows the window, and makes it the active window.
    void open_window();

    // The control named `name` (its objectName); fails the test when there is none.
    template <typename Widget>
    Widget* control(const char* name) {
        auto* widget = form->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << "no control named " << name;
        return widget;
    }

    // An option as config.ini holds it now ("?" when missing).
    std::string saved_option(const std::string& key) const;
    std::string config_path() const { return data_folder + "/config.ini"; }
    std::string trace_path() const { return data_folder + "/Trace.txt"; }

    // Lets queued handlers (focus-out saves) run.
    static void settle() { QCoreApplication::processEvents(); }

    quorvane::test::TempDir temp;
    std::string data_folder;
    app::StationConfig config;
    RecordingPrompt prompt;
    Prompt* station_prompt = &prompt;  // what the station asks through (real boxes, say)
    SystemClock clock;
    std::vector<std::string> opened;  // what the window asked the desktop to open
    bool desktop_opens = true;        // false: as without a browser or file manager
    std::unique_ptr<app::Station> station;
    std::unique_ptr<Form1> form;
};

// A TCP port on 127.0.0.1 that nobody listens on at the moment of the call.
std::uint16_t free_local_port();

}  // namespace quorvane::gui::test
