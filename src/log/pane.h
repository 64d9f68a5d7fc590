// An activity pane's text (raw messages, DX records, spots sent) with its append rule and cap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/observable.h"

namespace quorvane::log {

// A pane holds bytes as received; only a window decodes them for display.
class Pane {
  public:
    static constexpr std::size_t kCap = 20000;

    // Told after every change: whether the pane was emptied first, and the text that was added.
    using Changes = Observable<bool /*cleared*/, std::string_view /*added*/>;

    // Empties the pane when it holds more than kCap characters, then appends CR LF + line.
    void append_line(std::string_view line);
    // Appends text to the end of the last line (no line break, no cap check).
    void append_text(std::string_view text);

    const std::string& text() const { return text_; }
    Subscription observe_changes(Changes::Observer observer) {
        return changes_.subscribe(std::move(observer));
    }

  private:
    std::string text_;
    Changes changes_;
};

}  // namespace quorvane::log
