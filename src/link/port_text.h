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

}  // namespace quorvane::link
