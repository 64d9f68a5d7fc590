// A station over a data folder in a temporary folder, with a hand-set clock and a recording prompt.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/station.h"
#include "support/recording_prompt.h"
#include "support/temp_dir.h"

namespace quorvane::test {

// config.ini with the nine keys; `changes` replace or drop (value "-") keys of the first run.
std::string config_text(const std::vector<std::pair<std::string, std::string>>& changes = {});

struct StationFixture : ::testing::Test {
    TempDir dir;
    std::string folder = dir.path() + "/Quorvane";
    std::string config_path = folder + "/config.ini";
    std::string trace_path = folder + "/Trace.txt";
    RecordingPrompt prompt;
    ManualClock clock{{2026, 12, 15, 10, 0, 0, 0}};
    app::StationConfig config;
    std::unique_ptr<app::Station> station;

    void write_config(const std::string& text);
    // Builds and starts the station.
    app::Station& start();
    std::string saved(std::string_view key);
};

}  // namespace quorvane::test
