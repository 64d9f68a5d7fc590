// Single-shot waits on the event loop that can be called off together: the link's pauses before
// a login line, a greeting, a reconnection, never block the program, and a stop cancels them.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace quorvane::link {

class Waits {
  public:
    Waits();
    ~Waits();
    Waits(const Waits&) = delete;
    Waits& operator=(const Waits&) = delete;

    // Runs `action` once, `ms` milliseconds from now, unless cancelled before.
    void after(int ms, std::function<void()> action);
    // Calls off every wait scheduled so far.
    void cancel_all();

  private:
    std::unique_ptr<QObject> owner_;
    unsigned generation_ = 0;
};

}  // namespace quorvane::link
