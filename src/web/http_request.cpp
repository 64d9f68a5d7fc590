/*
 * Parses a request head out of the bytes received so far and answers questions about it.
 * read_request_head keeps no state between calls: it starts again at the first byte, takes the
 * request line, then the header lines up to the empty one, and reports the head as incomplete,
 * complete or refused. Field names are lower-cased when stored, so header() can compare exactly,
 * and keep_alive() and has_body() rest on that lookup. The views that header() and query_value()
 * return point into the request's own strings and must not outlive them.
 */
#include "web/http_request.h"

#include <algorithm>

#include "common/text.h"

namespace quorvane::web {
namespace {

constexpr int kBadRequest = 400;
constexpr int kUriTooLong = 414;
constexpr int kHeadersTooLarge = 431;
constexpr int kVersionNotSupported = 505;

// Unlike std::tolower this does not depend on the locale and takes bytes above 127 unchanged.
char to_lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), to_lower_ascii);
    return out;
}

// A token character of RFC 9110 (method and field names).
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_ascii_digit(c))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// The line without its end (CR LF or LF).
std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

HeadReading refused(int status) {
    HeadReading reading;
    reading.outcome = HeadReading::Outcome::kRefused;
    reading.refusal_status = status;
    return reading;
}

// "GET /path HTTP/1.1": false when it is not such a line; `version_ok` false when it is but
// names another HTTP than 1.x.
bool read_request_line(std::string_view line, HttpRequest& request, bool& version_ok) {
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    // One space only, or none, cannot separate three parts. Since the last space starts the
    // version, "GET /a b HTTP/1.1" gives the target "/a b", which the search for a space below
    // refuses.
    if (first == std::string_view::npos || first == last)
        return false;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, last - first - 1);
    const std::string_view version = line.substr(last + 1);
    if (!is_token(method) || target.empty() || target.front() != '/' ||
        target.find(' ') != std::string_view::npos)
        return false;
    // The size is tested first, so the indexing after it stays within the eight characters of
    // "HTTP/1.1".
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !is_ascii_digit(version[5]) ||
        version[6] != '.' || !is_ascii_digit(version[7]))
        return false;
    // Another major version still counts as a well-formed line, so the caller can answer 505
    // instead of 400.
    version_ok = version[5] == '1';
    request.method = std::string(method);
    request.target = std::string(target);
    const std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    request.minor_version = version[7] - '0';
    return true;
}

bool read_header_line(std::string_view line, HttpRequest& request) {
    const std::size_t colon = line.find(':');
    // The first colon ends the name, so a value may hold more of them. A blank before the colon is
    // no token character, which makes "Host : a" malformed, as is an empty name.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
        return false;
    request.headers.emplace_back(lower(line.substr(0, colon)),
                                 std::string(trim_blanks(line.substr(colon + 1))));
    return true;
}

bool has_token(std::string_view list, std::string_view token) {
    const std::string text = lower(list);
    std::size_t start = 0;
    // In "close, Upgrade" the comma is at 5, the first piece is "close" and the next starts at 6.
    // After the last piece start becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (trim_blanks(std::string_view(text).substr(start, comma - start)) == token)
            return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (field == name)
            return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string_view> HttpRequest::query_value(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t equals = pair.find('=');
        // A name without "=" is found with an empty value, which differs from none. In
        // "period=day&x=1" the name "x" fails on the first pair, 11 characters are removed, and
        // "x=1" gives "1".
        if (pair.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

bool HttpRequest::keep_alive() const {
    const std::string_view connection = header("connection").value_or("");
    // HTTP/1.0 closes unless the client asks to keep the connection; later minor versions keep it
    // unless the client asks to close.
    if (minor_version == 0)
        return has_token(connection, "keep-alive");
    return !has_token(connection, "close");
}

bool HttpRequest::has_body() const {
    if (header("transfer-encoding"))
        return true;
    const std::optional<std::string_view> length = header("content-length");
    // Any value but exactly "0" counts as a body, even one that is no number.
    return length && *length != "0";
}

HeadReading read_request_head(std::string_view received, std::size_t max_head_bytes) {
    const std::size_t line_end = received.find('\n');
    if (line_end == std::string_view::npos)
        return received.size() > max_head_bytes ? refused(kUriTooLong) : HeadReading{};
    // The line feed counts towards the bound: with 8192, one at index 8191 still fits and one at
    // 8192 does not.
    if (line_end + 1 > max_head_bytes)
        return refused(kUriTooLong);
    HeadReading reading;
    bool version_ok = false;
    if (!read_request_line(without_cr(received.substr(0, line_end)), reading.request, version_ok))
        return refused(kBadRequest);
    if (!version_ok)
        return refused(kVersionNotSupported);
    std::size_t at = line_end + 1;
    for (;;) {
        const std::size_t end = received.find('\n', at);
        if (end == std::string_view::npos || end + 1 > max_head_bytes) {
            // Either the next line ends beyond the bound or, without an end, the bytes already
            // exceed it. Otherwise more may come, and the fields read so far are discarded with
            // this reading.
            if (end != std::string_view::npos || received.size() > max_head_bytes)
                return refused(kHeadersTooLarge);
            return HeadReading{};
        }
        const std::string_view line = without_cr(received.substr(at, end - at));
        // Moved on before the test for the empty line, so that head_bytes includes that line and
        // whatever follows the head starts there.
        at = end + 1;
        if (line.empty())
            break;
        // A field folded onto the next line is obsolete and refused.
        if (is_blank(line.front()) || !read_header_line(line, reading.request))
            return refused(kBadRequest);
    }
    reading.outcome = HeadReading::Outcome::kComplete;
    reading.head_bytes = at;
    return reading;
}

}  // namespace quorvane::web
