// The link's delays, with the system's defaults; tests shorten them.
#pragma once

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

}  // namespace quorvane::link
