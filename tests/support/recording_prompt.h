// A prompt that answers at once and remembers what it was shown.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/prompt.h"

namespace quorvane::test {

class RecordingPrompt final : public Prompt {
  public:
    struct Shown {
        std::string kind;  // "inform", "error", "ask" or "go_on"
        std::string text;
        std::string title;
    };

    void inform(std::string_view text, std::string_view title) override {
        record("inform", text, title);
        if (on_inform)
            on_inform();
    }
    void error(std::string_view text, std::string_view title) override {
        record("error", text, title);
    }
    bool ask_yes_no(std::string_view text, std::string_view title) override {
        record("ask", text, title);
        return answer_yes;
    }
    bool go_on_despite(std::string_view doubt, std::string_view question,
                       std::string_view title) override {
        record("go_on", std::string(doubt) + "\n" + std::string(question), title);
        return answer_yes;
    }

    bool answer_yes = false;
    std::function<void()> on_inform;  // runs while a notice is shown (the user reading it)
    std::vector<Shown> shown;

  private:
    void record(const char* kind, std::string_view text, std::string_view title) {
        shown.push_back({kind, std::string(text), std::string(title)});
    }
};

}  // namespace quorvane::test
