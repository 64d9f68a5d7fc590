// How the system asks the user: message boxes in the window, stderr lines headless, answers in
// tests.
#pragma once

#include <string_view>

namespace quorvane {

inline constexpr std::string_view kAppTitle = "Quorvane";

// A modal question or notice. Titles default to the program's name.
class Prompt {
  public:
    virtual ~Prompt() = default;
    // A notice with an OK button and no icon.
    virtual void inform(std::string_view text, std::string_view title = kAppTitle) = 0;
    // A notice with the critical-error icon and an OK button.
    virtual void error(std::string_view text, std::string_view title = kAppTitle) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask_yes_no(std::string_view text, std::string_view title = kAppTitle) = 0;
    // A doubt about a value the user gave: `doubt`, then `question` with Yes and No, No the
    // default; true for Yes. A prompt nobody answers tells the doubt as a warning and goes on.
    virtual bool go_on_despite(std::string_view doubt, std::string_view question,
                               std::string_view title = kAppTitle) = 0;
};

}  // namespace quorvane
