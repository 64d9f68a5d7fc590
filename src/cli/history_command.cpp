/*
 * Runs one history command: it picks the command from the third argument, gives a parser just that
 * command's options, reads them into a Request, checks the files it would write and calls the
 * function kCommands names. Coverage, openings, best and export go through reading<>, which opens
 * the history for reading; prune opens it for writing itself, under the data folder's lock when
 * the history is that folder's own. Option errors are settled before the history is touched. Text
 * goes to standard output, while maps and PNG charts are handed to the caller's ReplayMap.
 */
#include "cli/history_command.h"

#include <QCommandLineParser>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "cli/history_dates.h"
#include "cli/history_tables.h"
#include "cli/map_options.h"
#include "cli/map_output.h"
#include "cli/output_file.h"
#include "common/atomic_file.h"
#include "common/options.h"
#include "draw/history_map.h"
#include "draw/openings_chart.h"
#include "draw/svg.h"
#include "dx/locator.h"
#include "history/history.h"
#include "history/local_time.h"
#include "settings/settings.h"

namespace quorvane::cli {
namespace {

constexpr int kChartSizePx = 800;
constexpr int kPruneLockWaitMs = 3000;  // a replay's save takes milliseconds

// The option names are constants because each is used twice, to declare the option and to read it.
// The output_options in kCommands repeat some of them as plain literals and must be changed along
// with them.
const QString kProgram = QStringLiteral("quorvane-cli");
const QString kDataDir = QStringLiteral("data-dir");
const QString kHistory = QStringLiteral("history");
const QString kSince = QStringLiteral("since");
const QString kUntil = QStringLiteral("until");
const QString kLocator = QStringLiteral("locator");
const QString kSvg = QStringLiteral("svg");
const QString kPng = QStringLiteral("png");
const QString kCsv = QStringLiteral("csv");
const QString kOutput = QStringLiteral("output");
const QString kBefore = QStringLiteral("before");

const QString kFileHelp = QStringLiteral(
    "The history is history.sqlite in the data folder, or the file --history names.\n"
    "Dates and times are local, in ISO 8601: 2026-12-15, 2026-12-15T10:00 or\n"
    "2026-12-15T10:00:30. --since takes a date from its first second; --until takes a\n"
    "date through its last second and a time up to (not including) it.");

const QString kExitStatuses = QStringLiteral(
    "Exit status: 0 when all went well, 1 when the history cannot be read or written\n"
    "or the output cannot be written, 2 when the options were refused.\n");

// Qt holds the arguments as UTF-16, while file names and messages here are byte strings in the
// locale's encoding.
std::string local(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Writes by length and without a format string, so a percent sign or a zero byte in the text comes
// out as it is.
void print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Standard output is flushed first, so that a table already printed appears ahead of the error
// when both streams go to the same place. Returning the status lets a command end with "return
// fail(...)".
int fail(const std::string& text) {
    std::fflush(stdout);
    print(stderr, "quorvane-cli: " + text + "\n");
    return app::kExitFailed;
}

// What every history command works on.
struct Request {
    // Filled even when --history names another file: config.ini's locator and the list of kept
    // files still come from this folder.
    std::string data_folder;
    std::string path;
    // Decides whether prune must take the data folder's lock.
    bool data_folders_history = false;  // no --history
    // Kept beside the parsed range because range_words shows the times as the user typed them.
    std::string since, until;           // as given
    history::TimeRange range;
    LocalDateTime before;  // prune
};

// A command's run: what it was asked for.
struct Invocation {
    // References to locals of run_history_command, so an Invocation must not outlive that call.
    // The map stays changeable through a const Invocation, because constness does not reach
    // through a reference member.
    const Request& request;
    const QCommandLineParser& parser;
    ReplayMap& map;  // coverage: --map; openings: --png
};

void add_common_options(QCommandLineParser& parser, bool range) {
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Show this help and exit.")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Show the version and exit.")});
    parser.addOption({kDataDir,
                      QStringLiteral("The data folder whose history.sqlite is read, instead of "
                                     "$XDG_CONFIG_HOME/Quorvane."),
                      QStringLiteral("DIR")});
    parser.addOption({kHistory,
                      QStringLiteral("Use the reception history FILE instead of the data "
                                     "folder's."),
                      QStringLiteral("FILE")});
    // Without a range (prune), --since and --until stay unknown to the parser. The flag must agree
    // with the branch read_request takes, which asks for these two options only when takes_range
    // is set.
    if (range) {
        parser.addOption({kSince, QStringLiteral("Only receptions from this date or time on."),
                          QStringLiteral("WHEN")});
        parser.addOption({kUntil, QStringLiteral("Only receptions up to this date or time."),
                          QStringLiteral("WHEN")});
    }
}

void add_coverage_options(QCommandLineParser& parser) {
    add_map_options(parser, QStringLiteral("Draw the coverage outline and each station at its "
                                           "farthest reception into FILE (.svg; or .png, %1).")
                                .arg(QLatin1String(kPngModuleHelp)));
    parser.addOption({kLocator,
                      QStringLiteral("Own locator the map names (default: config.ini's)."),
                      QStringLiteral("LOCATOR")});
}

void add_openings_options(QCommandLineParser& parser) {
    parser.addOption(
        {kSvg, QStringLiteral("Draw the openings chart into FILE (SVG)."), QStringLiteral("FILE")});
    parser.addOption({kPng,
                      QStringLiteral("Draw the openings chart into FILE (PNG, %1).")
                          .arg(QLatin1String(kPngModuleHelp)),
                      QStringLiteral("FILE")});
}

void add_export_options(QCommandLineParser& parser) {
    parser.addOption({kCsv, QStringLiteral("CSV (RFC 4180) with a header row: the only "
                                           "format, and the default.")});
    // The option has two names, but is read and checked as "output" whichever one was typed.
    parser.addOption({{QStringLiteral("o"), kOutput},
                      QStringLiteral("Write into FILE instead of standard output."),
                      QStringLiteral("FILE")});
}

void add_prune_options(QCommandLineParser& parser) {
    parser.addOption({kBefore,
                      QStringLiteral("Delete every reception before this date or time "
                                     "(needed)."),
                      QStringLiteral("WHEN")});
}

// The history file: opened for these commands only when it is there (none is made here).
std::optional<std::string> missing_history(const Request& request) {
    // With an error code exists() does not throw; a path that cannot be examined gives false and
    // is reported as not there.
    std::error_code error;
    if (std::filesystem::exists(request.path, error))
        return std::nullopt;
    return "there is no reception history " + request.path;
}

// The own locator a coverage map names: --locator, else config.ini's.
std::string own_locator_of(const QCommandLineParser& parser, const Request& request) {
    // An explicit --locator wins, even an empty one, and then the settings are not opened at all.
    if (parser.isSet(kLocator))
        return local(parser.value(kLocator));
    settings::Settings settings(request.data_folder);
    return settings.read_option(option_key_of(&Options::locator).key, "");
}

// Gives an exit status rather than a bool, so that the caller can return it unchanged; fail() has
// already printed the reason.
int write_file(const std::string& path, const std::string& text) {
    if (const Result<void> written = write_output_file(path, text); !written.ok())
        return fail("cannot write " + path + ": " + written.failure());
    return app::kExitOk;
}

int run_coverage(const history::History& store, const Invocation& call) {
    const auto& [request, parser, map] = call;
    const auto coverage = store.coverage(request.range);
    if (!coverage.ok())
        return fail(coverage.failure());
    // The table is printed and flushed before any drawing starts, so it is there even if the map
    // then fails.
    print(stdout, coverage_table(coverage.value()));
    std::fflush(stdout);
    if (!map.wanted())
        return app::kExitOk;
    // The stations are needed for the map alone, so this second query waits until a map is known
    // to be wanted. The result is not const because its list is moved into the drawing below.
    auto stations = store.best_per_station(request.range);
    if (!stations.ok())
        return fail(stations.failure());
    // The title names the locator only when it is valid after normalizing; with none given and
    // none in config.ini it stays "Coverage".
    std::string locator = dx::normalize_locator(own_locator_of(parser, request));
    std::string title = "Coverage";
    if (dx::is_valid_locator(locator))
        title += " from " + locator;
    const draw::HistoryMap drawn(request.range, coverage.value(), std::move(stations).value(),
                                 range_words(request.since, request.until), std::move(title));
    return map.finish_scene(drawn.scene(dx::HeardStations{}, kMapSizePx, map.range_km(), locator));
}

int run_openings(const history::History& store, const Invocation& call) {
    const auto& [request, parser, chart] = call;
    const auto hours = store.openings(request.range);
    if (!hours.ok())
        return fail(hours.failure());
    print(stdout, openings_table(hours.value()));
    std::fflush(stdout);
    // As with coverage, the chart comes after the table and only on request; one scene then serves
    // both file formats.
    if (!parser.isSet(kSvg) && !parser.isSet(kPng))
        return app::kExitOk;
    draw::Scene scene = draw::build_openings_chart(hours.value(), kChartSizePx, request.range);
    // The SVG is written here and now, from the scene before it is moved away below. If that
    // fails, the command ends without requesting the PNG.
    if (parser.isSet(kSvg)) {
        if (const int status = write_file(local(parser.value(kSvg)), draw::scene_svg(scene));
            status != app::kExitOk)
            return status;
    }
    if (!parser.isSet(kPng))
        return app::kExitOk;
    // A PNG takes the same way as a coverage map: the ReplayMap is told the file and format, then
    // given the scene. No map options were read for this command, so the request is made here.
    chart.request(local(parser.value(kPng)), MapFormat::kPng, 0);
    return chart.finish_scene(std::move(scene));
}

int run_best(const history::History& store, const Invocation& call) {
    const Request& request = call.request;
    // Both queries run before anything is printed, so a failure in the second does not leave half
    // an answer on standard output.
    const auto days = store.best_per_day(request.range);
    if (!days.ok())
        return fail(days.failure());
    const auto stations = store.best_per_station(request.range);
    if (!stations.ok())
        return fail(stations.failure());
    print(stdout, best_tables(days.value(), stations.value()));
    return app::kExitOk;
}

int export_to_standard_output(const history::History& store, const Request& request) {
    const auto exported = store.export_csv(
        [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); },
        request.range);
    // The callback ignores what fwrite returns, because the stream remembers an error until ferror
    // is asked. The flush must come first: buffered bytes may fail only when they are really
    // written, for example on a full disk.
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    // Saved at once, since later library calls may change errno before the message is built. A
    // failure of the export itself is reported ahead of a failed write.
    const int write_errno = errno;
    if (!exported.ok())
        return fail(exported.failure());
    if (!written)
        return fail(std::string("cannot write to standard output: ") + std::strerror(write_errno));
    return app::kExitOk;
}

// An export that fails on the way leaves the file that was there as it was.
int run_export(const history::History& store, const Invocation& call) {
    const Request& request = call.request;
    const QCommandLineParser& parser = call.parser;
    if (!parser.isSet(kOutput))
        return export_to_standard_output(store, request);
    const std::string path = local(parser.value(kOutput));
    // The pieces do not show under the final name until commit, so returning early on a failed
    // export keeps the old file.
    AtomicFile file(path, std::nullopt);
    const auto exported =
        store.export_csv([&file](std::string_view piece) { file.write(piece); }, request.range);
    if (!exported.ok())
        return fail(exported.failure());
    // The callback passes on no write errors, so this result decides whether the export counts as
    // written.
    if (!file.commit())
        return fail("cannot write " + path + ": " + file.failure_text());
    return app::kExitOk;
}

int run_prune(const Invocation& call) {
    const Request& request = call.request;
    // A window or a monitor writing the same history would wait no more than a second for it
    // and then stop recording: the data folder's history is pruned only while none holds it.
    std::optional<app::DataFolderLock> lock;
    if (request.data_folders_history) {
        // The lock is declared outside this block and before the store, so it is held through the
        // whole pruning and let go only after the store is closed. A history named with --history
        // takes no lock, even if it lies in a data folder.
        lock.emplace(request.data_folder);
        if (lock->take(kPruneLockWaitMs) == app::DataFolderLock::Outcome::kHeldByAnother) {
            return fail("the data folder " + request.data_folder + " is in use by " +
                        lock->holder_text() + "; stop it before pruning its history");
        }
    }
    history::History store(request.path, nullptr);
    if (!store.working() && store.problem())
        return fail(store.problem()->text);
    // The limit itself is not deleted: with --before 2026-12-15 it is 2026-12-15T00:00:00, so
    // receptions of the 14th go and those of the 15th stay.
    const auto removed = store.prune_before(request.before);
    if (!removed.ok())
        return fail(removed.failure());
    print(stdout, "Deleted " + std::to_string(removed.value()) + " receptions before " +
                      history::iso_time_text(request.before) + ".\n");
    return app::kExitOk;
}

// The commands that only read: the history is opened for reading alone and never changed.
template <int (*run)(const history::History&, const Invocation&)>
int reading(const Invocation& call) {
    // The template wraps each reading command into the one signature Command::run has, so opening
    // the history and reporting its problem are written once. The store lives until run returns,
    // so a command may use it freely but not keep it.
    const history::History store = history::History::for_reading(call.request.path);
    if (!store.readable())
        return fail(store.problem()->text);
    return run(store, call);
}

// The map options read before anything runs: a refusal ends the program with status 2.
QString read_coverage_options(const QCommandLineParser& parser, ReplayMap& map) {
    return read_map_options(parser, map);
}

// One history command: its help, its options and what it runs.
struct Command {
    const char* name;
    const char* summary;
    // Null when the command has nothing beyond the common options.
    void (*add_options)(QCommandLineParser&);
    QString (*read_options)(const QCommandLineParser&, ReplayMap&);  // none: nothing to read
    // Each option that names an output file must be listed here, or refused_output will not
    // compare it with the files the program keeps. --map is the exception, as it is checked
    // through the ReplayMap. Unused places are null.
    std::array<const char*, 2> output_options;  // options naming a file it writes
    // Used both when the options are declared and when they are read, so the two steps cannot
    // disagree.
    bool takes_range;                           // --since and --until; else --before
    int (*run)(const Invocation&);
};
// The order here is the order in the help. A new command needs an entry here and no change to
// run_history_command; one that changes the history must not go through reading<>, whose store is
// const and opened for reading.
constexpr std::array<Command, 5> kCommands{{
    {"coverage",
     "the farthest reception in each 10-degree sector; --map draws it",
     add_coverage_options,
     read_coverage_options,
     {},
     true,
     reading<run_coverage>},
    {"openings",
     "hour by hour, the farthest reception and the DX stations; --svg draws them",
     add_openings_options,
     nullptr,
     {"svg", "png"},
     true,
     reading<run_openings>},
    {"best",
     "the best DX of each day and of each station",
     nullptr,
     nullptr,
     {},
     true,
     reading<run_best>},
    {"export",
     "every reception as CSV",
     add_export_options,
     nullptr,
     {"output"},
     true,
     reading<run_export>},
    {"prune",
     "delete the receptions before a date",
     add_prune_options,
     nullptr,
     {},
     false,
     run_prune},
}};

QString command_list() {
    QString text = QStringLiteral("Commands:\n");
    for (const Command& command : kCommands) {
        // The width of -9 pads names on the right to nine characters, one more than "coverage", so
        // that the summaries line up; "best" gets five blanks. A longer name would need a larger
        // width.
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name), -9)
                    .arg(QString::fromLatin1(command.summary));
    }
    return text;
}

const Command* find_command(const QString& name) {
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    // An empty name matches no entry, so a missing command and an unknown one both end here;
    // run_without_command tells them apart.
    return nullptr;
}

// `quorvane-cli history` alone, or with --help/--version, or with an unknown command `name`.
int run_without_command(const QStringList& arguments, const QString& name) {
    // A non-empty name was typed but not found. An empty one means that the third argument was
    // absent or began with a dash.
    if (!name.isEmpty()) {
        return app::command_line_error(
            kProgram, QStringLiteral("unknown history command '") + name + QLatin1Char('\''));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The reception history: every reception of "
                                                    "a station heard directly.\n\n") +
                                     command_list() +
                                     QStringLiteral("\n'quorvane-cli history COMMAND --help' "
                                                    "shows the options of a command.\n\n") +
                                     kFileHelp);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Show this help and exit.")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Show the version and exit.")});
    // Only --help and --version are answered here; any other option waits for a command.
    parser.parse(arguments);
    // The arguments are parsed a second time inside parse_command_line, which answers the two
    // options; this first pass only finds out whether either was given.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        return app::parse_command_line(parser, arguments,
                                       QStringLiteral("history COMMAND [OPTION]..."), kExitStatuses)
            .value_or(app::kExitOk);
    }
    return app::command_line_error(kProgram, QStringLiteral("history needs a command"));
}

QString command_description(const Command& command) {
    // Both texts go into one arg() call, so a percent sign followed by a digit in the name could
    // not be taken for the next place to fill.
    return QStringLiteral("quorvane-cli history %1: %2.\n\n")
               .arg(QString::fromLatin1(command.name), QString::fromLatin1(command.summary)) +
           kFileHelp;
}

// The command line's request, or the error that ends the program.
std::optional<Request> read_request(const QCommandLineParser& parser, const Command& command,
                                    QString& error) {
    Request request;
    request.data_folder =
        parser.isSet(kDataDir) ? local(parser.value(kDataDir)) : settings::default_data_folder();
    request.data_folders_history = !parser.isSet(kHistory);
    request.path = request.data_folders_history ? history::history_file_in(request.data_folder)
                                                : local(parser.value(kHistory));
    // Reached with an empty value, as in --history "". Without this the command would go on to
    // look for a file without a name.
    if (request.path.empty()) {
        error = QStringLiteral("--history needs a file name");
        return std::nullopt;
    }
    // Prune returns from within this block and leaves request.range unset; the other commands
    // leave request.before unset. A command may therefore use only the one its takes_range stands
    // for.
    if (!command.takes_range) {
        if (!parser.isSet(kBefore)) {
            error = QStringLiteral("prune needs --before WHEN");
            return std::nullopt;
        }
        const auto before = parse_history_time(local(parser.value(kBefore)), DateEdge::kStartOfDay);
        if (!before) {
            error = QStringLiteral(
                        "--before wants a date or a time such as 2026-12-15 or "
                        "2026-12-15T10:00, not '%1'")
                        .arg(parser.value(kBefore));
            return std::nullopt;
        }
        request.before = *before;
        return request;
    }
    // An option that was not given reads as an empty text, which parse_range_options takes as an
    // open side.
    request.since = local(parser.value(kSince));
    request.until = local(parser.value(kUntil));
    const Result<history::TimeRange> range = parse_range_options(request.since, request.until);
    if (!range.ok()) {
        error = QString::fromStdString(range.failure());
        return std::nullopt;
    }
    request.range = *range;
    return request;
}

// Why the command may not write one of its outputs (one of the files the program keeps), or
// empty.
QString refused_output(const QCommandLineParser& parser, const Command& command,
                       const Request& request, const ReplayMap& map) {
    // The option's name travels with its file so that the refusal can say which option to change.
    std::vector<std::pair<std::string, std::string>> outputs;  // option, file
    if (map.wanted())
        outputs.emplace_back("--map", map.path());
    for (const char* name : command.output_options) {
        if (name == nullptr)
            continue;
        const QString option = QString::fromLatin1(name);
        if (parser.isSet(option))
            outputs.emplace_back("--" + local(option), local(parser.value(option)));
    }
    // The history file is passed along with the data folder because --history may place it
    // elsewhere. The first output that is refused ends the check.
    const std::vector<KeptFile> kept = kept_files(request.data_folder, request.path);
    for (const auto& [option, file] : outputs) {
        if (const std::string refusal = kept_file_refusal(option, file, kept); !refusal.empty())
            return QString::fromLocal8Bit(refusal);
    }
    return {};
}

}  // namespace

int run_history_command(const QStringList& arguments, ReplayMap& map) {
    // Argument 0 is the program and argument 1 is "history", so the command has to come right
    // after it: "history --since 2026-12-01 best" finds no command. The size is tested first
    // because at(2) needs three arguments.
    const QString name = arguments.size() > 2 && !arguments.at(2).startsWith(QLatin1Char('-'))
                             ? arguments.at(2)
                             : QString();
    const Command* command = find_command(name);
    if (command == nullptr)
        return run_without_command(arguments, name);

    QCommandLineParser parser;
    parser.setApplicationDescription(command_description(*command));
    add_common_options(parser, command->takes_range);
    if (command->add_options)
        command->add_options(parser);
    // A status here means the run is already over, for instance after --help. It is checked before
    // the options are read, so asking for prune's help does not require --before.
    if (std::optional<int> status = app::parse_command_line(
            parser, arguments, QStringLiteral("history %1 [OPTION]...").arg(name), kExitStatuses))
        return *status;
    // The two expected plain arguments are "history" and the command's name.
    if (std::optional<int> refused = app::refuse_extra_arguments(parser, 2, kProgram))
        return *refused;
    QString error;
    std::optional<Request> request = read_request(parser, *command, error);
    // The order matters: the map options must be read into the map before refused_output asks it
    // for its file, and an earlier error is not overwritten by a later check.
    if (request && command->read_options)
        error = command->read_options(parser, map);
    if (request && error.isEmpty())
        error = refused_output(parser, *command, *request, map);
    if (!request || !error.isEmpty())
        return app::command_line_error(kProgram, error);

    // Checked after the options, so a wrong command line gives status 2 even when the history is
    // missing as well, which gives 1.
    if (std::optional<std::string> missing = missing_history(*request))
        return fail(*missing);
    return command->run(Invocation{*request, parser, map});
}

}  // namespace quorvane::cli
