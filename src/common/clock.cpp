#include "common/clock.h"

#include <chrono>
#include <ctime>

namespace quorvane {

LocalDateTime SystemClock::now() const {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    const std::int64_t second = ms / 1000;
    if (second != second_) {
        second_ = second;
        const std::time_t t = static_cast<std::time_t>(second);
        std::tm tm{};
        localtime_r(&t, &tm);
        local_ = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                               tm.tm_min,         tm.tm_sec,     0};
    }
    local_.millisecond = static_cast<int>(ms % 1000);
    return local_;
}

}  // namespace quorvane
