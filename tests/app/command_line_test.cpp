// The shared command-line options: what reaches the station's configuration, and refusals.
#include "app/command_line.h"
#include "support/app_version.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

// The outcome of one command line. A status means that parsing ended the run; a configuration
// means that the options were accepted; neither means that the line parsed but
// station_config_from() refused it. The tests tell the two kinds of refusal apart by this.
struct Parsed {
    std::optional<int> status;
    std::optional<StationConfig> config;
};

// Takes the arguments without a program name through both steps, parsing and then building the
// configuration. The same groups go to both steps.
Parsed parse(QStringList arguments, OptionGroups groups = {}) {
    // QCommandLineParser takes the first element for the program's name, so without this the first
    // option under test would be lost.
    arguments.prepend(QStringLiteral("quorvane"));
    QCommandLineParser parser;
    add_station_options(parser, groups);
    Parsed result;
    result.status = parse_command_line(parser, arguments, QStringLiteral("[OPTION]..."));
    if (result.status)
        return result;
    // The failure text is dropped here. KissRefusalsSayWhatIsWanted needs it and so calls
    // station_config_from() itself.
    if (Result<StationConfig> config = station_config_from(parser, groups); config.ok())
        result.config = std::move(config).value();
    return result;
}

// Mixes the spellings "--callsign n0call" and "--locator=jn58td". Values arrive as typed, still in
// lower case: nothing is cleaned at this stage.
TEST(CommandLine, OverridesReachTheConfiguration) {
    const Parsed p =
        parse({"--data-dir", "/tmp/q", "--callsign", "n0call", "--locator=jn58td", "--qrg", "144.8",
               "--server", "--spot-host", "127.0.0.1:7351", "--port", "14580", "--host", "10.0.0.1",
               "--connect-string", "x y", "--listen", "127.0.0.1"},
              {.link = true});
    ASSERT_FALSE(p.status);
    ASSERT_TRUE(p.config);
    const StationConfig& c = *p.config;
    EXPECT_EQ(c.data_folder, "/tmp/q");
    EXPECT_EQ(c.overrides.get(&Options::callsign), "n0call");
    EXPECT_EQ(c.overrides.get(&Options::locator), "jn58td");
    EXPECT_EQ(c.overrides.get(&Options::qrg), "144.8");
    EXPECT_EQ(c.overrides.get(&Options::server), true);
    EXPECT_EQ(c.overrides.get(&Options::port), "14580");
    EXPECT_EQ(c.overrides.get(&Options::ip_address), "10.0.0.1");
    EXPECT_EQ(c.overrides.get(&Options::conn_string), "x y");
    EXPECT_EQ(c.overrides.get(&Options::listen_address), "127.0.0.1");
    ASSERT_TRUE(c.spot_destination);
    EXPECT_EQ(c.spot_destination->host, "127.0.0.1");
    EXPECT_EQ(c.spot_destination->port, 7351);
}

TEST(CommandLine, NothingGivenOverridesNothing) {
    const Parsed p = parse({});
    ASSERT_TRUE(p.config);
    EXPECT_TRUE(p.config->data_folder.empty());
    EXPECT_FALSE(p.config->spot_destination);
    // get() gives an optional, so this asks whether an override exists, not what it says: an
    // override of false would fail here too.
    EXPECT_FALSE(p.config->overrides.get(&Options::callsign) ||
                 p.config->overrides.get(&Options::server) ||
                 p.config->overrides.get(&Options::port));
    // --client stores false, which is a choice and differs from no override.
    EXPECT_EQ(parse({"--client"}).config->overrides.get(&Options::server), false);
}

// An unknown option ends parsing with kExitRefused; a known option with a bad value leaves the
// status empty and yields no configuration.
TEST(CommandLine, MistakesEndWithStatusTwo) {
    EXPECT_EQ(parse({"--no-such-option"}).status, kExitRefused);
    EXPECT_FALSE(parse({"--server", "--client"}).config);
    EXPECT_EQ(parse({"--port", "1"}).status, kExitRefused);  // a monitor-only option
    for (const QStringList& line :
         {QStringList{"--spot-host", "host:notaport"}, QStringList{"--listen", "localhost"}}) {
        const Parsed bad = parse(line);
        EXPECT_FALSE(bad.status) << line.join(' ').toStdString();
        EXPECT_FALSE(bad.config) << line.join(' ').toStdString();
    }
}

// The number passed is how many positional arguments are wanted. "monitor", "stray" and "more" are
// three, so 3 refuses nothing, while 1 uses up "monitor" and names 'stray', with no word about
// 'more'.
TEST(CommandLine, ArgumentsBeyondThoseWantedAreRefusedByTheFirstOne) {
    QCommandLineParser parser;
    ASSERT_TRUE(parser.parse({"quorvane-cli", "monitor", "stray", "more"}));
    EXPECT_FALSE(refuse_extra_arguments(parser, 3, QStringLiteral("quorvane-cli")));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(refuse_extra_arguments(parser, 1, QStringLiteral("quorvane-cli")), kExitRefused);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorvane-cli: unexpected argument 'stray'\n"
              "Try 'quorvane-cli --help' for more information.\n");
}

TEST(CommandLine, KissOptionsChooseTheTncForTheRun) {
    const OptionGroups monitor{.link = true};
    // The rows show how a value is split. A host without a port gets 8001, a device without a
    // speed gets 9600. A bare "::1" is all address, so an IPv6 port needs the brackets. Device
    // paths hold colons themselves: ":1.0-port0" at the end belongs to the name, while ":1200"
    // after the same path is the speed.
    const struct {
        QStringList arguments;
        bool serial;
        // Null means that the run must leave this field without an override.
        const char *host, *port, *device, *baud;
    } cases[] = {
        {{"--kiss", "127.0.0.1"}, false, "127.0.0.1", "8001", nullptr, nullptr},
        {{"--kiss", "direwolf.local:8101"}, false, "direwolf.local", "8101", nullptr, nullptr},
        {{"--kiss", "[::1]:8002"}, false, "::1", "8002", nullptr, nullptr},
        {{"--kiss", "::1"}, false, "::1", "8001", nullptr, nullptr},
        {{"--kiss-serial", "/dev/ttyUSB0"}, true, nullptr, nullptr, "/dev/ttyUSB0", "9600"},
        {{"--kiss-serial", "/dev/rfcomm0:115200"},
         true,
         nullptr,
         nullptr,
         "/dev/rfcomm0",
         "115200"},
        {{"--kiss-serial", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
         true,
         nullptr,
         nullptr,
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
         "9600"},
        {{"--kiss-serial", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0:1200"},
         true,
         nullptr,
         nullptr,
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0",
         "1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Parsed p = parse(c.arguments, monitor);
        // A failed ASSERT leaves the whole test, so the rows after it are not tried; it also
        // guards the dereference below.
        ASSERT_FALSE(p.status);
        ASSERT_TRUE(p.config);
        const OptionOverrides& o = p.config->overrides;
        EXPECT_EQ(o.get(&Options::kiss), true);
        EXPECT_EQ(o.get(&Options::kiss_serial), c.serial);
        // An override of false, not a missing one, so that a saved server mode does not count in
        // this run.
        EXPECT_EQ(o.get(&Options::server), false);
        // Only the fields of the chosen kind are overridden: --kiss leaves device and speed alone,
        // --kiss-serial host and port.
        EXPECT_EQ(o.get(&Options::kiss_host),
                  c.host ? std::optional<std::string>(c.host) : std::nullopt);
        EXPECT_EQ(o.get(&Options::kiss_port),
                  c.port ? std::optional<std::string>(c.port) : std::nullopt);
        EXPECT_EQ(o.get(&Options::kiss_device),
                  c.device ? std::optional<std::string>(c.device) : std::nullopt);
        EXPECT_EQ(o.get(&Options::kiss_baud),
                  c.baud ? std::optional<std::string>(c.baud) : std::nullopt);
    }
    // Client or server mode chosen for the run leaves a saved KISS TNC aside.
    EXPECT_EQ(parse({"--server"}, monitor).config->overrides.get(&Options::kiss), false);
    EXPECT_EQ(parse({"--client"}, monitor).config->overrides.get(&Options::kiss), false);
    // With no mode option there is no override, so the saved choice of TNC stands.
    EXPECT_FALSE(parse({}, monitor).config->overrides.get(&Options::kiss));
}

TEST(CommandLine, KissValuesThatDoNotReadAreRefused) {
    const OptionGroups monitor{.link = true};
    // The ports 0 and 65536 lie just outside the range on either side, and ":9600" is a speed
    // without a device. The last three rows hold values that are good alone but exclude each
    // other. The list's type is spelled out because nested braces alone give the loop no type to
    // deduce.
    for (const QStringList& arguments : std::initializer_list<QStringList>{
             {"--kiss", ""},
             {"--kiss", "host:0"},
             {"--kiss", "host:port"},
             {"--kiss", "host:65536"},
             {"--kiss-serial", ""},
             {"--kiss-serial", "/dev/ttyUSB0:0"},
             {"--kiss-serial", ":9600"},
             {"--kiss-serial", "/dev/ttyUSB0:99999999999"},
             {"--kiss", "127.0.0.1", "--kiss-serial", "/dev/ttyUSB0"},
             {"--kiss", "127.0.0.1", "--server"},
             {"--kiss-serial", "/dev/ttyUSB0", "--client"},
         }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Parsed p = parse(arguments, monitor);
        // No status: these options are known to the monitor and parse as plain text, so it is
        // station_config_from() that refuses them.
        EXPECT_FALSE(p.status);
        EXPECT_FALSE(p.config);
    }
    // The window has no KISS options of its own.
    EXPECT_EQ(parse({"--kiss", "127.0.0.1"}).status, kExitRefused);
}

TEST(CommandLine, KissRefusalsSayWhatIsWanted) {
    const OptionGroups monitor{.link = true};
    // A refused value is quoted whole, 'host:port' and not just 'port'. For options that exclude
    // each other the text does not follow the order typed: --kiss is named first although both
    // rows give it last.
    const struct {
        QStringList arguments;
        const char* error;
    } cases[] = {
        {{"--kiss", "host:port"},
         "--kiss wants HOST or HOST:PORT (port 1 to 65535), not 'host:port'"},
        {{"--kiss-serial", "/dev/ttyS0:0"},
         "--kiss-serial wants DEVICE or DEVICE:BAUD (a speed above 0), not '/dev/ttyS0:0'"},
        {{"--server", "--kiss", "127.0.0.1"}, "--kiss and --server exclude each other"},
        {{"--kiss-serial", "/dev/ttyS0", "--kiss", "::1"},
         "--kiss and --kiss-serial exclude each other"},
    };
    for (const auto& c : cases) {
        QCommandLineParser parser;
        add_station_options(parser, monitor);
        // Parsing must succeed even for these lines, or the failure below would not come from the
        // step under test.
        ASSERT_TRUE(parser.parse(QStringList{"quorvane-cli"} + c.arguments));
        const Result<StationConfig> config = station_config_from(parser, monitor);
        EXPECT_FALSE(config.ok());
        EXPECT_EQ(config.failure(), c.error);
    }
}

// The window and the monitor keep the data folder's history unless --history names another
// file; a replay keeps one only when --history names it.
TEST(CommandLine, HistoryFileDependsOnTheProgram) {
    const struct {
        QStringList arguments;
        bool history_only_when_named;
        bool kept;
        // No file name does not mean no history: the first row keeps one and the third does not,
        // so this must be read together with keep_history.
        std::optional<std::string> file;
    } cases[] = {
        {{}, false, true, std::nullopt},
        {{"--history", "/tmp/h.sqlite"}, false, true, "/tmp/h.sqlite"},
        {{}, true, false, std::nullopt},
        {{"--history=/tmp/r.sqlite"}, true, true, "/tmp/r.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() +
                     (c.history_only_when_named ? " (replay)" : ""));
        const Parsed p = parse(c.arguments, {.history_only_when_named = c.history_only_when_named});
        ASSERT_TRUE(p.config);
        EXPECT_EQ(p.config->keep_history, c.kept);
        EXPECT_EQ(p.config->history_file, c.file);
    }
    // An empty name gets through the parser and is refused with the configuration; a missing one
    // is refused by the parser itself.
    EXPECT_FALSE(parse({"--history", ""}).config);
    EXPECT_EQ(parse({"--history"}).status, kExitRefused);
}

// The test timing variable shortens (or here lengthens) the history's commit interval too.
TEST(CommandLine, TestTimingReachesTheHistoryCommit) {
    // The interval without the variable, so that the 60000 below can only come from it.
    EXPECT_EQ(parse({}).config->history_timing.commit_interval_ms, 1000);
    qputenv(link::kTestTimingVariable, "quiet_ms=20,history_commit_ms=60000");
    const Parsed timed = parse({});
    // The environment belongs to the whole process. It is restored before the first ASSERT, which
    // could otherwise leave the test with the variable still set for those that follow.
    qunsetenv(link::kTestTimingVariable);
    ASSERT_TRUE(timed.config);
    EXPECT_EQ(timed.config->history_timing.commit_interval_ms, 60000);
    EXPECT_EQ(timed.config->timing.quiet_ms, 20);
}

TEST(CommandLine, WindowHelperAnswersVersionAndRefusesArguments) {
    StationConfig config;
    EXPECT_EQ(parse_window_command_line({"quorvane", "--version"}, config), kExitOk);
    EXPECT_EQ(parse_window_command_line({"quorvane", "stray"}, config), kExitRefused);
    // No status means that the start goes on, and `config` then holds what the options said.
    EXPECT_FALSE(parse_window_command_line({"quorvane", "--callsign", "N0CALL"}, config));
    EXPECT_EQ(config.overrides.get(&Options::callsign), "N0CALL");
    EXPECT_EQ(
        version_text("quorvane"),
        "quorvane (Quorvane) " + quorvane::test::app_version() +
            "\n"
            "Copyright (C) 2026 The Quorvane developers.\n"
            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
}  // namespace quorvane::app
