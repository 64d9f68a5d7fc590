// The link's single-shot timers, made by a factory it is handed beside its delays: the program's
// run on the event loop; a test's fire when the test moves its time on.
#pragma once

#include <functional>
#include <memory>

namespace quorvane::link {

// Fires once, `ms` after its last start, unless stopped before; never inside start() or stop().
class LinkTimer {
  public:
    virtual ~LinkTimer() = default;

    // Starts the wait afresh, also while one runs.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    // True from start() until it fires or is stopped; false inside its own firing.
    virtual bool active() const = 0;
};

// Makes the link's timers; each calls `fire` when it falls due.
class LinkTimerFactory {
  public:
    virtual ~LinkTimerFactory() = default;

    virtual std::unique_ptr<LinkTimer> make(std::function<void()> fire) = 0;
};

// The program's timers: precise single-shot timers on the event loop of the calling thread.
LinkTimerFactory& event_loop_timers();

}  // namespace quorvane::link
