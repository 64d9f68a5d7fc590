// The trace line of a send that failed at once; the link's own Close or Error event follows.
#pragma once

#include "common/socket_error.h"
#include "log/trace.h"

namespace quorvane::link {

inline void trace_send_error(log::Trace& trace, const SocketError& error) {
    trace.write_trace("** SendData error " + std::to_string(error.number) + " - " +
                      error.description + " **");
}

}  // namespace quorvane::link
