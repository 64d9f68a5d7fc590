#include "link/link_test_support.h"

namespace quorvane::link::test {
std::vector<std::string> pane_lines(const std::string& pane_text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < pane_text.size()) {
        if (pane_text.compare(start, 2, "\r\n") == 0)
            start += 2;
        const std::size_t next = pane_text.find("\r\n", start);
        lines.push_back(pane_text.substr(start, next - start));
        if (next == std::string::npos)
            break;
        start = next;
    }
    return lines;
}

}  // namespace quorvane::link::test
