// A prompt that answers at once and remembers what it was shown.
#pragma once

#include <string>
#include <vector>

#include "common/prompt.h"

namespace quorvane::test {

class RecordingPrompt final : public Prompt {
  public:
    struct Shown {
        std::string kind;  // "inform", "error" or "ask"
        std::string text;
        std::string title;
    };

    void inform(std::string_view text, std::string_view title) override {
        record("inform", text, title);
    }
    void error(std::string_view text, std::string_view title) override {
        record("error", text, title);
    }
    bool ask_yes_no(std::string_view text, std::string_view title) override {
        record("ask", text, title);
        return answer_yes;
    }

    bool answer_yes = false;
    std::vector<Shown> shown;

  private:
    void record(const char* kind, std::string_view text, std::string_view title) {
        shown.push_back({kind, std::string(text), std::string(title)});
    }
};

}  // namespace quorvane::test
