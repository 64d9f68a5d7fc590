// The character codes of a text in upper-case hexadecimal, two digits each, blank-separated:
// "abc\r\n" gives "61 62 63 0D 0A".
#pragma once

#include <string>
#include <string_view>

namespace quorvane::link {

std::string hex_dump(std::string_view text);

}  // namespace quorvane::link
