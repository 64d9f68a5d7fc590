// The startup sequence: first run, saved options, automatic start, and a data folder that
// cannot be created.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/captions.h"
#include "app/station_fixture.h"
#include "common/datetime.h"
#include "support/app_version.h"

namespace quorvane::test {
namespace {

using StationStartup = StationFixture;

// Runs the station's startup against a real config.ini and checks the options it ends up with, the
// bytes left in the file, the trace and the messages shown. Each test first prepares its inputs
// (the file's text, command line overrides, the folder) and only then starts a station, because
// startup is where they take effect. Many tests compare the whole file before and after, so a
// startup that rewrites even one key fails them. Tests that need a second station, or a slot
// connected early, build it directly from the shared config and clock.
TEST_F(StationStartup, FirstRunCreatesConfigAndFillsTheFields) {
    app::Station& s = start();

    // config_text() without arguments is the reference for the file a first run writes, so a
    // change to the default keys has to be made in both places.
    EXPECT_EQ(read_file(config_path), config_text());
    EXPECT_EQ(s.title(), "Quorvane - V " + app_version());
    const Options& o = s.options();
    EXPECT_EQ(o.ip_address, "127.0.0.1");
    EXPECT_EQ(o.port, "1448");
    EXPECT_EQ(o.callsign, "");
    EXPECT_EQ(o.locator, "");
    EXPECT_EQ(o.qrg, "");
    EXPECT_EQ(o.conn_string, "");
    EXPECT_FALSE(o.server || o.monitor_on_startup || o.trace);
    EXPECT_FALSE(s.monitor().monitoring());
    EXPECT_FALSE(s.loading());
    // With tracing off, not even the title line that ends a traced startup may create the file.
    EXPECT_FALSE(std::filesystem::exists(trace_path));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(StationStartup, ServerOneGivesTheServerLayoutWithoutRewritingTheFile) {
    const std::string text =
        config_text({{"Server", "1"}, {"Trace", "1"}, {"MonitorOnStarup", "0"}});
    write_config(text);
    ASSERT_TRUE(write_file(trace_path, "old line\r\n"));
    // The boxes' clicks raised while loading must save nothing and delete nothing.
    bool clicked_while_loading = false;
    // The station is built by hand so that the slot is connected before start() runs; connected
    // afterwards, it would miss the signals raised during loading.
    config.data_folder = folder;
    station = std::make_unique<app::Station>(config, prompt, clock);
    QObject::connect(station.get(), &app::Station::fields_changed, [&] {
        if (!station->loading())
            return;
        // Proves that the signal came during loading at least once. Without this flag the test
        // would also pass if the slot never got as far as the clicks.
        clicked_while_loading = true;
        station->server_clicked();
        station->trace_clicked();
        station->auto_mon_clicked();
        station->kiss_clicked();
        station->kiss_link_chosen();
    });
    station->start();

    EXPECT_TRUE(clicked_while_loading);
    EXPECT_TRUE(station->options().server);
    EXPECT_TRUE(station->server_layout());
    EXPECT_EQ(read_file(config_path), text);
    // The old trace is kept; the title is appended as the startup's last line.
    EXPECT_EQ(read_file(trace_path),
              "old line\r\n" + trace_stamp(clock.now()) + "Quorvane - V " + app_version() + "\r\n");
}

TEST_F(StationStartup, MissingKeysReadAsUnknownAndServerIsWrittenBack) {
    // A value of "-" leaves the key out of the text altogether, which is not the same as an empty
    // value.
    write_config(config_text({{"Server", "-"}, {"IpAddress", "-"}, {"ConnString", "-"}}));
    app::Station& s = start();

    EXPECT_FALSE(s.options().server);
    EXPECT_EQ(saved("Server"), "0");
    // The two absent keys read differently: the address becomes "?", while the connection string
    // becomes empty.
    EXPECT_EQ(s.options().ip_address, "?");
    EXPECT_EQ(s.options().conn_string, "");
    EXPECT_EQ(saved("IpAddress"), "(missing)");  // only Server is written back
}

TEST_F(StationStartup, AFileWithoutTheKissKeysBehavesAsBeforeAndStaysAsItIs) {
    const std::string text = config_text({{"Server", "1"}});
    write_config(text);
    app::Station& s = start();
    const Options& o = s.options();
    EXPECT_FALSE(o.kiss);
    EXPECT_TRUE(o.server);
    // Absent KISS keys take usable defaults rather than "?", and unlike an absent Server key they
    // are not written back.
    EXPECT_FALSE(o.kiss_serial);
    EXPECT_EQ(o.kiss_host, "127.0.0.1");
    EXPECT_EQ(o.kiss_port, "8001");
    EXPECT_EQ(o.kiss_device, "/dev/ttyUSB0");
    EXPECT_EQ(o.kiss_baud, "9600");
    EXPECT_EQ(read_file(config_path), text);
}

TEST_F(StationStartup, SavedKissValuesFillTheFieldsAndTheKissTncWinsOverServerMode) {
    const std::string text = config_text({{"Server", "1"}}) +
                             "KissMode=1\r\nKissSerial=1\r\nKissHost=dw.local\r\n"
                             "KissPort=8101\r\nKissDevice=/dev/rfcomm0\r\nKissBaud=1200\r\n";
    write_config(text);
    app::Station& s = start();
    const Options& o = s.options();
    EXPECT_TRUE(o.kiss);
    // KissMode=1 switches server mode off in memory only. The file still says Server=1 afterwards,
    // as the comparison at the end of the test shows.
    EXPECT_FALSE(o.server) << "packets from a TNC are parsed as a client's";
    EXPECT_FALSE(s.server_layout());
    EXPECT_TRUE(o.kiss_serial);
    EXPECT_EQ(o.kiss_host, "dw.local");
    EXPECT_EQ(o.kiss_port, "8101");
    EXPECT_EQ(o.kiss_device, "/dev/rfcomm0");
    EXPECT_EQ(o.kiss_baud, "1200");
    EXPECT_EQ(read_file(config_path), text);
}

TEST_F(StationStartup, CommandLineChoosesTheSourceForTheRunOnly) {
    const std::string text = config_text({{"Server", "1"}}) + "KissMode=0\r\n";
    write_config(text);
    // The override contradicts KissMode=0 in the file, so a true value below can only have come
    // from the command line.
    config.overrides.set(&Options::kiss, true);
    config.overrides.set(&Options::kiss_serial, false);
    config.overrides.set(&Options::kiss_host, "10.0.0.9");
    config.overrides.set(&Options::kiss_port, "8011");
    app::Station& s = start();
    EXPECT_TRUE(s.options().kiss);
    EXPECT_FALSE(s.options().server);
    EXPECT_EQ(s.options().kiss_host, "10.0.0.9");
    EXPECT_EQ(s.options().kiss_port, "8011");
    // Neither the file nor the command line names a device, so the default stands next to the
    // overridden values.
    EXPECT_EQ(s.options().kiss_device, "/dev/ttyUSB0");
    EXPECT_EQ(read_file(config_path), text);
}

TEST_F(StationStartup, FlagsTestOnlyTheFirstCharacter) {
    // "1 and more" counts as on because it begins with "1"; "true" begins with "t" and counts as
    // off.
    write_config(config_text({{"Trace", "1 and more"}, {"Server", "true"}}));
    app::Station& s = start();
    EXPECT_TRUE(s.options().trace);
    EXPECT_FALSE(s.options().server);
}

TEST_F(StationStartup, MonitorOnStartupWithValidOwnStationStartsMonitoring) {
    // Server mode on port 0 listens on a free local port: nothing leaves this machine.
    write_config(config_text({{"Server", "1"},
                              {"IpPort", "0"},
                              {"MonitorOnStarup", "1"},
                              {"Trace", "1"},
                              {"MyStationId", "N0CALL"},
                              {"MyLocator", "JN58TD"},
                              {"MyQRG", "144.800"}}));
    app::Station& s = start();

    EXPECT_TRUE(s.monitor().monitoring());
    EXPECT_EQ(app::start_button_caption(s.monitor().state()), "&Stop monitoring");
    // The configured port is 0, so a nonzero value here is the port the system assigned once the
    // listener was open.
    EXPECT_NE(s.monitor().listening_port(), 0);
    EXPECT_TRUE(prompt.shown.empty());
    // The automatic start's lines come before the title, which is the last line.
    const std::string trace = read_file(trace_path);
    const std::size_t start_line = trace.find("Start monitoring. Callsign=N0CALL Locator=JN58TD");
    const std::size_t title_line = trace.find("Quorvane - V " + app_version());
    ASSERT_NE(start_line, std::string::npos) << trace;
    // A title that is not found gives npos, the largest size_t, and the order check below would
    // then pass by mistake; hence the assertion first.
    ASSERT_NE(title_line, std::string::npos) << trace;
    EXPECT_LT(start_line, title_line);
    EXPECT_TRUE(trace.ends_with("Quorvane - V " + app_version() + "\r\n"));

    s.monitor().toggle_monitoring();
    EXPECT_FALSE(s.monitor().monitoring());
}

TEST_F(StationStartup, MonitorOnStartupWithInvalidLocatorOnlyShowsTheMessage) {
    // The locator has five characters where the valid one above has six (JN58TD).
    write_config(config_text({{"Server", "1"},
                              {"IpPort", "0"},
                              {"MonitorOnStarup", "1"},
                              {"MyStationId", "N0CALL"},
                              {"MyLocator", "JN58T"}}));
    app::Station& s = start();

    EXPECT_FALSE(s.monitor().monitoring());
    // Must be an assertion: with an empty list the next line would index past its end.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, link::kInvalidLocatorText);
    // A refused automatic start must still let loading finish.
    EXPECT_FALSE(s.loading());
}

TEST_F(StationStartup, DataFolderThatCannotBeCreatedIsToldOnceAndFirstRunValuesServe) {
    // A plain file where a parent folder should be: no folder can be made below it.
    ASSERT_TRUE(write_file(dir.file("blocker"), "not a folder"));
    folder = dir.file("blocker") + "/Quorvane";
    // Has to follow the new folder, since it was set for the old one.
    config_path = folder + "/config.ini";
    app::Station& s = start();

    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("cannot be created"), std::string::npos);
    EXPECT_NE(prompt.shown[0].text.find("nothing will be saved"), std::string::npos);
    EXPECT_EQ(s.options().ip_address, "127.0.0.1");
    EXPECT_EQ(s.options().port, "1448");
    EXPECT_EQ(s.options().callsign, "");
    EXPECT_FALSE(s.options().server || s.options().monitor_on_startup || s.options().trace);
    EXPECT_FALSE(s.loading());

    // The program goes on: a field's save fails quietly, without a second message.
    s.options().callsign = "n0call";
    // Leaving the field still puts the callsign in upper case, although the save behind it cannot
    // succeed.
    s.callsign_left();
    EXPECT_EQ(s.options().callsign, "N0CALL");
    EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(StationStartup, CommandLineValuesServeTheRunAndAreNotSaved) {
    const std::string text = config_text({{"MyStationId", "OLD1"}, {"MyLocator", "JO00AA"}});
    write_config(text);
    // Values are given as a user might type them and come out normalised: "dl1new" as DL1NEW,
    // "jn58td" as JN58TD, and "144,390" with a point as 144.390.
    config.overrides.set(&Options::callsign, "dl1new");
    config.overrides.set(&Options::locator, "jn58td");
    config.overrides.set(&Options::qrg, "144,390");
    config.overrides.set(&Options::server, true);
    config.overrides.set(&Options::port, "0");
    app::Station& s = start();

    EXPECT_EQ(s.options().callsign, "DL1NEW");
    EXPECT_EQ(s.options().locator, "JN58TD");
    EXPECT_EQ(s.options().qrg, "144.390");
    EXPECT_EQ(s.options().port, "0");
    EXPECT_TRUE(s.server_layout());
    EXPECT_EQ(read_file(config_path), text);
}

TEST_F(StationStartup, SpotHostOptionIsUsedUnlessTheCommandLineNamesOne) {
    write_config(config_text() + "SpotHost=spots.example:7400\r\n");
    app::Station& s = start();
    EXPECT_EQ(s.spot_destination().host, "spots.example");
    EXPECT_EQ(s.spot_destination().port, 7400);
    // The map page takes only the host from SpotHost; the port 7400 belongs to the spots and is
    // left out.
    EXPECT_EQ(s.map_page_url(), "http://spots.example/callbook/gmap.php");

    RecordingPrompt other_prompt;
    // SpotHost is still in the file the second station reads, so this shows the command line
    // winning over a value that is present.
    config.spot_destination = SpotDestination{"127.0.0.1", 9999};
    app::Station overridden(config, other_prompt, clock);
    overridden.start();
    EXPECT_EQ(overridden.spot_destination().host, "127.0.0.1");
    EXPECT_EQ(overridden.spot_destination().port, 9999);
}

// A key of a later version: a file without it listens on every address, as before.
TEST_F(StationStartup, ListenAddressOptionBindsTheServerModeWhenPresent) {
    // No file has been written yet, so this is a first run, and its options have an empty listen
    // address.
    EXPECT_EQ(start().options().listen_address, "");
    RecordingPrompt other_prompt;
    write_config(config_text() + "ListenAddress=127.0.0.1\r\n");
    // The first station has already loaded its options; a new one is needed to read the rewritten
    // file.
    app::Station with_key(config, other_prompt, clock);
    with_key.start();
    EXPECT_EQ(with_key.options().listen_address, "127.0.0.1");
}

// The collector a build sends to unless configured with another (QUORVANE_SPOT_HOST).
TEST_F(StationStartup, WithoutSpotHostTheBuildDefaultServes) {
    app::Station& s = start();
    // Host and port are the build's own default, so these expectations must change together with
    // it.
    EXPECT_EQ(s.spot_destination().host, "kestory.example");
    EXPECT_EQ(s.spot_destination().port, 7350);
}

}  // namespace
}  // namespace quorvane::test
