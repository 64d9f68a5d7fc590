// quorvane-cli's command line: the command (monitor or replay), its options, --help/--version.
#pragma once

#include <QStringList>

namespace quorvane::cli {

class ReplayMap;

// Parses the arguments (program name first), runs the command and returns the exit status.
// A replay's PNG map is left in `map_after_application` for the caller to draw once the
// QCoreApplication is gone; without one, it is drawn at once (which fails under a
// QCoreApplication).
int run_cli(const QStringList& arguments, ReplayMap* map_after_application = nullptr);

}  // namespace quorvane::cli
