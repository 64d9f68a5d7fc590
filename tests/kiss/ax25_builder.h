// Frames for tests and benchmarks, written the readable way: AX.25 addresses and UI frames from
// monitor-form text, and KISS framing around them. Standard C++ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::test {

// The six callsign bytes of an address: each character shifted left by one, space padded.
// Characters are taken as given, so that a test can write a bad one; more than six throws.
std::string ax25_callsign_bytes(std::string_view callsign);

// A destination's or source's SSID byte as Dire Wolf sends it: 0xE0 | SSID << 1, plus the
// extension bit when it is the last address.
char ax25_station_ssid_byte(int ssid, bool last);

// A digipeater's SSID byte as Dire Wolf sends it: 0x60 | SSID << 1, 0x80 when it has repeated
// the frame, plus the extension bit when it is the last address.
char ax25_digipeater_ssid_byte(int ssid, bool repeated, bool last);

// True when a monitor-line address element ("N0CALL-9", "WIDE1*") fits an AX.25 address: 1 to
// 6 letters and digits, an SSID of 0 to 15, at most one "*".
bool fits_ax25_address(std::string_view element);

// What a TNC would have heard of an APRS-IS line: the header without the q-construct and what
// follows it, and the information field. Nothing when an address does not fit AX.25, there are
// more than 8 digipeaters, or the information field is longer than 256 bytes.
struct RfPacket {
    std::string header;
    std::string_view info;
};
std::optional<RfPacket> rf_packet_of(std::string_view line);

// A UI frame from a monitor-line header ("N0CALL>APRS,DIGI1*,WIDE2-1"; a "*" sets that
// digipeater's has-been-repeated bit) and the information field.
std::string ax25_ui_frame(std::string_view header, std::string_view info, char control = 0x03,
                          char pid = '\xF0');

// FEND and FESC replaced by their two-byte escapes.
std::string kiss_escape(std::string_view bytes);

// A whole KISS frame: FEND, the command byte (port << 4 | command) and the bytes, escaped, FEND.
std::string kiss_frame(std::string_view ax25, int port = 0, int command = 0);

}  // namespace quorvane::test
