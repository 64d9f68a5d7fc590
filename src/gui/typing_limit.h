// A field's length limit that holds for typing only: text the program puts there shows whole.
#pragma once

#include <QValidator>
#include <algorithm>

class QLineEdit;

namespace quorvane::gui {

// Refuses an edit that makes the text longer than `limit` characters, or longer than the text
// the program last put into the field when that was longer (a stored value can then be
// corrected, but not lengthened). QLineEdit's own setMaxLength would cut stored values.
class TypingLimit : public QValidator {
    Q_OBJECT

  public:
    TypingLimit(int limit, QObject* parent);
    int limit() const { return limit_; }
    // Lets an edit leave a text of `length` characters when that is more than the limit.
    void allow(int length) { allowance_ = std::max(limit_, length); }

    State validate(QString& input, int& position) const override;

  private:
    int limit_;
    int allowance_;  // the longest text an edit may leave
};

// Limits what the user types into `field` to `limit` characters.
void limit_typing(QLineEdit* field, int limit);

// Puts `text` into `field` whole, however long it is and whatever its typing limit.
void show_whole_text(QLineEdit* field, const QString& text);

}  // namespace quorvane::gui
