#include "link/link_timing.h"

#include <array>
#include <charconv>

namespace quorvane::link {
namespace {

struct NamedDelay {
    std::string_view name;
    int LinkTiming::*delay;
};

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

void apply(LinkTiming& timing, std::string_view item) {
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    int ms = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (error != std::errc() || end != value.data() + value.size() || ms < 0)
        return;
    for (const NamedDelay& delay : kDelays) {
        if (delay.name == name)
            timing.*(delay.delay) = ms;
    }
}

}  // namespace

LinkTiming with_test_timing(LinkTiming timing, std::string_view text) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        apply(timing, text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return timing;
}

}  // namespace quorvane::link
