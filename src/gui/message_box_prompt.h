// The window's way of asking the user: modal message boxes.
#pragma once

#include <QMessageBox>

#include "common/prompt.h"

namespace quorvane::gui {

// inform: no icon; error: the critical icon; ask_yes_no: Yes and No; go_on_despite: the warning
// icon, Yes and No with No the default. Each with its title.
class MessageBoxPrompt final : public Prompt {
  public:
    // The window the boxes are centred on (none: centred on the screen).
    void set_parent(QWidget* parent) { parent_ = parent; }

    void inform(std::string_view text, std::string_view title = kAppTitle) override;
    void error(std::string_view text, std::string_view title = kAppTitle) override;
    bool ask_yes_no(std::string_view text, std::string_view title = kAppTitle) override;
    bool go_on_despite(std::string_view doubt, std::string_view question,
                       std::string_view title = kAppTitle) override;

  private:
    int show_box(QMessageBox::Icon icon, std::string_view text, std::string_view title,
                 QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton default_button = QMessageBox::NoButton);

    QWidget* parent_ = nullptr;
};

}  // namespace quorvane::gui
