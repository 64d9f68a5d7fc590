// The trace line of a DataArrival event, the same for every source of the link.
#pragma once

#include <string>

#include "log/trace.h"

namespace quorvane::link {

// "** Winsock DataArrival: bytesTotal= N, Winsock.State= S": each number behind its sign
// position, a blank for zero and above.
inline std::string data_arrival_trace(long bytes_total, long state) {
    auto with_sign_position = [](long number) {
        std::string text = number < 0 ? "" : " ";
        text += std::to_string(number);
        return text;
    };
    return "** Winsock DataArrival: bytesTotal=" + with_sign_position(bytes_total) +
           ", Winsock.State=" + with_sign_position(state);
}

// Writes that line when the trace is on; the text is not made otherwise (it comes with every read).
inline void trace_data_arrival(log::Trace& trace, long bytes_total, long state) {
    if (trace.wanted())
        trace.write_trace(data_arrival_trace(bytes_total, state));
}

}  // namespace quorvane::link
