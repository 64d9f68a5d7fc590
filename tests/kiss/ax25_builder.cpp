/*
 * Builds AX.25 and KISS bytes from readable text for tests to feed to a decoder. One step cuts an
 * APRS-IS line down to an RF header and its information field, the next turns such a header into a
 * UI frame, and the last escapes the frame and sets FENDs around it. Both header steps read
 * addresses through split_element, but only the first checks that they fit: the frame builder lets
 * bad characters through.
 */
#include "kiss/ax25_builder.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace quorvane::test {
namespace {

constexpr std::size_t kCallsignLength = 6;
// Destination, source and up to eight digipeaters.
constexpr std::size_t kMaxAddresses = 10;
constexpr std::size_t kMaxInfo = 256;

struct Element {
    // A view into the text given to split_element, which must outlive it.
    std::string_view callsign;
    int ssid = 0;
    bool repeated = false;
};

// "WIDE2-1*" as callsign, SSID and "*"; a "-" not followed by a number stays in the callsign.
Element split_element(std::string_view text) {
    Element element;
    if (text.ends_with('*')) {
        element.repeated = true;
        text.remove_suffix(1);
    }
    element.callsign = text;
    const std::size_t dash = text.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == text.size())
        return element;
    int ssid = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + dash + 1, end, ssid);
    // Only a suffix that is a number to its last character counts: "WIDE2-1x" keeps its dash and
    // SSID 0, as does a number too large for int.
    if (error == std::errc() && stop == end) {
        element.callsign = text.substr(0, dash);
        element.ssid = ssid;
    }
    return element;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        // For the last part, at is npos and substr cuts the huge count to what is left. Empty
        // parts are kept, so even empty text gives one part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

}  // namespace

std::string ax25_callsign_bytes(std::string_view callsign) {
    if (callsign.size() > kCallsignLength)
        throw std::invalid_argument("callsign longer than six characters");
    std::string bytes;
    for (std::size_t i = 0; i < kCallsignLength; ++i) {
        const auto c = static_cast<unsigned char>(i < callsign.size() ? callsign[i] : ' ');
        // The cast drops the bit shifted out at the top; a padding blank, 0x20, becomes 0x40.
        bytes += static_cast<char>(c << 1);
    }
    return bytes;
}

char ax25_station_ssid_byte(int ssid, bool last) {
    // SSID 15 on the last address gives 0xE0 | 0x1E | 0x01 = 0xFF. An SSID above 15 would spill
    // into the upper bits.
    return static_cast<char>(0xE0 | ssid << 1 | (last ? 0x01 : 0x00));
}

char ax25_digipeater_ssid_byte(int ssid, bool repeated, bool last) {
    return static_cast<char>(0x60 | (repeated ? 0x80 : 0x00) | ssid << 1 | (last ? 0x01 : 0x00));
}

bool fits_ax25_address(std::string_view element) {
    const Element e = split_element(element);
    if (e.callsign.empty() || e.callsign.size() > kCallsignLength || e.ssid < 0 || e.ssid > 15)
        return false;
    for (const char c : e.callsign) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

std::optional<RfPacket> rf_packet_of(std::string_view line) {
    const std::size_t colon = line.find(':');
    const std::size_t gt = line.find('>');
    // A missing '>' is refused here too, since npos is greater than any colon position.
    if (colon == std::string_view::npos || gt > colon || line.size() - colon - 1 > kMaxInfo)
        return std::nullopt;
    std::vector<std::string_view> elements = split(line.substr(gt + 1, colon - gt - 1), ',');
    const auto q = std::find_if(elements.begin(), elements.end(),
                                [](std::string_view e) { return e.starts_with('q'); });
    // Without a q-construct q is end() and nothing is erased. The source is inserted only
    // afterwards, so the search does not see it.
    elements.erase(q, elements.end());
    elements.insert(elements.begin(), line.substr(0, gt));
    if (elements.size() < 2 || elements.size() > kMaxAddresses ||
        !std::all_of(elements.begin(), elements.end(), fits_ax25_address)) {
        return std::nullopt;
    }
    // The header is a copy, but info still points into line, whose text the caller must keep
    // alive.
    RfPacket packet{std::string(elements[0]) + '>' + std::string(elements[1]),
                    line.substr(colon + 1)};
    for (std::size_t i = 2; i < elements.size(); ++i)
        packet.header += ',' + std::string(elements[i]);
    return packet;
}

std::string ax25_ui_frame(std::string_view header, std::string_view info, char control, char pid) {
    const std::size_t gt = header.find('>');
    if (gt == std::string_view::npos)
        throw std::invalid_argument("header without '>'");
    const Element source = split_element(header.substr(0, gt));
    const std::vector<std::string_view> rest = split(header.substr(gt + 1), ',');
    // split returns at least one part, so front() exists even for "N0CALL>", which gives an empty
    // destination.
    const Element destination = split_element(rest.front());
    const bool source_last = rest.size() == 1;

    // The frame carries the destination first, the reverse of the text.
    std::string frame = ax25_callsign_bytes(destination.callsign);
    frame += ax25_station_ssid_byte(destination.ssid, false);
    frame += ax25_callsign_bytes(source.callsign);
    frame += ax25_station_ssid_byte(source.ssid, source_last);
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const Element digipeater = split_element(rest[i]);
        frame += ax25_callsign_bytes(digipeater.callsign);
        frame +=
            ax25_digipeater_ssid_byte(digipeater.ssid, digipeater.repeated, i + 1 == rest.size());
    }
    frame += control;
    frame += pid;
    frame.append(info);
    return frame;
}

std::string kiss_escape(std::string_view bytes) {
    std::string escaped;
    for (const char c : bytes) {
        if (c == '\xC0') {
            escaped += "\xDB\xDC";
        } else if (c == '\xDB') {
            escaped += "\xDB\xDD";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string kiss_frame(std::string_view ax25, int port, int command) {
    // The command byte is escaped too: port 12's data command is 0xC0.
    std::string content(1, static_cast<char>(port << 4 | command));
    content.append(ax25);
    std::string frame = "\xC0";
    // Only the content is escaped; the two FENDs around it must stay bare to delimit the frame.
    frame += kiss_escape(content);
    frame += '\xC0';
    return frame;
}

}  // namespace quorvane::test
