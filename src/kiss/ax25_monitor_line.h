// The monitor line of a UI frame, as every APRS program prints one and as APRS-IS carries it:
// SOURCE>DEST,DIGI1,DIGI2*,WIDE2-1:info, always on one line.
#pragma once

#include <string>
#include <string_view>

#include "kiss/ax25_frame.h"

namespace quorvane::kiss {

// Writes the frame's line into `line`, replacing its text (its capacity is reused). "-N" follows
// a callsign only for an SSID other than 0; "*" follows the last digipeater whose
// has-been-repeated bit is set. CR and LF at the end of the info field are left out, those
// inside it become blanks; every other byte stays as it came.
void write_monitor_line(const Ax25UiFrame& frame, std::string& line);

// Reads the frame's AX.25 bytes and, when they are a UI frame, writes its monitor line into
// `line` (left empty otherwise).
Ax25Result decode_monitor_line(std::string_view ax25, std::string& line);

}  // namespace quorvane::kiss
