/*
 * Turns each byte of a text into two digits in a single pass.
 */
#include "link/hex_dump.h"

namespace quorvane::link {

std::string hex_dump(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // A negative char would shift to a negative number and index outside kDigits.
        const auto code = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += kDigits[code >> 4];
        out += kDigits[code & 0x0f];
    }
    return out;
}

}  // namespace quorvane::link
