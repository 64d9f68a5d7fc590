// The headless prompt: each message box becomes one line on standard error; questions say No,
// doubts are warnings that go on.
#pragma once

#include "common/prompt.h"

namespace quorvane::cli {

class StderrPrompt final : public Prompt {
  public:
    void inform(std::string_view text, std::string_view title = kAppTitle) override;
    void error(std::string_view text, std::string_view title = kAppTitle) override;
    bool ask_yes_no(std::string_view text, std::string_view title = kAppTitle) override;
    // Writes the doubt as a warning and answers Yes: a program run headless was told what to do.
    bool go_on_despite(std::string_view doubt, std::string_view question,
                       std::string_view title = kAppTitle) override;
    int count() const { return count_; }

  private:
    void write_line(std::string_view title, std::string_view text);
    int count_ = 0;
};

}  // namespace quorvane::cli
