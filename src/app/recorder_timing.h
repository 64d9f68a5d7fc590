// When the reception history is written, and how it waits for another program's lock on it.
#pragma once

#include <cstddef>

namespace quorvane::app {

// When the recorder writes, and how it waits for another program's lock on the file.
struct RecorderTiming {
    int commit_interval_ms = 1000;  // the longest a reception waits to be written
    // Each write waits this long for the lock, holding up the thread; then it is tried again
    // a commit interval later.
    int busy_wait_ms = 100;
    int lock_notice_ms = 5000;  // a wait for the lock is told once it lasted this long
    // A burst is written as soon as this many receptions wait, so that it takes little memory.
    std::size_t most_waiting = 1024;
};

}  // namespace quorvane::app
