/*
 * Checks the AX.25 bytes of one frame from front to back and stops at the first fault.
 * read_ax25_ui_frame walks the seven-byte addresses, each decoded by read_address into the slot
 * that address_slot picks, until one carries the extension bit; the control byte, the PID and the
 * information field follow. The frame is filled in during the walk, so a refused one can leave it
 * partly written.
 */
#include "kiss/ax25_frame.h"

namespace quorvane::kiss {
namespace {

constexpr std::size_t kAddressLength = 7;  // six callsign characters and the SSID byte
constexpr std::size_t kCallsignLength = 6;
constexpr std::size_t kMaxAddresses = 2 + Ax25UiFrame::kMaxDigipeaters;
constexpr unsigned char kExtensionBit = 0x01;  // on the SSID byte of the last address
constexpr unsigned char kRepeatedBit = 0x80;   // H, on a digipeater's SSID byte
constexpr unsigned kSsidShift = 1;
constexpr unsigned kSsidMask = 0x0F;
constexpr unsigned char kControlUi = 0x03;
constexpr unsigned char kPollBit = 0x10;
constexpr unsigned char kPidNoLayer3 = 0xF0;

// What each address byte stands for: a callsign character, ' ' for padding, or 0 for a byte
// that no callsign character shifts to.
constexpr std::array<char, 256> make_shifted_characters() {
    // Starts as all zeros, so a byte not set below, odd ones included, counts as invalid. 'A' is
    // 0x41 and is found at 0x82.
    std::array<char, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c << 1] = static_cast<char>(c);
    for (int c = '0'; c <= '9'; ++c)
        table[c << 1] = static_cast<char>(c);
    table[' ' << 1] = ' ';
    return table;
}
constexpr std::array<char, 256> kShiftedCharacters = make_shifted_characters();

Ax25Result malformed(Ax25Reason reason) {
    return {Ax25Status::kMalformed, reason};
}

Ax25Result skipped(Ax25Reason reason) {
    return {Ax25Status::kSkipped, reason};
}

// Reads the six callsign bytes and the SSID byte at `bytes`.
Ax25Reason read_address(const unsigned char* bytes, Ax25Address& address) {
    std::uint8_t length = 0;
    bool padding = false;
    for (std::size_t i = 0; i < kCallsignLength; ++i) {
        const char c = kShiftedCharacters[bytes[i]];
        if (c == 0)
            return Ax25Reason::kAddressBadCharacter;
        if (c == ' ') {
            // After the first blank only blanks may follow: "ABC   " gives length 3, while "AB C
            // " is refused.
            padding = true;
        } else if (padding) {
            return Ax25Reason::kAddressInnerSpace;
        } else {
            address.characters[length++] = c;
        }
    }
    if (length == 0)
        return Ax25Reason::kAddressEmpty;
    address.length = length;
    // The SSID sits in bits 1 to 4: 0x72 shifted is 0x39, and the mask leaves 9.
    address.ssid = static_cast<std::uint8_t>((bytes[kCallsignLength] >> kSsidShift) & kSsidMask);
    // Overwrites what a reused frame held; the caller sets it again for digipeaters, the only
    // addresses where the top bit means repeated.
    address.repeated = false;
    return Ax25Reason::kNone;
}

// The index must stay below kMaxAddresses: 9 is the last one, digipeaters[7].
Ax25Address& address_slot(Ax25UiFrame& frame, std::size_t index) {
    if (index == 0)
        return frame.destination;
    if (index == 1)
        return frame.source;
    return frame.digipeaters[index - 2];
}

}  // namespace

std::string_view ax25_reason_name(Ax25Reason reason) {
    switch (reason) {
        case Ax25Reason::kNone:
            return "none";
        case Ax25Reason::kNotUi:
            return "not a UI frame";
        case Ax25Reason::kOtherPid:
            return "other protocol";
        case Ax25Reason::kTooShort:
            return "frame too short";
        case Ax25Reason::kAddressBadCharacter:
            return "bad address character";
        case Ax25Reason::kAddressInnerSpace:
            return "space inside an address";
        case Ax25Reason::kAddressEmpty:
            return "empty address";
        case Ax25Reason::kAddressesUnterminated:
            return "no end of addresses";
        case Ax25Reason::kDestinationOnly:
            return "no source address";
        case Ax25Reason::kTooManyDigipeaters:
            return "more than 8 digipeaters";
    }
    return "unknown";
}

Ax25Result read_ax25_ui_frame(std::string_view bytes, Ax25UiFrame& frame) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 2 * kAddressLength)
        return malformed(Ax25Reason::kTooShort);

    std::size_t at = 0;
    for (std::size_t index = 0;; ++index) {
        // Must come before address_slot, since index 10 would reach past the end of the digipeater
        // array.
        if (index == kMaxAddresses)
            return malformed(Ax25Reason::kTooManyDigipeaters);
        // `at` never passes `size`, so this unsigned subtraction cannot wrap.
        if (size - at < kAddressLength)
            return malformed(Ax25Reason::kAddressesUnterminated);
        Ax25Address& address = address_slot(frame, index);
        if (const Ax25Reason fault = read_address(data + at, address); fault != Ax25Reason::kNone)
            return malformed(fault);
        const unsigned char ssid_byte = data[at + kCallsignLength];
        at += kAddressLength;
        // The C bits of destination and source say command or response: no matter to APRS.
        if (index >= 2)
            address.repeated = (ssid_byte & kRepeatedBit) != 0;
        if ((ssid_byte & kExtensionBit) != 0) {
            if (index == 0)
                return malformed(Ax25Reason::kDestinationOnly);
            // Destination and source take indexes 0 and 1, so an address list ending at index 3
            // has 2 digipeaters, and one ending at index 1 has none.
            frame.digipeater_count = index - 1;
            break;
        }
    }

    if (at == size)
        return malformed(Ax25Reason::kTooShort);
    const unsigned char control = data[at++];
    // The poll bit is masked out first, so a UI frame passes with or without it.
    if ((control & ~kPollBit) != kControlUi)
        return skipped(Ax25Reason::kNotUi);
    if (at == size)
        return malformed(Ax25Reason::kTooShort);
    if (data[at++] != kPidNoLayer3)
        return skipped(Ax25Reason::kOtherPid);
    // When nothing follows the PID, `at` equals the size and substr gives an empty view: a frame
    // without information is still decoded.
    frame.info = bytes.substr(at);
    return {};
}

}  // namespace quorvane::kiss
