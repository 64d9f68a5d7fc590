// The KISS TNC's decoding core on arbitrary bytes: the deframer fed the stream in fuzz-chosen
// reads, each data frame decoded into its monitor line.
//
// Input: one flags byte, two bytes seeding where the reads are cut, then the stream.
// Flags: bits 0-1 the largest read (1, 16, 300 bytes or all at once, times the repeats); bits 2-3
// repeat the stream 2^n times, so that small inputs reach the frame length limit.
//
// Checked: the events (frames, drops, decoded lines) do not depend on how the stream was cut, and
// are those of a plain byte-at-a-time reading of the same rules; frames stay within the limit;
// the deframer's memory never grows; every line is one line and starts with a valid source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "kiss/ax25_frame.h"
#include "kiss/ax25_monitor_line.h"
#include "kiss/kiss_deframer.h"

namespace quorvane::fuzz {
namespace {

using kiss::KissDeframer;

constexpr std::size_t kLargestRead[] = {1, 16, 300, SIZE_MAX};

std::string frame_event(int port, std::string_view ax25) {
    return "frame " + std::to_string(port) + " " + std::string(ax25);
}

std::string drop_event(kiss::KissDrop drop) {
    const std::string_view name = kiss::kiss_drop_name(drop);
    require(name != "unknown", "a drop without a name");
    return "drop " + std::string(name);
}

// 1 to 6 letters and digits, then "-1" to "-15" or nothing: what an AX.25 address is written as.
bool is_address_text(std::string_view text) {
    const std::size_t dash = text.find('-');
    const std::string_view callsign = text.substr(0, dash);
    if (callsign.empty() || callsign.size() > 6)
        return false;
    for (const char c : callsign) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    if (dash == std::string_view::npos)
        return true;
    const std::string_view ssid = text.substr(dash + 1);
    return ssid == "1" || ssid == "2" || ssid == "3" || ssid == "4" || ssid == "5" || ssid == "6" ||
           ssid == "7" || ssid == "8" || ssid == "9" || ssid == "10" || ssid == "11" ||
           ssid == "12" || ssid == "13" || ssid == "14" || ssid == "15";
}

void check_line(std::string_view line) {
    require(line.find_first_of("\r\n") == std::string_view::npos, "a line holds a CR or LF");
    const std::size_t gt = line.find('>');
    require(gt != std::string_view::npos && is_address_text(line.substr(0, gt)),
            "a line does not start with a valid source");
    const std::size_t colon = line.find(':', gt);
    require(colon != std::string_view::npos, "a line without the ':' after its header");
    const std::string_view header = line.substr(gt + 1, colon - gt - 1);
    require(header.find('*') == header.rfind('*'), "more than one '*' in a header");
    std::size_t count = 0;
    for (std::size_t start = 0; start <= header.size(); ++count) {
        std::size_t end = header.find(',', start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view element = header.substr(start, end - start);
        if (count > 0 && element.ends_with('*'))
            element.remove_suffix(1);
        require(is_address_text(element), "a header element is not an address");
        start = end + 1;
    }
    require(count <= 1 + kiss::Ax25UiFrame::kMaxDigipeaters, "too many digipeaters in a line");
}

std::string decode_event(std::string_view ax25) {
    std::string line;
    const kiss::Ax25Result result = kiss::decode_monitor_line(ax25, line);
    const std::string_view name = kiss::ax25_reason_name(result.reason);
    require(name != "unknown", "a reason without a name");
    switch (result.status) {
        case kiss::Ax25Status::kDecoded:
            require(result.reason == kiss::Ax25Reason::kNone, "a decoded frame with a reason");
            check_line(line);
            return "line " + line;
        case kiss::Ax25Status::kSkipped:
            require(result.reason == kiss::Ax25Reason::kNotUi ||
                        result.reason == kiss::Ax25Reason::kOtherPid,
                    "skipped for a fault");
            break;
        case kiss::Ax25Status::kMalformed:
            require(result.reason != kiss::Ax25Reason::kNone &&
                        result.reason != kiss::Ax25Reason::kNotUi &&
                        result.reason != kiss::Ax25Reason::kOtherPid,
                    "refused without a fault");
            break;
    }
    require(line.empty(), "a line left for a frame that was not decoded");
    return "refused " + std::string(name);
}

// The deframer's events with the stream cut by `cuts` (nothing: one read).
std::vector<std::string> deframe(std::string_view stream, Cuts* cuts) {
    std::vector<std::string> events;
    KissDeframer deframer(
        [&](const kiss::KissFrame& frame) {
            require(frame.ax25.size() + 1 <= KissDeframer::kMaxFrameLength, "a frame too long");
            require(frame.port >= 0 && frame.port <= 15, "a port out of range");
            events.push_back(frame_event(frame.port, frame.ax25));
            events.push_back(decode_event(frame.ax25));
        },
        [&](kiss::KissDrop drop) { events.push_back(drop_event(drop)); });
    const std::size_t capacity = deframer.held_capacity();
    require(capacity <= 2 * KissDeframer::kMaxFrameLength, "the frame buffer is too big");
    while (!stream.empty()) {
        const std::size_t length = cuts ? std::min(cuts->next(), stream.size()) : stream.size();
        deframer.push(stream.substr(0, length));
        stream.remove_prefix(length);
        require(deframer.held_bytes() <= KissDeframer::kMaxFrameLength, "held more than a frame");
        require(deframer.held_capacity() == capacity, "the frame buffer grew");
    }
    return events;
}

// The same rules read one byte at a time, written as plainly as possible.
std::vector<std::string> reference_events(std::string_view stream) {
    std::vector<std::string> events;
    bool in_frame = false;
    bool escaped = false;
    std::string content;
    const auto drop = [&](kiss::KissDrop why) {
        events.push_back(drop_event(why));
        in_frame = false;
    };
    for (char c : stream) {
        if (!in_frame) {
            in_frame = c == kiss::kFend;
            content.clear();
            escaped = false;
            continue;
        }
        if (c == kiss::kFend) {
            if (escaped) {
                events.push_back(drop_event(kiss::KissDrop::kBrokenEscape));
            } else if (!content.empty() && (content[0] & 0x0F) != 0) {
                events.push_back(drop_event(kiss::KissDrop::kNotData));
            } else if (!content.empty()) {
                const int port = static_cast<unsigned char>(content[0]) >> 4;
                events.push_back(frame_event(port, std::string_view(content).substr(1)));
                events.push_back(decode_event(std::string_view(content).substr(1)));
            }
            content.clear();
            escaped = false;
            continue;
        }
        if (escaped) {
            escaped = false;
            if (c != kiss::kTfend && c != kiss::kTfesc) {
                drop(kiss::KissDrop::kBrokenEscape);
                continue;
            }
            c = c == kiss::kTfend ? kiss::kFend : kiss::kFesc;
        } else if (c == kiss::kFesc) {
            escaped = true;
            continue;
        }
        if (content.size() == KissDeframer::kMaxFrameLength) {
            drop(kiss::KissDrop::kFrameTooLong);
            continue;
        }
        content += c;
    }
    return events;
}

}  // namespace
}  // namespace quorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::fuzz;
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    const std::size_t largest = kLargestRead[flags & 3];
    const int repeats = 1 << ((flags >> 2) & 3);
    const std::string_view once(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string stream;
    for (int i = 0; i < repeats; ++i)
        stream.append(once);

    const std::vector<std::string> whole = deframe(stream, nullptr);
    // Reads grow with the repeats, so that a long stream is not cut into thousands of them.
    Cuts cuts(static_cast<std::uint16_t>(data[1] << 8 | data[2]),
              largest == SIZE_MAX ? largest : largest * repeats);
    require(deframe(stream, &cuts) == whole, "the events depend on how the stream was cut");
    require(reference_events(stream) == whole, "the events differ from a plain reading");
    return 0;
}
