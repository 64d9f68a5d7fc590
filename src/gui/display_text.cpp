#include "gui/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace quorvane::gui {

QString display_text(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless: a sequence cut off at the end is an error, not kept for a next call. A byte
    // order mark is kept as a character, so the text shows exactly as it came.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

std::string field_bytes(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace quorvane::gui
