// What the link tests share: waiting on the event loop with a deadline, and a record of the trace
// and the prompts.
#pragma once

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
using quorvane::test::wait_for;

using quorvane::test::TraceRecord;

// The pane's lines (it puts CR LF before each one).
std::vector<std::string> pane_lines(const std::string& pane_text);

using quorvane::test::RecordingPrompt;

}  // namespace quorvane::link::test
