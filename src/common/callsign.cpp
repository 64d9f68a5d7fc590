/*
 * Checks a callsign's characters and derives its base and passcode; the passcode hashes the base
 * alone, so all SSIDs of a callsign share it.
 */
#include "common/callsign.h"

#include "common/text.h"

namespace quorvane {

bool is_valid_callsign(std::string_view callsign) {
    if (callsign.empty() || callsign.size() > 9)
        return false;
    for (char c : callsign) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string callsign_base(std::string_view callsign) {
    return to_upper_ascii(callsign.substr(0, callsign.find('-')));
}

int aprs_passcode(std::string_view callsign) {
    const std::string base = callsign_base(callsign);
    unsigned hash = 0x73e2;
    // Characters go in pairs, high byte then low: "AB" turns 0x73e2 into 0x32e2, then 0x32a0,
    // which is 12960.
    for (size_t i = 0; i < base.size(); i += 2) {
        hash ^= static_cast<unsigned>(static_cast<unsigned char>(base[i])) << 8;
        if (i + 1 < base.size())
            hash ^= static_cast<unsigned char>(base[i + 1]);
    }
    return static_cast<int>(hash & 0x7fff);
}

}  // namespace quorvane
