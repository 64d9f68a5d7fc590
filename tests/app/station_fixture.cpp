/*
 * Builds the config.ini a test starts from, runs a station over its folder, and reads options back
 * through separate settings, so that a test checks what was saved and not what the station holds.
 */
#include "app/station_fixture.h"

#include <filesystem>

namespace quorvane::test {

std::string config_text(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = "[OPTIONS]\r\n";
    for (const OptionKey& key : kOptionKeys) {
        if (!key.first_run_value)
            continue;  // a later key: the first run does not write it
        std::string value(*key.first_run_value);
        bool dropped = false;
        for (const auto& [name, changed] : changes) {
            // The last change to a key wins: "-" and then "1" keeps it as 1. A name outside
            // kOptionKeys has no effect.
            if (name == key.key) {
                dropped = changed == "-";
                value = changed;
            }
        }
        if (!dropped)
            text += std::string(key.key) + "=" + value + "\r\n";
    }
    return text;
}

void StationFixture::write_config(const std::string& text) {
    std::filesystem::create_directories(folder);
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(write_file(config_path, text));
}

app::Station& StationFixture::start() {
    config.data_folder = folder;
    station = std::make_unique<app::Station>(config, prompt, clock);
    station->start();
    return *station;
}

std::string StationFixture::saved(std::string_view key) {
    settings::Settings reader(folder);
    return reader.read_option(key, "(missing)");
}

}  // namespace quorvane::test
