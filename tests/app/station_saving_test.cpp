// When the running station writes config.ini: learned locators now and then, options at once, and
// why a save failed, told once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/station_fixture.h"
#include "support/event_loop.h"

namespace quorvane::test {
namespace {

struct StationSaving : StationFixture {
    bool config_holds(std::string_view line) {
        return read_file(config_path).find(line) != std::string::npos;
    }
};

TEST_F(StationSaving, LearnedLocatorsAreSavedWithinTheIntervalAndAtStop) {
    config.learned_save_ms = 300;
    write_config(config_text({{"MyStationId", "N0CALL"},
                              {"MyLocator", "JO62QM"},
                              {"MyQRG", "144.800"},
                              {"Server", "1"},
                              {"IpPort", "0"}}));
    app::Station& s = start();
    s.processor().process_message("K1ABC>APRS:!4903.50N/07201.75W-");
    EXPECT_FALSE(config_holds("K1ABC=FN39XB\r\n")) << "saved at once";
    EXPECT_EQ(s.settings().lookup_station_locator("K1ABC"), "FN39XB");
    EXPECT_TRUE(wait_for([&] { return config_holds("K1ABC=FN39XB\r\n"); }, 5000));

    config.learned_save_ms = 60000;
    RecordingPrompt other_prompt;
    app::Station monitoring(config, other_prompt, clock);
    monitoring.start();
    monitoring.monitor().toggle_monitoring();
    ASSERT_TRUE(monitoring.monitor().monitoring());
    monitoring.processor().process_message("K2ABC>APRS:!4903.50N/07201.75W-");
    EXPECT_FALSE(config_holds("K2ABC=FN39XB\r\n"));
    monitoring.monitor().toggle_monitoring();  // stop
    EXPECT_TRUE(config_holds("K2ABC=FN39XB\r\n"));
}

TEST_F(StationSaving, AnOptionIsSavedAtOnceAndAFailedSaveIsTracedOnce) {
    write_config(config_text({{"Trace", "1"}}));
    app::Station& s = start();
    ASSERT_EQ(::chmod(config_path.c_str(), 0444), 0);
    for (const char* callsign : {"n0call", "n1call"}) {
        s.options().callsign = callsign;
        s.callsign_left();
    }
    const std::string trace = read_file(trace_path);
    const std::string line = "** config.ini not saved: the file is read-only **";
    const std::size_t first = trace.find(line);
    EXPECT_NE(first, std::string::npos) << trace;
    EXPECT_EQ(trace.find(line, first + 1), std::string::npos) << trace;
    EXPECT_FALSE(config_holds("MyStationId=N1CALL"));

    ASSERT_EQ(::chmod(config_path.c_str(), 0600), 0);
    s.callsign_left();
    EXPECT_TRUE(config_holds("MyStationId=N1CALL\r\n"));
}

// With tracing off the raw pane is where the user learns that config.ini refuses the changes:
// once a run, however often saving fails again after a save that succeeded.
TEST_F(StationSaving, AReadOnlyConfigIniIsToldOnceInTheRawPane) {
    write_config(config_text({{"Trace", "0"}}));
    app::Station& s = start();
    const std::string notice = "The options cannot be saved in " + config_path +
                               " (the file is read-only): what is changed holds for this run only.";
    auto told = [&] {
        std::size_t n = 0;
        const std::string& pane = s.raw_pane().text();
        for (auto at = pane.find(notice); at != std::string::npos; at = pane.find(notice, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(told(), 0u);
    for (const mode_t mode : {0444, 0600, 0444}) {
        ASSERT_EQ(::chmod(config_path.c_str(), mode), 0);
        for (const char* callsign : {"n0call", "n1call"}) {
            s.options().callsign = callsign;
            s.callsign_left();
        }
    }
    EXPECT_EQ(told(), 1u) << s.raw_pane().text();
    EXPECT_FALSE(std::filesystem::exists(trace_path));
    ASSERT_EQ(::chmod(config_path.c_str(), 0600), 0);
}

// A frozen config.ini (chmod 444) stays as it is; what the station learned still places later
// packets for the rest of the run, after the save failed and again after a stop.
TEST_F(StationSaving, LearnedLocatorsOutliveAFailedSave) {
    config.learned_save_ms = 100;
    write_config(config_text({{"MyStationId", "N0CALL"},
                              {"MyLocator", "JO62QM"},
                              {"MyQRG", "144.800"},
                              {"Trace", "1"},
                              {"Server", "1"},
                              {"IpPort", "0"}}));
    app::Station& s = start();
    ASSERT_EQ(::chmod(config_path.c_str(), 0444), 0);
    const std::string frozen = read_file(config_path);
    s.processor().process_message("K1ABC>APRS:!4903.50N/07201.75W-");
    ASSERT_TRUE(wait_for(
        [&] {
            return read_file(trace_path)
                       .find("** config.ini not saved: the file is read-only **") !=
                   std::string::npos;
        },
        5000));
    EXPECT_EQ(s.settings().lookup_station_locator("K1ABC"), "FN39XB");
    s.monitor().toggle_monitoring();
    s.monitor().toggle_monitoring();  // a stop saves (and fails) again
    EXPECT_FALSE(s.monitor().monitoring());
    EXPECT_EQ(s.settings().lookup_station_locator("K1ABC"), "FN39XB");
    // A packet without a position is placed by it: the DX pane names the learned locator again.
    auto placed = [&] {
        std::size_t n = 0;
        const std::string& pane = s.dx_pane().text();
        for (auto at = pane.find("K1ABC in FN39XB"); at != std::string::npos;
             at = pane.find("K1ABC in FN39XB", at + 1))
            ++n;
        return n;
    };
    ASSERT_EQ(placed(), 1u) << s.dx_pane().text();
    s.processor().process_message("K1ABC>APRS:>status");
    EXPECT_EQ(placed(), 2u) << s.dx_pane().text();
    EXPECT_EQ(read_file(config_path), frozen);
}

}  // namespace
}  // namespace quorvane::test
