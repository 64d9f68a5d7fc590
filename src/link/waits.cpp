#include "link/waits.h"

#include <utility>

namespace quorvane::link {

void Waits::after(int ms, std::function<void()> action) {
    Wait& wait = idle_wait();
    wait.action = std::move(action);
    wait.timer->start(ms);
}

void Waits::cancel_all() {
    for (const std::unique_ptr<Wait>& wait : waits_) {
        if (!wait->action)
            continue;  // idle already
        wait->timer->stop();
        wait->action = nullptr;
        idle_.push_back(wait.get());
    }
}

Waits::Wait& Waits::idle_wait() {
    if (!idle_.empty()) {
        Wait* wait = idle_.back();
        idle_.pop_back();
        return *wait;
    }
    auto wait = std::make_unique<Wait>();
    Wait* made = wait.get();
    wait->timer = timers_.make([this, made] { fire(*made); });
    waits_.push_back(std::move(wait));
    return *made;
}

void Waits::fire(Wait& wait) {
    // The wait is idle before its action runs: the action may schedule the next wait, or call
    // every wait off, this one's timer included.
    if (!wait.action)
        return;
    std::function<void()> action = std::exchange(wait.action, nullptr);
    idle_.push_back(&wait);
    action();
}

}  // namespace quorvane::link
