// The port field's text as a port number: fractions round halves to even; a text that is not a
// number is a type mismatch, a number outside 0..65535 an invalid property value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/socket_error.h"

namespace quorvane::link {

struct PortConversion {
    std::uint16_t port = 0;
    std::optional<SocketError> error;
};

[[nodiscard]] PortConversion port_from_text(std::string_view text);

// Any whole number from `lowest` to `highest` read the same way (a serial speed, say).
struct WholeConversion {
    std::int32_t value = 0;
    std::optional<SocketError> error;
};

[[nodiscard]] WholeConversion whole_from_text(std::string_view text, std::int32_t lowest,
                                              std::int32_t highest);

}  // namespace quorvane::link
