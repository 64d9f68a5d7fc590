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

// Enter or a hasty click on the default keeps the cautious choice.
bool MessageBoxPrompt::go_on_despite(std::string_view doubt, std::string_view question,
                                     std::string_view title) {
    const std::string text = std::string(doubt) + "\n\n" + std::string(question);
    return show_box(QMessageBox::Warning, text, title, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

int MessageBoxPrompt::show_box(QMessageBox::Icon icon, std::string_view text,
                               std::string_view title, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton default_button) {
    QMessageBox box(icon, display_text(title), display_text(text), buttons, parent_);
    if (default_button != QMessageBox::NoButton)
        box.setDefaultButton(default_button);
    // Texts may carry network text: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    // An address or a folder to open by hand can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box.exec();
}

}  // namespace quorvane::gui
