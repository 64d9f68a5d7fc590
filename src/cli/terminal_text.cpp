/*
 * Copies the text byte by byte, so that ESC (0x1b) comes out as the four characters \x1B.
 */
#include "cli/terminal_text.h"

namespace quorvane::cli {

std::string escape_control_bytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, as bytes from 0x80 up could otherwise be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace quorvane::cli
