/*
 * Answers the page's few paths from a compile-time table: page_file() looks for an equal path,
 * then reads that row's resource afresh for the response.
 */
#include "web/page_files.h"

#include <QFile>

#include <array>

namespace quorvane::web {
namespace {

struct PageFile {
    std::string_view path;
    const char* resource;
    const char* content_type;
};

constexpr std::array<PageFile, 4> kPageFiles{{
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
    {"/icon.svg", ":/web/icon.svg", "image/svg+xml"},
}};

// A resource that does not open gives an empty array, so page_file() still answers, with an empty
// body.
QByteArray resource_bytes(const char* name) {
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

std::optional<HttpResponse> page_file(std::string_view path) {
    for (const PageFile& file : kPageFiles) {
        // The whole path must be equal: "/index.html" or "/app.js?v=2" gets no answer.
        if (file.path != path)
            continue;
        HttpResponse response;
        response.content_type = file.content_type;
        response.body = resource_bytes(file.resource);  // built in: read from memory
        response.cacheable = true;
        return response;
    }
    return std::nullopt;
}

}  // namespace quorvane::web
