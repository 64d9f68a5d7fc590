// Single-shot waits that can be called off together: the link's pauses before a login line, a
// greeting, a reconnection, never block the program, and a stop cancels them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "link/link_timers.h"

namespace quorvane::link {

class Waits {
  public:
    explicit Waits(LinkTimerFactory& timers) : timers_(timers) {}
    Waits(const Waits&) = delete;
    Waits& operator=(const Waits&) = delete;

    // Runs `action` once, `ms` milliseconds from now, unless cancelled before.
    void after(int ms, std::function<void()> action);
    // Calls off every wait scheduled so far.
    void cancel_all();

  private:
    // A timer with what it is to do; kept for the next wait once it is idle.
    struct Wait {
        std::unique_ptr<LinkTimer> timer;
        std::function<void()> action;
    };

    Wait& idle_wait();
    void fire(Wait& wait);

    LinkTimerFactory& timers_;
    std::vector<std::unique_ptr<Wait>> waits_;
    std::vector<Wait*> idle_;
};

}  // namespace quorvane::link
