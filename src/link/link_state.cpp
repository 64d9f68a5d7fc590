/*
 * Maps each link state to a string literal, so the returned view stays valid for the whole run.
 */
#include "link/link_state.h"

namespace quorvane::link {

std::string_view link_state_name(LinkState state) {
    switch (state) {
        case LinkState::kStopped:
            return "stopped";
        case LinkState::kConnecting:
            return "connecting";
        case LinkState::kConnected:
            return "connected";
        case LinkState::kListening:
            return "listening";
        case LinkState::kDeviceConnected:
            return "device connected";
        case LinkState::kWaitingToRetry:
            return "waiting to retry";
    }
    // Reached only by a value that matches no enumerator; without a default label, compilers can
    // warn about a missing case.
    return "unknown";
}

}  // namespace quorvane::link
