// Link timers that fire only when a test or a fuzzer moves their time on, so that a wait of the
// link is checked to the millisecond: nothing at 199 ms, the dispatch at 200 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/link_timers.h"

namespace quorvane::test {

// Outlives the timers it makes.
class ManualTimers final : public link::LinkTimerFactory {
  public:
    ManualTimers() = default;
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    std::unique_ptr<link::LinkTimer> make(std::function<void()> fire) override;

    // Moves the time on by `ms`. Every timer that falls due on the way fires at its own due time,
    // earliest first (of two due together, the one started first), so that a timer started by
    // what another one did counts from there, and fires too when it falls due within `ms`.
    // What a firing does runs inside: with a fake endpoint, the events it causes too.
    void advance(std::int64_t ms);
    // The time moved on so far, in milliseconds.
    std::int64_t now() const { return now_; }
    // The timers started and neither fired nor stopped.
    int running() const;

  private:
    class Timer;

    Timer* next_due(std::int64_t until) const;

    std::int64_t now_ = 0;
    std::uint64_t starts_ = 0;  // orders the timers due at the same time
    std::vector<Timer*> timers_;
};

}  // namespace quorvane::test
