// The captions the front ends show for the station's state.
#pragma once

#include <string_view>

#include "link/link_state.h"

namespace quorvane::app {

inline constexpr std::string_view kStartMonitoringCaption = "&Start monitoring";
inline constexpr std::string_view kStopMonitoringCaption = "&Stop monitoring";

// The start button's caption (CStart): it starts monitoring only while the link is stopped.
std::string_view start_button_caption(link::LinkState state);

}  // namespace quorvane::app
