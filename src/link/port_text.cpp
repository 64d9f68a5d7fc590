#include "link/port_text.h"

#include <cmath>

#include "common/rounding.h"
#include "common/text.h"

namespace quorvane::link {
namespace {

// read_leading_number stops at an exponent; a number text may carry one ("1e3").
double number_value(std::string_view text) {
    text = trim_blanks(text);
    double value = read_leading_number(text);
    const auto e = text.find_first_of("eE");
    if (e != std::string_view::npos)
        value *= std::pow(10.0, read_leading_number(text.substr(e + 1)));
    return value;
}

}  // namespace

PortConversion port_from_text(std::string_view text) {
    if (!is_number_text(text))
        return {0, socket_error(winsock::kTypeMismatch)};
    const std::optional<std::int32_t> whole = round_to_int32(number_value(text));
    if (!whole || *whole < 0 || *whole > 65535) {
        return {0, socket_error(winsock::kInvalidPropertyValue)};
    }
    return {static_cast<std::uint16_t>(*whole), std::nullopt};
}

}  // namespace quorvane::link
