#include "cli/stderr_prompt.h"

#include <cstdio>
#include <string>

#include "common/text.h"

namespace quorvane::cli {

void StderrPrompt::inform(std::string_view text, std::string_view title) {
    write_line(title, text);
}

void StderrPrompt::error(std::string_view text, std::string_view title) {
    write_line(title, text);
}

bool StderrPrompt::ask_yes_no(std::string_view text, std::string_view title) {
    write_line(title, text);
    return false;  // nobody to answer: the cautious choice
}

bool StderrPrompt::go_on_despite(std::string_view doubt, std::string_view, std::string_view title) {
    write_line(title, "warning: " + std::string(doubt));
    return true;
}

// "Title: text", the title telling which step a link error belongs to.
void StderrPrompt::write_line(std::string_view title, std::string_view text) {
    ++count_;
    std::string line = escape_control_bytes(title);
    line += ": ";
    line += escape_control_bytes(text);
    line += '\n';
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace quorvane::cli
