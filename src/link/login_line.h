// APRS-IS login lines ("user N0CALL pass 13023 vers Dire-Wolf 1.6"): how they are recognised, the
// callsign they carry, whether their passcode is right, and how the passcode is hidden.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::link {

inline constexpr std::string_view kPasscodeMask = "*****";

// The first five characters, upper-cased, are "USER ".
bool is_login_line(std::string_view line);

// The callsign after "USER ", up to the first blank at character positions 6 to 30 (counted
// from 1); it may be empty. Nothing when there is no such blank.
std::optional<std::string> login_callsign(std::string_view line);

// True when the word after "pass" is the APRS-IS passcode of a well-formed callsign.
bool login_passcode_matches(std::string_view line, std::string_view callsign);

// The text with the word after each "pass" replaced by kPasscodeMask.
std::string mask_passcode(std::string_view text);

// Received text as it may be shown: the passcode masked in its login lines, other lines as
// they came (a packet may well say "pass").
std::string mask_login_passcodes(std::string_view text);

}  // namespace quorvane::link
