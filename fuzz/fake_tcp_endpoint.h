// A TCP endpoint without a socket, for fuzzing the receive side: always connected, hands out
// the chunk the fuzzer put in, and swallows what is sent.
#pragma once

#include <cstddef>
#include <string>

namespace quorvane::fuzz {

// The bytes the next get_data() returns.
void set_arrived_chunk(std::string chunk);
// Bytes sent since the last call.
std::size_t take_sent_count();

}  // namespace quorvane::fuzz
