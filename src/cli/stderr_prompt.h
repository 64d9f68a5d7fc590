// The headless prompt: each message box becomes one line on standard error; questions say No.
#pragma once

#include "common/prompt.h"

namespace quorvane::cli {

class StderrPrompt final : public Prompt {
  public:
    void inform(std::string_view text, std::string_view title = kAppTitle) override;
    void error(std::string_view text, std::string_view title = kAppTitle) override;
    bool ask_yes_no(std::string_view text, std::string_view title = kAppTitle) override;
    int count() const { return count_; }

  private:
    void write_line(std::string_view title, std::string_view text);
    int count_ = 0;
};

}  // namespace quorvane::cli
