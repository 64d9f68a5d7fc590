/*
 * Provides the link's timers on Qt's event loop: the shared factory wraps each callback in a
 * single-shot QTimer that runs it on timeout.
 */
#include <QObject>
#include <QTimer>

#include "link/link_timers.h"

namespace quorvane::link {
namespace {

class EventLoopTimer final : public LinkTimer {
  public:
    explicit EventLoopTimer(std::function<void()> fire) : fire_(std::move(fire)) {
        timer_.setSingleShot(true);
        // Precise: a coarse timer may fire up to 5 % early, before the wait has passed.
        timer_.setTimerType(Qt::PreciseTimer);
        // Capturing `this` relies on the object staying put; its QTimer member rules out copying
        // and moving.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire_(); });
    }

    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

  private:
    std::function<void()> fire_;
    // Declared after fire_ and so destroyed before it: the callback outlives the timer that calls
    // it.
    QTimer timer_;
};

class EventLoopTimerFactory final : public LinkTimerFactory {
  public:
    std::unique_ptr<LinkTimer> make(std::function<void()> fire) override {
        return std::make_unique<EventLoopTimer>(std::move(fire));
    }
};

}  // namespace

LinkTimerFactory& event_loop_timers() {
    static EventLoopTimerFactory timers;
    return timers;
}

}  // namespace quorvane::link
