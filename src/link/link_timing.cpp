/*
 * Overrides link delays from a text of name and value pairs. with_test_timing walks a table that
 * ties each name to its LinkTiming field, and has test_delay search the whole text for that name.
 * A delay without a usable value in the text keeps what the caller passed in.
 */
#include "link/link_timing.h"

#include <array>
#include <optional>

#include "common/whole_number.h"

namespace quorvane::link {
namespace {

struct NamedDelay {
    std::string_view name;
    int LinkTiming::*delay;
};

// A field of LinkTiming can be set by the text only if it has an entry here.
constexpr std::array kDelays{
    NamedDelay{"quiet_ms", &LinkTiming::quiet_ms},
    NamedDelay{"tail_flush_ms", &LinkTiming::tail_flush_ms},
    NamedDelay{"login_reply_ms", &LinkTiming::login_reply_ms},
    NamedDelay{"login_line_ms", &LinkTiming::login_line_ms},
    NamedDelay{"greeting_ms", &LinkTiming::greeting_ms},
    NamedDelay{"relisten_ms", &LinkTiming::relisten_ms},
    NamedDelay{"retry_ms", &LinkTiming::retry_ms},
    NamedDelay{"keepalive_ms", &LinkTiming::keepalive_ms},
    NamedDelay{"login_deadline_ms", &LinkTiming::login_deadline_ms},
};

}  // namespace

std::optional<int> test_delay(std::string_view text, std::string_view name) {
    std::optional<int> found;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // After the last item the text becomes empty, which ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos || item.substr(0, equals) != name)
            continue;
        const std::string_view value = item.substr(equals + 1);
        // The last usable value wins: "retry_ms=50,retry_ms=80" gives 80, and a following
        // "retry_ms=-1" leaves it at 80.
        if (const std::optional<int> ms = parse_whole_number<int>(value); ms && *ms >= 0)
            found = ms;
    }
    return found;
}

LinkTiming with_test_timing(LinkTiming timing, std::string_view text) {
    for (const NamedDelay& delay : kDelays) {
        if (const std::optional<int> ms = test_delay(text, delay.name))
            timing.*(delay.delay) = *ms;
    }
    return timing;
}

}  // namespace quorvane::link
