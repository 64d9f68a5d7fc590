/*
 * Picks one of two fixed captions by comparing the link's state with stopped.
 */
#include "app/captions.h"

namespace quorvane::app {

std::string_view start_button_caption(link::LinkState state) {
    return state == link::LinkState::kStopped ? kStartMonitoringCaption : kStopMonitoringCaption;
}

}  // namespace quorvane::app
