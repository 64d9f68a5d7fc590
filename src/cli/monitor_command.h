// quorvane-cli monitor: the station without a window, its panes on standard output.
#pragma once

#include "app/station.h"

namespace quorvane::cli {

// Starts monitoring at once and runs until SIGINT, SIGTERM or SIGHUP (status 0, all it holds
// written), until monitoring stops by itself (1), or returns 2 when the start is refused. Needs a
// QCoreApplication.
int run_monitor(app::StationConfig config);

}  // namespace quorvane::cli
