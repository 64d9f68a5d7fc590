#include "link/port_text.h"

#include "common/rounding.h"
#include "common/text.h"

namespace quorvane::link {

PortConversion port_from_text(std::string_view text) {
    if (!is_number_text(text))
        return {0, socket_error(winsock::kTypeMismatch)};
    const std::optional<std::int32_t> whole =
        round_to_int32(read_leading_number_with_exponent(text));
    if (!whole || *whole < 0 || *whole > 65535) {
        return {0, socket_error(winsock::kInvalidPropertyValue)};
    }
    return {static_cast<std::uint16_t>(*whole), std::nullopt};
}

}  // namespace quorvane::link
