#include "gui/typing_limit.h"

#include <QLineEdit>

namespace quorvane::gui {

TypingLimit::TypingLimit(int limit, QObject* parent)
    : QValidator(parent), limit_(limit), allowance_(limit) {}

QValidator::State TypingLimit::validate(QString& input, int&) const {
    return input.size() <= allowance_ ? Acceptable : Invalid;
}

void limit_typing(QLineEdit* field, int limit) {
    field->setValidator(new TypingLimit(limit, field));
}

void show_whole_text(QLineEdit* field, const QString& text) {
    // Allowed before the text is set: the field checks a new text against its validator at once,
    // and an edit after a refused text would not be checked at all.
    if (auto* limit = field->findChild<TypingLimit*>(QString(), Qt::FindDirectChildrenOnly))
        limit->allow(static_cast<int>(text.size()));
    field->setText(text);
}

}  // namespace quorvane::gui
