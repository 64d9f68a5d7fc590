// The link's delays, with the system's defaults; tests shorten them.
#pragma once

#include <optional>
#include <string_view>

namespace quorvane::link {

struct LinkTiming {
    int quiet_ms = 200;             // TimerWinsock: dispatch after this much quiet
    int tail_flush_ms = 5000;       // an unterminated tail is handed on whole after this
    int login_reply_ms = 500;       // before "# logresp ..." to a device
    int login_line_ms = 500;        // client: before the connection string is sent
    int greeting_ms = 500;          // server: after accepting a device
    int relisten_ms = 500;          // server: after a device closed
    int retry_ms = 60000;           // after a loss, a time-out or a refusal
    int keepalive_ms = 30000;       // Timer1: the greeting again
    int login_deadline_ms = 30000;  // server: a device not verified by then is let go
};

// The environment variable through which tests shorten the delays of a program they run, as
// "name=ms,name=ms" with the member names above. Not for users: the delays are the system's.
inline constexpr const char* kTestTimingVariable = "QUORVANE_TEST_TIMING";

// `timing` with the delays that `text` names; unknown names and values that are no whole number
// of milliseconds are passed over.
LinkTiming with_test_timing(LinkTiming timing, std::string_view text);

// The delay that `text` gives `name`, when it gives one.
std::optional<int> test_delay(std::string_view text, std::string_view name);

}  // namespace quorvane::link
