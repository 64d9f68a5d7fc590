// What the link tests share: waiting on the event loop with a deadline, and a record of the trace
// and the prompts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/prompt.h"
#include "log/trace.h"
#include "support/recording_prompt.h"

namespace quorvane::link::test {

// Runs the event loop until `done` holds or `timeout_ms` passes; true when it held.
bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000);
// Runs the event loop for `ms` milliseconds.
void run_for(int ms);

// Keeps the trace lines without their time stamps.
struct TraceRecord {
    std::vector<std::string> lines;
    void attach(log::Trace& trace);
    bool contains(std::string_view line) const;
    int count(std::string_view line) const;
    // Lines that begin with `prefix`.
    std::vector<std::string> starting_with(std::string_view prefix) const;
};

// The pane's lines (it puts CR LF before each one).
std::vector<std::string> pane_lines(const std::string& pane_text);

using quorvane::test::RecordingPrompt;

}  // namespace quorvane::link::test
