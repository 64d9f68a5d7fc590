// The bounds of the dashboard's server, with the system's values; tests shorten the waits.
#pragma once

#include <cstddef>

namespace quorvane::web {

struct HttpLimits {
    int max_clients = 32;                       // connections at once; one more is answered 503
    std::size_t max_head_bytes = 8192;          // request line and header fields together
    int request_wait_ms = 10000;                // a whole request head must come within this
    int stalled_write_ms = 30000;               // a client that takes none of what waits for it
    std::size_t max_queued_bytes = 256 * 1024;  // events waiting for one client at most
    int stream_keepalive_ms = 15000;  // an event stream's comment line when nothing happens
    int refused_linger_ms = 1000;     // a refused client's 503 may take this long to leave
};

}  // namespace quorvane::web
