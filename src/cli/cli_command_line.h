// quorvane-cli's command line: the command (monitor or replay), its options, --help/--version.
#pragma once

#include <QStringList>

namespace quorvane::cli {

// Parses the arguments (program name first), runs the command and returns the exit status.
int run_cli(const QStringList& arguments);

}  // namespace quorvane::cli
