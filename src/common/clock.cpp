#include "common/clock.h"

#include <ctime>

namespace quorvane {

LocalDateTime SystemClock::now() const {
    // clock_gettime itself, not std::chrono::system_clock: a 32-bit target's C++ library keeps a
    // 32-bit time inside that ends in 2038, while the build asks the C library for 64-bit times.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 +
                            static_cast<std::int64_t>(now.tv_nsec) / 1000000;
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
