/*
 * Builds the head of an answer from an HttpResponse, and whole plain-text answers for bare
 * statuses. response_head writes no body: the caller sends the body right after the head's empty
 * line.
 */
#include "web/http_response.h"

namespace quorvane::web {

const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
    }
    return "Unknown";
}

// For 404 the body is "404 Not Found" and a line feed.
HttpResponse status_response(int status) {
    HttpResponse response;
    response.status = status;
    response.content_type = "text/plain; charset=utf-8";
    response.body = QByteArray::number(status) + ' ' + reason_phrase(status) + '\n';
    return response;
}

QByteArray response_head(const HttpResponse& response, bool keep_alive) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reason_phrase(response.status) + "\r\n";
    if (!response.content_type.isEmpty())
        head += "Content-Type: " + response.content_type + "\r\n";
    // A stream's length is not known in advance, so it gets no length field. Otherwise the length
    // is that of `body` in bytes, so the body must be in place before the head is made.
    if (!response.event_stream)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += response.cacheable ? "Cache-Control: max-age=300\r\n" : "Cache-Control: no-store\r\n";
    if (response.status == 405)
        head += "Allow: GET, HEAD\r\n";
    if (response.status == 503)
        head += "Retry-After: 10\r\n";
    // The QByteArray is needed because two character arrays cannot be joined with +.
    head += QByteArray("Content-Security-Policy: ") + kContentSecurityPolicy + "\r\n";
    head += "X-Content-Type-Options: nosniff\r\n";
    head += "Referrer-Policy: no-referrer\r\n";
    head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

}  // namespace quorvane::web
