/*
 * Turns received bytes into JSON strings by way of display_utf8, whole or line by line. Decoding
 * by line keeps one line's bytes from affecting how another is decoded.
 */
#include "web/json_text.h"

#include <QString>

#include <string>

#include "common/utf8_text.h"

namespace quorvane::web {
namespace {

QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QJsonValue json_text(std::string_view bytes) {
    return from_utf8(display_utf8(bytes));
}

QJsonValue json_pane_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        text += display_utf8(bytes.substr(start, stop - start));
        if (end == std::string_view::npos)
            break;
        text += '\n';
        start = end + 1;
        // CR LF is one break: "a\r\nb\rc" becomes "a\nb\nc". The size check covers a CR at the
        // very end.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return from_utf8(text);
}

}  // namespace quorvane::web
