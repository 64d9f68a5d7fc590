// The command-line options both programs share (QCommandLineParser), with GNU --help/--version.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "app/station.h"
#include "common/result.h"

namespace quorvane::app {

// Exit statuses of both programs and every command; no other number ends them (but a signal's).
inline constexpr int kExitOk = 0;
// The job ended short of what was asked: monitoring gave the link up, a history command failed,
// a replay could not save config.ini, its history or its map.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRefused = 2;  // a refused start or a wrong command line

// Which groups of options a program takes.
struct OptionGroups {
    bool link = false;  // --host, --port, --connect-string (the headless monitor)
    // --history FILE is the only way to keep a history (the replay); otherwise it names another
    // file than the data folder's.
    bool history_only_when_named = false;
};

// A parser with the shared options: --data-dir, --callsign, --locator, --qrg, --server,
// --client, --spot-host, --history, and --help/--version (answered by parse_command_line).
void add_station_options(QCommandLineParser& parser, OptionGroups groups = {});

// Parses `arguments` (program name first). Answers --help and --version on standard output and
// a wrong command line on standard error; then returns the exit status the program ends with.
// Empty when the program goes on. `usage` is the text after "Usage: " in the help;
// `exit_statuses` ends the help in place of the programs' own statuses.
std::optional<int> parse_command_line(QCommandLineParser& parser, const QStringList& arguments,
                                      const QString& usage, const QString& exit_statuses = {});

// The station's configuration from the parsed options; an error text when one does not read.
Result<StationConfig> station_config_from(const QCommandLineParser& parser, OptionGroups groups);

// "PROGRAM (Quorvane) 1.6.5" and the copyright and licence lines GNU programs print after it.
std::string version_text(const QString& program);

// Prints "PROGRAM: text" and the hint to --help on standard error; returns kExitRefused.
int command_line_error(const QString& program, const QString& text);

// Refuses positional arguments beyond the first `wanted`, naming the first one too many, with
// command_line_error(); nothing when there are none.
std::optional<int> refuse_extra_arguments(const QCommandLineParser& parser, qsizetype wanted,
                                          const QString& program);

// The window's main in one call: parses `arguments` into `config`, or returns the exit status.
std::optional<int> parse_window_command_line(const QStringList& arguments, StationConfig& config);

}  // namespace quorvane::app
