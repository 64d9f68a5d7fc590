// What the KISS link tests share: the station below the link set up for a KISS TNC, and frames
// of real packets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/station_below_link.h"
#include "support/app_version.h"

namespace quorvane::link::test {

using Lines = std::vector<std::string>;

inline const std::string kSpotNotice =
    "Please notice that although Quorvane sends spots for all stations received above 400 km, a "
    "larger minimum distance could be required at the server in some circumstances.";

// Paris, heard directly from the own station in Munich (685 km): one spot.
inline const std::string kParisHeader = "F1ABC>APRS,WIDE1-1,WIDE2-1";
inline const std::string kParisInfo = "!4851.00N/00221.00E-Paris";
inline const std::string kParisLine = kParisHeader + ":" + kParisInfo;
inline const std::string kParisSpot =
    "APRS|N0CALL|JN58TD|144800|F1ABC|JN18EU|" + quorvane::test::app_version();
// A digipeater 13 km from the own station: no spot.
inline const std::string kNearHeader = "DB0NER>APRS,WIDE2-1";
inline const std::string kNearInfo = "!4812.00N/01148.00E#Near digi";
inline const std::string kNearLine = kNearHeader + ":" + kNearInfo;

// The KISS frame of a UI frame with this header and information field.
std::string frame(std::string_view header, std::string_view info);

// N0CALL in JN58TD on 144.800, KISS over TCP, on the system's timing.
struct KissStation : StationBelowLink {
    KissStation();

    Lines raw_lines() const { return pane_lines(raw.text()); }
    bool raw_has(std::string_view line) const;
    int raw_count(std::string_view line) const;
    // The lines the TNC's frames gave, in order.
    Lines received() const;
};

}  // namespace quorvane::link::test
