// Callsign rules: the accepted form, the base without SSID, and the APRS-IS passcode.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// 1 to 9 characters of "A"-"Z", "0"-"9" and "-": the source form APRS-IS servers accept.
bool is_valid_callsign(std::string_view callsign);

// The upper-cased callsign without its "-SSID" suffix.
std::string callsign_base(std::string_view callsign);

// The APRS-IS passcode of a callsign (its base, upper-cased): a 15-bit hash, 0..32767.
int aprs_passcode(std::string_view callsign);

}  // namespace quorvane
