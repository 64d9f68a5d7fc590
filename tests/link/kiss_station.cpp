/*
 * Turns the station below the link into one set up for a KISS TNC and reads back what it recorded:
 * the raw pane is searched by whole lines, and received frames are recovered from the trace.
 */
#include "link/kiss_station.h"

#include <algorithm>

#include "kiss/ax25_builder.h"

namespace quorvane::link::test {

std::string frame(std::string_view header, std::string_view info) {
    return quorvane::test::kiss_frame(quorvane::test::ax25_ui_frame(header, info));
}

KissStation::KissStation() {
    options.callsign = "N0CALL";
    options.locator = "JN58TD";
    options.qrg = "144.800";
    options.kiss = true;
}

bool KissStation::raw_has(std::string_view line) const {
    return raw_count(line) > 0;
}

int KissStation::raw_count(std::string_view line) const {
    const Lines lines = raw_lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

Lines KissStation::received() const {
    constexpr std::string_view kOpening = "   Rcvd.frame = \"";
    Lines lines;
    // A trace line is this opening, the frame and one closing character, so opening length plus
    // one comes off.
    for (const std::string& l : traced.starting_with(kOpening))
        lines.push_back(l.substr(kOpening.size(), l.size() - kOpening.size() - 1));
    return lines;
}

}  // namespace quorvane::link::test
