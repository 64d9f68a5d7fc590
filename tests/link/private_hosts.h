// A test program's own view of /etc/hosts, in which one name resolves to several loopback
// addresses; the machine's file stays as it is. Set up by the program's main before any thread
// starts (a mount namespace of its own), so that the resolver's threads see it too.
#pragma once

#include <string>

namespace quorvane::link::test {

// Resolves to 127.0.0.2 and 127.0.0.1 inside the program.
inline constexpr const char* kSeveralAddressesName = "quorvane-dialer-test.invalid";

// Makes the view; called first thing in main.
void use_private_hosts();
// Empty when the view was made, else why it was not.
const std::string& private_hosts_refusal();

}  // namespace quorvane::link::test
