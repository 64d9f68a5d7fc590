// The trace lines a component writes, kept without their time stamps.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/datetime.h"
#include "log/trace.h"

namespace quorvane::test {

struct TraceRecord {
    std::vector<std::string> lines;
    Subscription subscription;

    // Mirrors every line of `trace` here, whether or not tracing is switched on.
    void attach(log::Trace& trace) {
        subscription = trace.observe_lines([this](std::string_view stamped) {
            const std::size_t stamp = trace_stamp(LocalDateTime{}).size();
            lines.emplace_back(stamped.substr(std::min(stamp, stamped.size())));
        });
    }
    int count(std::string_view line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool contains(std::string_view line) const { return count(line) > 0; }
    // Lines that begin with `prefix`.
    std::vector<std::string> starting_with(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& l : lines) {
            if (l.starts_with(prefix))
                found.push_back(l);
        }
        return found;
    }
};

}  // namespace quorvane::test
