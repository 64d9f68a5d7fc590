/*
 * Picks the command from the first argument and gives each command its own parser, so an option is
 * known only to the commands that register it. A command registers its options, parses, checks the
 * extra arguments, builds the station configuration and only then starts its run; a failure on the
 * way ends with an exit status before anything runs. Replay and history also fill a ReplayMap,
 * which is drawn after the run, either here or by the caller.
 */
#include "cli/cli_command_line.h"

#include <QCommandLineParser>

#include "app/command_line.h"
#include "cli/history_command.h"
#include "cli/map_options.h"
#include "cli/map_output.h"
#include "cli/monitor_command.h"
#include "cli/output_file.h"
#include "cli/replay_command.h"
#include "common/options.h"
#include "web/listen_address.h"

namespace quorvane::cli {
namespace {

const QString kProgram = QStringLiteral("quorvane-cli");
const QString kMonitor = QStringLiteral("monitor");
const QString kReplay = QStringLiteral("replay");
const QString kHistory = QStringLiteral("history");
// These names serve both to register an option and to query it, so the two cannot drift apart; a
// differing name would simply read as not set.
const QString kQuiet = QStringLiteral("quiet");
const QString kSendSpots = QStringLiteral("send-spots");
const QString kHttp = QStringLiteral("http");

// Without a command: only --help and --version make sense.
int run_without_command(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane without a window.\n\n"
        "Commands:\n"
        "  monitor   watch the APRS link and send spots, panes on standard output\n"
        "  replay    hand each line of a log to the packet processing, no network\n"
        "  history   the reception history: coverage, openings, best DX, export, prune\n\n"
        "'quorvane-cli COMMAND --help' shows the options of a command."));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Show this help and exit.")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Show the version and exit.")});
    if (std::optional<int> status =
            app::parse_command_line(parser, arguments, QStringLiteral("COMMAND [OPTION]...")))
        return *status;
    // An unrecognised first word arrives here as a positional argument: "quorvane-cli watch" ends
    // with "unknown command 'watch'".
    if (parser.positionalArguments().isEmpty())
        return app::command_line_error(kProgram, QStringLiteral("missing command"));
    return app::command_line_error(kProgram, QStringLiteral("unknown command '") +
                                                 parser.positionalArguments().constFirst() +
                                                 QLatin1Char('\''));
}

int run_monitor_command(const QStringList& arguments) {
    QCommandLineParser parser;
    // The key comes from the option table, so the help text below names the same key that
    // config.ini uses. It is a view, hence its size is passed along instead of relying on a
    // terminating zero.
    const std::string_view http_key = option_key_of(&Options::http_listen).key;
    parser.setApplicationDescription(
        QStringLiteral(
            "Starts monitoring at once with the options of config.ini, overridden for this\n"
            "run by the options below (not saved). Pane lines go to standard output prefixed\n"
            "\"raw: \", \"dx: \" or \"spot: \", caption changes prefixed \"best: \" or \"spots: "
            "\";\n"
            "messages go to standard error. SIGINT or SIGTERM stops monitoring and ends the\n"
            "program. With --http (or %1 in config.ini) a read-only dashboard shows\n"
            "the station live in a browser.")
            .arg(QLatin1String(http_key.data(), static_cast<qsizetype>(http_key.size()))));
    // The same groups go to add_station_options and station_config_from, so that the options read
    // back match the ones registered.
    const app::OptionGroups groups{.link = true};
    app::add_station_options(parser, groups);
    parser.addOption({kHttp,
                      QStringLiteral("Serve the dashboard on ADDRESS (default 127.0.0.1), port "
                                     "PORT (0: a free one, told on standard error); this run."),
                      QStringLiteral("[ADDRESS:]PORT")});
    // A status here means the run is already decided and must end. Parsing has to come before the
    // value and positional queries below, which have no results until then.
    if (std::optional<int> status =
            app::parse_command_line(parser, arguments, QStringLiteral("monitor [OPTION]...")))
        return *status;
    // The command word itself is a positional argument, hence the 1.
    if (std::optional<int> refused = app::refuse_extra_arguments(parser, 1, kProgram))
        return *refused;
    Result<app::StationConfig> config = app::station_config_from(parser, groups);
    if (!config.ok())
        return app::command_line_error(kProgram, QString::fromStdString(config.failure()));
    if (parser.isSet(kHttp)) {
        const std::string http = parser.value(kHttp).toStdString();
        if (!web::parse_listen_address(http)) {
            return app::command_line_error(
                kProgram,
                QStringLiteral("--http wants %1, not '%2'")
                    .arg(QString::fromUtf8(web::kListenAddressForm.data(),
                                           static_cast<qsizetype>(web::kListenAddressForm.size())),
                         QString::fromStdString(http)));
        }
        // The address is stored as typed, since the parse above only checks it. Setting it among
        // the overrides lets --http win over config.ini for this run.
        config->overrides.set(&Options::http_listen, http);
    }
    return run_monitor(std::move(*config));
}

int run_replay_command(const QStringList& arguments, ReplayMap& map) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Hands each line of FILE (standard input for -) to the packet processing, in\n"
        "order, without any network link. A line may begin with a local time stamp and\n"
        "a TAB (2026-12-15T10:16:00 or 2026-12-15 10:16:00.250); the clock then follows\n"
        "the log. Trace lines go to standard output, a summary to standard error;\n"
        "config.ini is saved once, at the end (or on SIGINT/SIGTERM)."));
    const app::OptionGroups groups{.history_only_when_named = true};
    app::add_station_options(parser, groups);
    parser.addOption({kQuiet, QStringLiteral("Do not print the trace lines.")});
    parser.addOption({kSendSpots, QStringLiteral("Really send the spot datagrams.")});
    add_map_options(parser, QStringLiteral("At the end, draw the map of the stations heard "
                                           "directly into FILE (.svg; or .png, %1).")
                                .arg(QLatin1String(kPngModuleHelp)));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The log to replay."));
    if (std::optional<int> status =
            app::parse_command_line(parser, arguments, QStringLiteral("replay [OPTION]... FILE")))
        return *status;
    // The list holds the command word too: "replay a.log" gives two entries with FILE at index 1,
    // and "replay a.log b.log" gives three and is refused. A lone "-" counts as positional in Qt,
    // so standard input passes this check.
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        return app::command_line_error(kProgram, positional.size() < 2
                                                     ? QStringLiteral("replay needs a FILE")
                                                     : QStringLiteral("replay takes one FILE"));
    }
    // Fills the caller's map as well as checking the options; an empty text means no error.
    if (const QString map_error = read_map_options(parser, map); !map_error.isEmpty())
        return app::command_line_error(kProgram, map_error);
    Result<app::StationConfig> config = app::station_config_from(parser, groups);
    if (!config.ok())
        return app::command_line_error(kProgram, QString::fromStdString(config.failure()));
    if (map.wanted()) {
        // Needs the finished configuration to know which files are kept, and must come before
        // run_replay, which takes the configuration over by move.
        const std::string refusal = kept_file_refusal("--map", map.path(), kept_files(*config));
        if (!refusal.empty())
            return app::command_line_error(kProgram, QString::fromLocal8Bit(refusal));
    }
    ReplayRequest request;
    // The file name is passed on in the local 8-bit encoding, unlike the --http text, which
    // toStdString turns into UTF-8.
    request.file = positional.at(1).toLocal8Bit().toStdString();
    request.quiet = parser.isSet(kQuiet);
    request.send_spots = parser.isSet(kSendSpots);
    return run_replay(std::move(*config), request, map);
}

// The command comes first, as with git: an option's value can never be taken for it.
QString command_of(const QStringList& arguments) {
    // Argument 0 is the program name. "quorvane-cli --quiet replay a.log" therefore yields an
    // empty command, which matches none of the names and leads to run_without_command.
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1Char('-')))
        return {};
    return arguments.at(1);
}

}  // namespace

// With map_after_application set, the map is only filled here: the caller owns it, receives the
// status of the run alone and has to do the drawing. With a null pointer a local map is used and
// drawn before returning.
int run_cli(const QStringList& arguments, ReplayMap* map_after_application) {
    const QString command = command_of(arguments);
    if (command == kMonitor)
        return run_monitor_command(arguments);
    if (command == kReplay || command == kHistory) {
        // One lambda serves both commands, so the choice of who owns the map is made in a single
        // place.
        const auto run = [&](ReplayMap& map) {
            return command == kReplay ? run_replay_command(arguments, map)
                                      : run_history_command(arguments, map);
        };
        if (map_after_application != nullptr)
            return run(*map_after_application);
        ReplayMap map;
        const int status = run(map);
        // A failed run keeps its own status and leaves the map undrawn; after a good one the
        // drawing decides the exit status, so a map that fails to draw can still fail the command.
        return status == app::kExitOk ? map.draw_pending() : status;
    }
    return run_without_command(arguments);
}

}  // namespace quorvane::cli
