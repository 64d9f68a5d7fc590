// The trace file Trace.txt: one time-stamped line per call while tracing is switched on.
#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/observable.h"
#include "common/options.h"

namespace quorvane::log {

// Writes trace lines to <data folder>/Trace.txt, opening and closing the file for each line so
// that it is complete on disk at every moment and the user may move or delete it.
class Trace {
  public:
    // A copy of each stamped line (stamp and text, no line end), whether or not tracing is on.
    using Lines = Observable<std::string_view /*stamped_line*/>;

    // `options.trace` is the switch, read at every call.
    Trace(const Clock& clock, const Options& options, std::string data_folder);

    // Appends stamp + text + CR LF when tracing is on; failures are dropped silently.
    void write_trace(std::string_view text);

    // True when a line would go anywhere: lets callers skip building texts nobody reads.
    bool wanted() const { return options_.trace || lines_.has_subscribers(); }

    Subscription observe_lines(Lines::Observer observer) {
        return lines_.subscribe(std::move(observer));
    }
    // Deletes Trace.txt (tracing switched on again); a missing file or a failure is ignored.
    void delete_file();
    std::string path() const;

  private:
    void append_to_file(std::string_view line);

    const Clock& clock_;
    const Options& options_;
    std::string data_folder_;
    Lines lines_;
};

}  // namespace quorvane::log
