#include "gui/message_box_prompt.h"

#include "gui/display_text.h"

namespace quorvane::gui {

void MessageBoxPrompt::inform(std::string_view text, std::string_view title) {
    show_box(QMessageBox::NoIcon, text, title, QMessageBox::Ok);
}

void MessageBoxPrompt::error(std::string_view text, std::string_view title) {
    show_box(QMessageBox::Critical, text, title, QMessageBox::Ok);
}

bool MessageBoxPrompt::ask_yes_no(std::string_view text, std::string_view title) {
    return show_box(QMessageBox::NoIcon, text, title, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

int MessageBoxPrompt::show_box(QMessageBox::Icon icon, std::string_view text,
                               std::string_view title, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, display_text(title), display_text(text), buttons, parent_);
    // Texts may carry network text: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    // An address or a folder to open by hand can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box.exec();
}

}  // namespace quorvane::gui
