/*
 * Grows one string and hands observers only the added bytes; text_ may pass kCap, since
 * append_line alone checks it, before appending.
 */
#include "log/pane.h"

namespace quorvane::log {

void Pane::append_line(std::string_view line) {
    const bool cleared = text_.size() > kCap;
    if (cleared)
        text_.clear();
    const std::size_t start = text_.size();
    text_ += "\r\n";
    text_ += line;
    changes_.notify(cleared, std::string_view(text_).substr(start));
}

void Pane::append_text(std::string_view text) {
    text_ += text;
    changes_.notify(false, text);
}

}  // namespace quorvane::log
