// AX.25 UI frames as a TNC hands them on (no flags, no checksum): the addresses, control and PID
// checked, the information field found. APRS packets travel as such frames, PID 0xF0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane::kiss {

// One station address: a callsign of 1 to 6 upper-case letters and digits, its SSID, and the
// has-been-repeated bit (which only a digipeater's address carries).
struct Ax25Address {
    std::array<char, 6> characters{};
    std::uint8_t length = 0;
    std::uint8_t ssid = 0;  // 0 to 15
    bool repeated = false;

    std::string_view callsign() const { return {characters.data(), length}; }
};

// The parts of a UI frame. The information field is a view into the frame's bytes.
struct Ax25UiFrame {
    static constexpr std::size_t kMaxDigipeaters = 8;

    Ax25Address destination;
    Ax25Address source;
    std::array<Ax25Address, kMaxDigipeaters> digipeaters{};
    std::size_t digipeater_count = 0;
    std::string_view info;
};

// What became of a frame: decoded; skipped (well-formed, but not an APRS frame: quiet); or
// malformed (refused: worth a trace).
enum class Ax25Status { kDecoded, kSkipped, kMalformed };

enum class Ax25Reason {
    kNone,
    // skipped
    kNotUi,     // a control byte other than UI (0x03, or 0x13 with the poll bit)
    kOtherPid,  // a UI frame whose protocol is not 0xF0 (no layer 3)
    // malformed
    kTooShort,               // ends before two addresses, or before the control or PID byte
    kAddressBadCharacter,    // a callsign byte that is not "A"-"Z" or "0"-"9" shifted left
    kAddressInnerSpace,      // a space followed by a character: spaces only pad the end
    kAddressEmpty,           // six spaces
    kAddressesUnterminated,  // no address with the extension bit before the frame ends
    kDestinationOnly,        // the extension bit already on the destination: no source
    kTooManyDigipeaters,     // more than kMaxDigipeaters
};

// A short stable name for traces and test reports, such as "bad address character".
std::string_view ax25_reason_name(Ax25Reason reason);

struct Ax25Result {
    Ax25Status status = Ax25Status::kDecoded;
    Ax25Reason reason = Ax25Reason::kNone;
};

// Reads the AX.25 bytes of one frame. `frame` is filled in when the result is decoded; its
// info then points into `bytes`.
Ax25Result read_ax25_ui_frame(std::string_view bytes, Ax25UiFrame& frame);

}  // namespace quorvane::kiss
