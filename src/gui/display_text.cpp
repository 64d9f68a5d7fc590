#include "gui/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "common/utf8_text.h"

namespace quorvane::gui {

QString display_text(std::string_view bytes) {
    // The one decoding the maps, the page and the window share: valid UTF-8 as it is, else
    // Latin-1. A byte order mark is kept as a character, so the text shows exactly as it came.
    const std::string text = display_utf8(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string field_bytes(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace quorvane::gui
