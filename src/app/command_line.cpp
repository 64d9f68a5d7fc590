/*
 * Turns a program's arguments into a StationConfig, or into an exit status when the run ends here.
 * The order is fixed: the options are registered, parse_command_line parses them and answers help,
 * version and mistakes, surplus arguments are refused, and station_config_from reads the values.
 * The QCommandLineParser carries the state between these steps, so registering and reading must be
 * given the same OptionGroups. An empty optional status means carry on; a number means the text is
 * already printed. parse_window_command_line runs the whole sequence for a program that takes no
 * positional arguments.
 */
#include "app/command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>
#include <cstdlib>

#include "app/kiss_arguments.h"
#include "app/spot_destination.h"
#include "common/version.h"

namespace quorvane::app {
namespace {

// These names serve both to register an option and to look it up later, so the two cannot drift
// apart.
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kDataDir = QStringLiteral("data-dir");
const QString kCallsign = QStringLiteral("callsign");
const QString kLocator = QStringLiteral("locator");
const QString kQrg = QStringLiteral("qrg");
const QString kServer = QStringLiteral("server");
const QString kClient = QStringLiteral("client");
const QString kSpotHost = QStringLiteral("spot-host");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kConnectString = QStringLiteral("connect-string");
const QString kListen = QStringLiteral("listen");
const QString kHistory = QStringLiteral("history");

// Written by length, not as a format string, so a '%' in an argument comes out unchanged. The
// flush puts the text out before the caller goes on to end the program.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The name without its folder: "/usr/bin/tool" gives "tool". An empty list has no first element to
// read, hence the fallback to Qt's name.
QString program_name(const QStringList& arguments) {
    if (arguments.isEmpty())
        return QCoreApplication::applicationName();
    return QFileInfo(arguments.constFirst()).fileName();
}

// Qt's help begins with "Usage: <path> [options]"; GNU programs name themselves without a path.
QString gnu_help(const QCommandLineParser& parser, const QString& program, const QString& usage,
                 const QString& exit_statuses) {
    QString text = parser.helpText();
    const qsizetype first_line_end = text.indexOf(QLatin1Char('\n'));
    // Replaces up to the newline but not the newline itself, so the rest of Qt's text still starts
    // on its own line.
    text.replace(0, first_line_end, QStringLiteral("Usage: ") + program + QLatin1Char(' ') + usage);
    text += QLatin1Char('\n');
    text += exit_statuses.isEmpty()
                ? QStringLiteral(
                      "Exit status: 0 when all went well, 1 when monitoring stopped by "
                      "itself,\n2 when the options or the start were refused.\n")
                : exit_statuses;
    return text;
}

// Keeps "not given" (nullopt) apart from "given but empty" (an empty string), which the check of
// --history relies on. The text is in the locale's encoding, and an option given twice yields its
// last value.
std::optional<std::string> value_of(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name).toLocal8Bit().toStdString();
}

}  // namespace

// Must run before parse_command_line, as Qt reports an option it was not told of as an error. An
// option with a third part, such as DIR, takes a value; one without it is a plain switch.
void add_station_options(QCommandLineParser& parser, OptionGroups groups) {
    // Two names for one option: isSet(kHelp) is true for -h as well.
    parser.addOption({{QStringLiteral("h"), kHelp}, QStringLiteral("Show this help and exit.")});
    parser.addOption({kVersion, QStringLiteral("Show the version and exit.")});
    parser.addOption({kDataDir,
                      QStringLiteral("Keep config.ini and Trace.txt in DIR instead of "
                                     "$XDG_CONFIG_HOME/Quorvane."),
                      QStringLiteral("DIR")});
    parser.addOption({kCallsign, QStringLiteral("Own callsign for this run (not saved)."),
                      QStringLiteral("CALL")});
    parser.addOption({kLocator, QStringLiteral("Own locator/grid square for this run (not saved)."),
                      QStringLiteral("LOCATOR")});
    parser.addOption({kQrg, QStringLiteral("Receive frequency in MHz for this run (not saved)."),
                      QStringLiteral("MHZ")});
    parser.addOption(
        {kServer, QStringLiteral("Simulate an APRS server for a device (for this run).")});
    parser.addOption({kClient, QStringLiteral("Connect to an APRS server (for this run).")});
    parser.addOption({kListen,
                      QStringLiteral("In server mode, listen on ADDRESS only, such as 127.0.0.1 "
                                     "(this run; default: every address)."),
                      QStringLiteral("ADDRESS")});
    parser.addOption(
        {kSpotHost,
         QStringLiteral("Send spots to HOST, UDP port PORT (default %1).").arg(kSpotPort),
         QStringLiteral("HOST[:PORT]")});
    parser.addOption(
        {kHistory,
         groups.history_only_when_named
             ? QStringLiteral("Keep the receptions, with the log's times, in the reception "
                              "history FILE (created when absent). Without it nothing is kept.")
             : QStringLiteral("Keep the reception history in FILE instead of history.sqlite in "
                              "the data folder."),
         QStringLiteral("FILE")});
    // Programs without the link group refuse these options as unknown, and station_config_from
    // then skips reading them.
    if (groups.link) {
        parser.addOption({kHost, QStringLiteral("APRS server address in client mode (this run)."),
                          QStringLiteral("ADDRESS")});
        parser.addOption({kPort,
                          QStringLiteral("Server port in client mode, listening port in server "
                                         "mode (0: a free one, told on standard error; this "
                                         "run)."),
                          QStringLiteral("PORT")});
        parser.addOption({kConnectString,
                          QStringLiteral("Login line sent to the APRS server (this run)."),
                          QStringLiteral("TEXT")});
        add_kiss_options(parser);
    }
}

std::optional<int> parse_command_line(QCommandLineParser& parser, const QStringList& arguments,
                                      const QString& usage, const QString& exit_statuses) {
    const QString program = program_name(arguments);
    // parse() only records a mistake, where Qt's process() would print it and exit; that lets help
    // and version be looked at before the result is.
    const bool parsed = parser.parse(arguments);
    // --help and --version are answered even beside a mistake elsewhere on the line.
    if (parser.isSet(kHelp)) {
        print(stdout, gnu_help(parser, program, usage, exit_statuses));
        return kExitOk;
    }
    if (parser.isSet(kVersion)) {
        print(stdout, QString::fromStdString(version_text(program)));
        return kExitOk;
    }
    if (!parsed)
        return command_line_error(program, parser.errorText());
    return std::nullopt;
}

// Needs a parser that has already parsed. Any refusal returns a Failure with the text for the
// user, and the half-filled config is dropped with it.
Result<StationConfig> station_config_from(const QCommandLineParser& parser, OptionGroups groups) {
    // Checked first because both could otherwise be set below, where --client would silently win
    // by coming last.
    if (parser.isSet(kServer) && parser.isSet(kClient)) {
        return Failure{"--server and --client exclude each other"};
    }
    StationConfig config;
    if (const char* timing = std::getenv(link::kTestTimingVariable)) {
        config.timing = link::with_test_timing(config.timing, timing);
        // A delay the variable does not give keeps the value it had, here and for the commit
        // interval.
        config.learned_save_ms =
            link::test_delay(timing, "learned_save_ms").value_or(config.learned_save_ms);
        // A reference, so that the assignment below lands in config itself.
        int& commit_ms = config.history_timing.commit_interval_ms;
        commit_ms = link::test_delay(timing, "history_commit_ms").value_or(commit_ms);
    }
    if (auto dir = value_of(parser, kDataDir))
        config.data_folder = *dir;
    if (auto host = value_of(parser, kSpotHost)) {
        // Stays empty when the text cannot be read as a destination, which is what the next test
        // looks for.
        config.spot_destination = parse_spot_destination(*host);
        if (!config.spot_destination) {
            return Failure{"--spot-host wants HOST or HOST:PORT (port 1 to 65535), not '" + *host +
                           "'"};
        }
    }
    config.history_file = value_of(parser, kHistory);
    if (config.history_file && config.history_file->empty()) {
        return Failure{"--history needs a file name"};
    }
    // Here the option alone decides: no --history, no history. Otherwise keep_history stays as
    // StationConfig sets it, and the option only names another file.
    if (groups.history_only_when_named)
        config.keep_history = config.history_file.has_value();
    OptionOverrides& o = config.overrides;
    o.set(&Options::callsign, value_of(parser, kCallsign));
    o.set(&Options::locator, value_of(parser, kLocator));
    o.set(&Options::qrg, value_of(parser, kQrg));
    const std::optional<std::string> listen = value_of(parser, kListen);
    // QHostAddress reads numeric addresses and looks up no names, so "localhost" is refused, and
    // so is an empty value.
    if (listen && QHostAddress(QString::fromStdString(*listen)).isNull()) {
        return Failure{"--listen wants an IP address such as 127.0.0.1 or ::1, not '" + *listen +
                       "'"};
    }
    o.set(&Options::listen_address, listen);
    if (parser.isSet(kServer))
        o.set(&Options::server, true);
    if (parser.isSet(kClient))
        o.set(&Options::server, false);
    // Asks whether a mode was chosen, not which one: --client stores false and still has to turn
    // the KISS TNC off.
    if (o.get(&Options::server))
        o.set(&Options::kiss, false);  // client or server mode chosen for the run, not the KISS TNC
    if (groups.link) {
        o.set(&Options::ip_address, value_of(parser, kHost));
        o.set(&Options::port, value_of(parser, kPort));
        o.set(&Options::conn_string, value_of(parser, kConnectString));
        // Comes after the mode is settled, since it works on the same overrides and can refuse the
        // command line too.
        if (Result<void> kiss = read_kiss_options(parser, o); !kiss.ok())
            return Failure{kiss.failure()};
    }
    return config;
}

// Adjacent literals join into one before the additions, so the licence text follows the version
// line as a single piece.
std::string version_text(const QString& program) {
    return program.toStdString() + " (Quorvane) " + std::string(kAppVersion) +
           "\n"
           "Copyright (C) 2026 The Quorvane developers.\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Prints and returns the status in one go, so callers can write "return command_line_error(...)".
// For program "tool" and text "bad value" it prints "tool: bad value" and then "Try 'tool --help'
// for more information."
int command_line_error(const QString& program, const QString& text) {
    print(stderr, program + QStringLiteral(": ") + text + QStringLiteral("\nTry '") + program +
                      QStringLiteral(" --help' for more information.\n"));
    return kExitRefused;
}

// Allows up to `wanted` positional arguments; too few is not an error here. Counting from 0, the
// element at `wanted` is the first surplus one: with wanted 1 and "a b c", the message names 'b'.
std::optional<int> refuse_extra_arguments(const QCommandLineParser& parser, qsizetype wanted,
                                          const QString& program) {
    const QStringList positional = parser.positionalArguments();
    if (positional.size() <= wanted)
        return std::nullopt;
    return command_line_error(program, QStringLiteral("unexpected argument '") +
                                           positional.at(wanted) + QLatin1Char('\''));
}

// Leaves config untouched unless everything was accepted; a returned status means the window
// should not be opened.
std::optional<int> parse_window_command_line(const QStringList& arguments, StationConfig& config) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quorvane watches the APRS packets your receiver hears, keeps the DX list "
                       "and sends spots."));
    add_station_options(parser);
    if (std::optional<int> status =
            parse_command_line(parser, arguments, QStringLiteral("[OPTION]...")))
        return status;
    // Only after parsing, as the positional arguments are not known before. This program accepts
    // none.
    if (std::optional<int> refused = refuse_extra_arguments(parser, 0, program_name(arguments)))
        return refused;
    Result<StationConfig> parsed = station_config_from(parser, {});
    if (!parsed.ok())
        return command_line_error(program_name(arguments),
                                  QString::fromStdString(parsed.failure()));
    // Moves the finished config out of the result, which is not used again.
    config = std::move(parsed).value();
    return std::nullopt;
}

}  // namespace quorvane::app
