// The page's own files, built into the program: a fixed table from URL paths to resources, so
// that no path from a URL ever reaches the file system.
#pragma once

#include <optional>
#include <string_view>

#include "web/http_response.h"

namespace quorvane::web {

// The file a path names ("/" is the page itself), or none for any other path.
std::optional<HttpResponse> page_file(std::string_view path);

}  // namespace quorvane::web
