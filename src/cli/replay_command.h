// quorvane-cli replay: hands each line of a log to process_message, as the receive timer would.
#pragma once

#include <string>

#include "app/station.h"

namespace quorvane::cli {

class ReplayMap;

struct ReplayRequest {
    std::string file;         // "-" for standard input
    bool quiet = false;       // no trace lines on standard output
    bool send_spots = false;  // really send the spot datagrams
};

// Replays the log and returns the exit status: 0 at its end, 2 for a refused own station or an
// unreadable file. SIGINT/SIGTERM end it early, config.ini saved, with the signal's own status.
// Needs a QCoreApplication. At the end, `map` gets the stations heard directly (see ReplayMap).
int run_replay(app::StationConfig config, const ReplayRequest& request, ReplayMap& map);

}  // namespace quorvane::cli
