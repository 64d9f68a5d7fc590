// Where the system takes the local time from: the wall clock, or one a test or a replay sets.
#pragma once

#include <cstdint>

#include "common/datetime.h"

namespace quorvane {

// The source of "now" for every component.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The local wall clock, with milliseconds. The local calendar time is worked out once per
// second (a time-zone conversion costs more than a replayed line); only the milliseconds move in
// between.
class SystemClock final : public Clock {
  public:
    LocalDateTime now() const override;

  private:
    mutable std::int64_t second_ = -1;
    mutable LocalDateTime local_;
};

// A clock that shows what it was last set to: tests and replays move it by hand.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(LocalDateTime start = {}) : now_(start) {}
    LocalDateTime now() const override { return now_; }
    void set(const LocalDateTime& t) { now_ = t; }

  private:
    LocalDateTime now_;
};

}  // namespace quorvane
