/*
 * Keeps a clock that moves only in advance(), which jumps from one due time to the next and fires
 * the timer found there. Timers enter themselves in the factory's list when made and leave it when
 * destroyed, so the factory never owns them.
 */
#include "support/manual_timers.h"

#include <algorithm>

namespace quorvane::test {

class ManualTimers::Timer final : public link::LinkTimer {
  public:
    Timer(ManualTimers& owner, std::function<void()> fire) : owner_(owner), fire_(std::move(fire)) {
        owner_.timers_.push_back(this);
    }
    ~Timer() override { std::erase(owner_.timers_, this); }

    void start(int ms) override {
        active_ = true;
        due_ = owner_.now_ + std::max(ms, 0);
        // A restart takes a new number too, so the timer goes behind others already due at the
        // same time.
        order_ = ++owner_.starts_;
    }
    void stop() override { active_ = false; }
    bool active() const override { return active_; }

    std::int64_t due() const { return due_; }
    std::uint64_t order() const { return order_; }
    // The firing may destroy this timer: nothing of it is touched afterwards.
    void fire() {
        // Cleared before the call, so that the callback can start this timer again.
        active_ = false;
        fire_();
    }

  private:
    ManualTimers& owner_;
    std::function<void()> fire_;
    bool active_ = false;
    std::int64_t due_ = 0;
    std::uint64_t order_ = 0;
};

std::unique_ptr<link::LinkTimer> ManualTimers::make(std::function<void()> fire) {
    return std::make_unique<Timer>(*this, std::move(fire));
}

void ManualTimers::advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    // Searched afresh each round, since a firing may start, stop or destroy timers. From 0,
    // advance(200) fires a timer due at 150, and also one of 50 ms started by it.
    while (Timer* timer = next_due(until)) {
        now_ = timer->due();
        timer->fire();
    }
    now_ = until;
}

int ManualTimers::running() const {
    return static_cast<int>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->active(); }));
}

ManualTimers::Timer* ManualTimers::next_due(std::int64_t until) const {
    Timer* next = nullptr;
    for (Timer* timer : timers_) {
        if (!timer->active() || timer->due() > until)
            continue;
        if (!next || timer->due() < next->due() ||
            (timer->due() == next->due() && timer->order() < next->order())) {
            next = timer;
        }
    }
    return next;
}

}  // namespace quorvane::test
