// Received text made safe for a terminal: control bytes shown as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// Bytes below 0x20 and 0x7f become "\x" and two upper-case hex digits, so that no packet can
// send escape sequences to the user's terminal. Every other byte stays as it is.
std::string escape_control_bytes(std::string_view text);

}  // namespace quorvane::cli
