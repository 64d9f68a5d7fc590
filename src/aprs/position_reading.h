// A decoded latitude and longitude, or the named reason why a packet gave none.
#pragma once

#include <string_view>

namespace quorvane::aprs {

// Why a position field or a Mic-E destination and info gave no position.
enum class PositionRefusal {
    none,
    field_empty,
    layout_unknown,           // first character neither a symbol table id nor a digit
    compressed_too_short,     // fewer than the nine characters of table id, latitude, longitude
    compressed_not_base91,    // a latitude or longitude character outside "!".."{"
    layout_broken,            // not DDMM.hhX?DDDMM.hhX with digits and "." in their places
    ambiguous,                // spaces in place of the rightmost digits
    hemisphere_unknown,       // not N/S (or E/W) in either case
    minutes_out_of_range,     // minutes of 60 or more
    hundredths_out_of_range,  // Mic-E hundredths above 99
    off_the_globe,            // latitude beyond 90 or longitude beyond 180 degrees
    no_fix,                   // exactly 0 N 0 E: what a tracker sends before its GPS has a fix
    destination_not_six,      // Mic-E destination of another length (an SSID, say)
    destination_not_digits,   // Mic-E latitude digit missing: ambiguity or a foreign character
    info_too_short,           // fewer than three Mic-E longitude characters
    dti_without_position,     // a packet kind that carries no position of the sender here
    dti_unsupported,          // an empty payload or a data type indicator not read at all
};

// What a decoder read: degrees, north and east positive, valid only when refusal is none.
struct PositionReading {
    double latitude = 0.0;
    double longitude = 0.0;
    PositionRefusal refusal = PositionRefusal::none;

    bool has_position() const { return refusal == PositionRefusal::none; }
};

inline PositionReading refused(PositionRefusal why) {
    return {0.0, 0.0, why};
}

// A short stable name for traces and test reports, such as "ambiguous".
std::string_view refusal_name(PositionRefusal why);

}  // namespace quorvane::aprs
