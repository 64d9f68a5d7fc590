// Hands a file, folder or web address to the desktop, which opens it in the user's program.
#pragma once

#include <QUrl>
#include <string_view>

namespace quorvane::gui {

// A web address ("scheme://...") as it is; anything else is a local path (a file URL), so
// that a folder opens in the file manager.
QUrl document_url(std::string_view target);

// Opens the target with the desktop's handler; false when none took it (no browser or file
// manager, or a platform without a desktop).
bool open_document(const std::string& target);

}  // namespace quorvane::gui
