#include "cli/pane_printer.h"

#include "common/text.h"

namespace quorvane::cli {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

void PanePrinter::watch(log::Pane& pane, std::string prefix) {
    const int index = static_cast<int>(prefixes_.size());
    prefixes_.push_back(std::move(prefix));
    // Emptying a pane at its cap is no news on a terminal: only the added text is shown.
    panes_.push_back(pane.observe_changes(
        [this, index](bool, std::string_view added) { pane_changed(index, added); }));
}

void PanePrinter::caption_changed(std::string_view prefix, std::string_view caption) {
    hold(std::string(prefix), std::string(caption), -1);
}

// Text before the first line break continues the pane's last line; each line break starts a
// new one (a received chunk may hold several lines).
void PanePrinter::pane_changed(int pane, std::string_view added) {
    std::size_t at = added.find(kLineBreak);
    const std::string_view continuation = added.substr(0, at);
    if (!continuation.empty()) {
        if (Held* open = open_line_of(pane)) {
            open->text += continuation;
        } else {
            hold(prefixes_[pane], std::string(continuation), pane);
        }
    }
    while (at != std::string_view::npos) {
        const std::size_t start = at + kLineBreak.size();
        at = added.find(kLineBreak, start);
        const std::size_t length = at == std::string_view::npos ? added.size() - start : at - start;
        if (Held* open = open_line_of(pane))
            open->pane = -1;
        hold(prefixes_[pane], std::string(added.substr(start, length)), pane);
    }
}

PanePrinter::Held* PanePrinter::open_line_of(int pane) {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (it->pane == pane)
            return &*it;
    }
    return nullptr;
}

void PanePrinter::hold(std::string prefix, std::string text, int pane) {
    const bool first = held_.empty();
    held_.push_back(Held{std::move(prefix), std::move(text), pane});
    if (first && flush_request_)
        flush_request_();
}

void PanePrinter::flush() {
    for (const Held& line : held_) {
        std::string out = line.prefix;
        out += escape_control_bytes(line.text);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), out_);
    }
    held_.clear();
    std::fflush(out_);
}

}  // namespace quorvane::cli
