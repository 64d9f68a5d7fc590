#include "link/waits.h"

#include <QObject>
#include <QTimer>

namespace quorvane::link {

Waits::Waits() : owner_(std::make_unique<QObject>()) {}
Waits::~Waits() = default;

void Waits::after(int ms, std::function<void()> action) {
    // A cancelled wait still fires, but finds its generation gone and does nothing.
    QTimer::singleShot(ms, Qt::PreciseTimer, owner_.get(),
                       [this, generation = generation_, action = std::move(action)] {
                           if (generation != generation_)
                               return;
                           action();
                       });
}

void Waits::cancel_all() {
    ++generation_;
}

}  // namespace quorvane::link
