// The panes and captions of a headless station as prefixed lines on standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log/pane.h"

namespace quorvane::cli {

// Collects pane lines ("raw: ", "dx: ", "spot: ") and caption changes ("best: ", "spots: ") in
// the order they happen, and prints them when flushed. A line is held until the handler that
// wrote it is over, because a pane may still add to its last line (" (T<15)").
class PanePrinter {
  public:
    explicit PanePrinter(std::FILE* out) : out_(out) {}

    // Prints the pane's lines behind `prefix` for as long as the printer lives.
    void watch(log::Pane& pane, std::string prefix);
    void caption_changed(std::string_view prefix, std::string_view caption);
    // Told when the first line is held, so that a flush can be scheduled.
    void set_flush_request(std::function<void()> request) { flush_request_ = std::move(request); }
    void flush();

  private:
    struct Held {
        std::string prefix;
        std::string text;
        int pane = -1;  // the pane whose last line this is, or -1 when it is complete
    };

    void pane_changed(int pane, std::string_view added);
    void hold(std::string prefix, std::string text, int pane);
    Held* open_line_of(int pane);

    std::FILE* out_;
    std::vector<std::string> prefixes_;
    std::vector<Subscription> panes_;
    std::vector<Held> held_;
    std::function<void()> flush_request_;
};

}  // namespace quorvane::cli
