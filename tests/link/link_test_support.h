// What the link tests share: waiting on the event loop with a deadline, and a record of the trace
// and the prompts.
#pragma once

#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/prompt.h"
#include "log/trace.h"
#include "support/event_loop.h"
#include "support/recording_prompt.h"
#include "support/trace_record.h"

namespace quorvane::link::test {

using quorvane::test::run_for;
using quorvane::test::run_pending_events;
using quorvane::test::wait_for;

using quorvane::test::TraceRecord;

// The pane's lines (it puts CR LF before each one).
std::vector<std::string> pane_lines(const std::string& pane_text);

// Ends a connected socket with a reset (RST), as the system of a peer that crashed does.
void reset_connection(QTcpSocket& socket);

// Aborts the connection of the socket to `port` on 127.0.0.1 as the system's administrator can
// (ss -K): its owner's next read fails with "Software caused connection abort". False when that
// cannot be done here (not root, no ss, a kernel without it).
bool abort_connections_to(std::uint16_t port);

using quorvane::test::RecordingPrompt;

}  // namespace quorvane::link::test
