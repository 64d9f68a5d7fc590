// What the dashboard's server answers, and the bytes of an answer's head.
#pragma once

#include <QByteArray>

namespace quorvane::web {

struct HttpResponse {
    int status = 200;
    QByteArray content_type;
    QByteArray body;
    // The connection stays open as an event stream: `body` is its first events, and every
    // later event goes to it too.
    bool event_stream = false;
    // A page file that never changes while the program runs: a browser may keep it a while.
    bool cacheable = false;
};

// "404 Not Found" and the like, as plain text.
HttpResponse status_response(int status);

// "Not Found" for 404; "Unknown" for a status the server never sends.
const char* reason_phrase(int status);

// The status line and header fields, up to and including the empty line: the content type and
// length (none for an event stream), whether the connection stays open, and on every answer the
// fields that keep a browser to the page's own files and types.
QByteArray response_head(const HttpResponse& response, bool keep_alive);

// The Content-Security-Policy sent with every answer: only the page's own files, no inline
// script or style, no frames, no forms.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace quorvane::web
