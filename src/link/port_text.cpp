#include "link/port_text.h"

#include <charconv>
#include <limits>

#include "common/rounding.h"
#include "common/text.h"

namespace quorvane::link {
namespace {

// The value of a number text (see is_number_text), exponent included ("1e3"); a value too large
// to hold is infinite, one too small is 0.
double number_value(std::string_view text) {
    text = trim_blanks(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const bool tiny =
            text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        const double huge = std::numeric_limits<double>::infinity();
        return tiny ? 0.0 : (text.starts_with('-') ? -huge : huge);
    }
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
