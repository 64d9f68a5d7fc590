// quorvane-cli history: the reception history's tables, charts, export and pruning.
#pragma once

#include <QStringList>

namespace quorvane::cli {

class ReplayMap;

// `quorvane-cli history COMMAND [OPTION]...` (program name first); returns the exit status:
// 0 when all went well, 1 when the history cannot be read or written (or the output not
// written), 2 for a wrong command line. A PNG coverage map is left in `map` for drawing once
// the QCoreApplication is gone.
int run_history_command(const QStringList& arguments, ReplayMap& map);

}  // namespace quorvane::cli
