/*
 * Converts calendar times to and from the stored count of seconds, and formats them as text.
 */
#include "history/local_time.h"

#include <cstdio>

namespace quorvane::history {

std::int64_t seconds_count(const LocalDateTime& time) {
    return to_local_seconds(time).time_since_epoch().count();
}

LocalDateTime from_seconds_count(std::int64_t seconds) {
    return from_local_seconds(std::chrono::local_seconds{std::chrono::seconds{seconds}});
}

std::string iso_time_text(const LocalDateTime& time) {
    // A four-digit year needs 19 characters and the terminator; snprintf would cut anything longer
    // than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace quorvane::history
