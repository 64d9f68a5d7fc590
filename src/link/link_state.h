// Where the APRS link stands; the front ends turn it into their captions.
#pragma once

#include <string_view>

namespace quorvane::link {

enum class LinkState {
    kStopped,          // not monitoring
    kConnecting,       // client or KISS TNC: the connection is being made
    kConnected,        // client or KISS TNC: connected to the server or the TNC
    kListening,        // server: waiting for a device
    kDeviceConnected,  // server: a device is connected
    kWaitingToRetry,   // after a loss, a time-out or a refusal: connecting or listening again soon
};

// A short name for the dashboard and test reports, such as "listening".
std::string_view link_state_name(LinkState state);

}  // namespace quorvane::link
