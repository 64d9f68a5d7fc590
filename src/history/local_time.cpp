#include "history/local_time.h"

#include <cstdio>

namespace quorvane::history {

std::chrono::local_seconds to_local_seconds(const LocalDateTime& time) {
    using namespace std::chrono;
    const local_days day{year{time.year} / time.month / time.day};
    return day + hours{time.hour} + minutes{time.minute} + seconds{time.second};
}

LocalDateTime to_local_date_time(std::chrono::local_seconds seconds) {
    using namespace std::chrono;
    const local_days day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss clock{seconds - day};
    return LocalDateTime{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         static_cast<int>(clock.hours().count()),
                         static_cast<int>(clock.minutes().count()),
                         static_cast<int>(clock.seconds().count()),
                         0};
}

std::int64_t seconds_count(const LocalDateTime& time) {
    return to_local_seconds(time).time_since_epoch().count();
}

LocalDateTime from_seconds_count(std::int64_t seconds) {
    return to_local_date_time(std::chrono::local_seconds{std::chrono::seconds{seconds}});
}

std::string iso_time_text(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace quorvane::history
