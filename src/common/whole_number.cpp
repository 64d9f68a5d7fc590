/*
 * Reads a fixed-width field by cutting it out of the text and handing it to the general number
 * parser.
 */
#include "common/whole_number.h"

#include "common/text.h"

namespace quorvane {

std::optional<int> read_digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at > text.size() || text.size() - at < count || count == 0)
        return std::nullopt;
    const std::string_view field = text.substr(at, count);
    // The parser accepts a leading '-' for int, so "-5" has to be stopped here.
    if (!is_ascii_digit(field.front()))
        return std::nullopt;
    return parse_whole_number<int>(field);
}

}  // namespace quorvane
