/*
 * Reads a number text, rounds it and checks its range; the port is the 0..65535 case.
 */
#include "link/port_text.h"

#include "common/rounding.h"
#include "common/text.h"

namespace quorvane::link {

WholeConversion whole_from_text(std::string_view text, std::int32_t lowest, std::int32_t highest) {
    if (!is_number_text(text))
        return {0, socket_error(winsock::kTypeMismatch)};
    const std::optional<std::int32_t> whole =
        round_to_int32(read_leading_number_with_exponent(text));
    // Checked after rounding: as a port, 65535.4 becomes 65535 and passes, while 65535.5 becomes
    // 65536 and is refused.
    if (!whole || *whole < lowest || *whole > highest)
        return {0, socket_error(winsock::kInvalidPropertyValue)};
    return {*whole, std::nullopt};
}

PortConversion port_from_text(std::string_view text) {
    const WholeConversion whole = whole_from_text(text, 0, 65535);
    // The range check makes this narrowing lossless; on error the value is 0.
    return {static_cast<std::uint16_t>(whole.value), whole.error};
}

}  // namespace quorvane::link
