/*
 * Turns a frame into its one-line text form in a string the caller owns. decode_monitor_line
 * parses the bytes and passes only a decoded frame to write_monitor_line, which appends the
 * addresses and the information field, then blanks line ends in place.
 */
#include "kiss/ax25_monitor_line.h"

#include <cstring>

namespace quorvane::kiss {
namespace {

void append_address(const Ax25Address& address, std::string& line) {
    line.append(address.callsign());
    if (address.ssid == 0)
        return;
    line += '-';
    // An SSID is at most 15, so the tens digit can only be 1: 12 appends '1', then '2'.
    if (address.ssid >= 10)
        line += '1';
    line += static_cast<char>('0' + address.ssid % 10);
}

std::string_view without_trailing_line_ends(std::string_view info) {
    while (!info.empty() && (info.back() == '\r' || info.back() == '\n'))
        info.remove_suffix(1);
    return info;
}

// One frame is one line: a line end inside the info field becomes a blank.
void blank_out(char line_end, char* begin, char* end) {
    while (begin != end) {
        void* found = std::memchr(begin, line_end, static_cast<std::size_t>(end - begin));
        if (found == nullptr)
            return;
        begin = static_cast<char*>(found);
        *begin++ = ' ';
    }
}

}  // namespace

void write_monitor_line(const Ax25UiFrame& frame, std::string& line) {
    line.clear();
    append_address(frame.source, line);
    line += '>';
    append_address(frame.destination, line);
    // The count is an index the loop below never reaches, so no star is written unless a repeated
    // digipeater replaces it. With the first two of three repeated, it becomes 1.
    std::size_t last_repeated = frame.digipeater_count;  // none
    for (std::size_t i = 0; i < frame.digipeater_count; ++i) {
        if (frame.digipeaters[i].repeated)
            last_repeated = i;
    }
    for (std::size_t i = 0; i < frame.digipeater_count; ++i) {
        line += ',';
        append_address(frame.digipeaters[i], line);
        if (i == last_repeated)
            line += '*';
    }
    line += ':';
    const std::size_t info_start = line.size();
    line.append(without_trailing_line_ends(frame.info));
    // Taken only after the last append, because growing the string may move its buffer.
    char* const info = line.data() + info_start;
    char* const end = line.data() + line.size();
    // Each byte is replaced by one blank, so the length holds and an inner CR LF becomes two
    // blanks.
    blank_out('\r', info, end);
    blank_out('\n', info, end);
}

Ax25Result decode_monitor_line(std::string_view ax25, std::string& line) {
    Ax25UiFrame frame;
    const Ax25Result result = read_ax25_ui_frame(ax25, frame);
    if (result.status == Ax25Status::kDecoded) {
        write_monitor_line(frame, line);
    } else {
        line.clear();
    }
    return result;
}

}  // namespace quorvane::kiss
