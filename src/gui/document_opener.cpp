/*
 * Turns a target's bytes into a URL and passes it to the desktop through Qt.
 */
#include "gui/document_opener.h"

#include <QDesktopServices>

#include "gui/display_text.h"

namespace quorvane::gui {

QUrl document_url(std::string_view target) {
    const QString text = display_text(target);
    const QUrl url(text, QUrl::StrictMode);
    // "notes:old.txt" parses with a scheme but has no "://", so it stays a local path.
    if (url.isValid() && !url.scheme().isEmpty() && text.contains(QLatin1String("://"))) {
        return url;
    }
    return QUrl::fromLocalFile(text);
}

bool open_document(const std::string& target) {
    return QDesktopServices::openUrl(document_url(target));
}

}  // namespace quorvane::gui
