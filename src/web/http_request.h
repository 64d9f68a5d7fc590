// An HTTP/1.1 request head as the dashboard reads it: the request line and the header fields,
// with the limits a server on a user's network must keep.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::web {

struct HttpRequest {
    std::string method;     // as sent, such as "GET"
    std::string target;     // as sent, such as "/map.svg?period=day"
    std::string path;       // the target up to "?"
    std::string query;      // after "?", without it
    int minor_version = 1;  // HTTP/1.x
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased

    // The value of the first field named `name` (lower case), or none.
    std::optional<std::string_view> header(std::string_view name) const;
    // The value of `name` in the query ("period=day&x=1"), or none. Not percent-decoded: the
    // dashboard's values are plain words.
    std::optional<std::string_view> query_value(std::string_view name) const;
    // Whether the connection stays open after the answer.
    bool keep_alive() const;
    // Whether a body follows the head (which the dashboard never reads).
    bool has_body() const;
};

// What the bytes received so far make of a request head.
struct HeadReading {
    enum class Outcome { kIncomplete, kComplete, kRefused };
    Outcome outcome = Outcome::kIncomplete;
    HttpRequest request;         // kComplete
    int refusal_status = 0;      // kRefused: 400, 414, 431 or 505
    std::size_t head_bytes = 0;  // kComplete: the head's length, its empty line included
};

// Reads the head at the start of `received`. A request line longer than `max_head_bytes` is
// refused with 414, a head longer than that with 431, one that is not HTTP/1.x with 505, and
// any other malformed head with 400. Lines may end in CR LF or LF.
HeadReading read_request_head(std::string_view received, std::size_t max_head_bytes);

}  // namespace quorvane::web
