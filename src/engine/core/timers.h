/// One-shot and repeating timers on the application clock.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"

#include <memory>
#include <vector>

namespace wobbletrek {

/// Names one timer, and does nothing once that has ended. Dropping it leaves the timer running.
class Timer {
public:
    Timer() = default;

    /// True until the timer has fired for the last time, is cancelled or loses its owner.
    bool active() const;
    void cancel();
    void pause();
    void resume();

private:
    friend class Timers;
    struct State;
    explicit Timer(std::weak_ptr<State> state) : state_(std::move(state)) {}
    std::weak_ptr<State> state_;
};

class Timers {
public:
    static constexpr int FOREVER = -1;

    /// Follows `clock`, which must outlive it.
    explicit Timers(const Millis& clock) : clock_(clock) {}

    /// Calls `action` every `delay`, `iterations` times in all and at most once a frame.
    Timer performWithDelay(Millis delay, Action action, int iterations = 1);

    /// Fires what is due, the longest overdue first. A timer made meanwhile waits for a frame.
    void fireDue();
    int count() const;

private:
    const Millis& clock_;
    std::vector<std::shared_ptr<Timer::State>> timers_;
};

} // namespace wobbletrek
