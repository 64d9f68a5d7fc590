// How a component tells others that something changed: an observable and the subscriptions to
// it, each of which ends when its handle is destroyed.
//
// The rule: below the Qt line (common, log, settings, history, dx, aprs) a component that tells
// of changes holds an Observable, and whoever listens keeps the Subscription for as long as it
// listens. Above the line (link, app and the front ends) changes travel as Qt signals, connected
// with a context object (the receiver, or the object that owns the lambda), so that Qt ends the
// connection when that object goes. A Qt component that listens to the core keeps its
// Subscription as a member, so that it ends with the component.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace quorvane {

// A subscription's handle: the subscription ends when the handle is destroyed or reset. It may
// outlive the observable; ending it then does nothing.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (end_)
            std::exchange(end_, nullptr)();
    }

  private:
    std::function<void()> end_;
};

// Calls every subscriber, in the order they subscribed, with the arguments of notify(). A
// subscriber may subscribe others or end subscriptions (its own too) while it is being told.
template <typename... Args>
class Observable {
  public:
    using Observer = std::function<void(Args...)>;

    Observable() = default;
    // A move takes the subscriptions along; the moved-from observable starts with none.
    Observable(Observable&& other)
        : state_(std::exchange(other.state_, std::make_shared<State>())) {}
    Observable& operator=(Observable&& other) {
        state_ = std::exchange(other.state_, std::make_shared<State>());
        return *this;
    }
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    Subscription subscribe(Observer observer) {
        const std::uint64_t id = ++state_->last_id;
        state_->entries.push_back({id, std::move(observer)});
        return Subscription([state = std::weak_ptr<State>(state_), id] {
            if (const auto alive = state.lock())
                alive->end(id);
        });
    }

    void notify(Args... args) const {
        State& state = *state_;
        ++state.depth;
        // Entries added while telling wait for the next notify; a deque keeps the entries being
        // called where they are.
        const std::size_t count = state.entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (state.entries[i].id != 0)
                state.entries[i].observer(args...);
        }
        if (--state.depth == 0)
            state.drop_ended();
    }

    bool has_subscribers() const {
        for (const Entry& entry : state_->entries) {
            if (entry.id != 0)
                return true;
        }
        return false;
    }

  private:
    struct Entry {
        std::uint64_t id;  // 0: ended while being told, dropped afterwards
        Observer observer;
    };
    struct State {
        std::deque<Entry> entries;
        std::uint64_t last_id = 0;
        int depth = 0;

        void end(std::uint64_t id) {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->id != id)
                    continue;
                if (depth > 0) {
                    it->id = 0;  // it may be running: dropped when the telling is over
                } else {
                    entries.erase(it);
                }
                return;
            }
        }
        void drop_ended() {
            std::erase_if(entries, [](const Entry& e) { return e.id == 0; });
        }
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvane
