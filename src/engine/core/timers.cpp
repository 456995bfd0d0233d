/*
 * Keeps timers in one list and fires them against a clock read by reference. Timers owns the state
 * of each timer, while a Timer handle holds a weak reference and works by changing that state,
 * which fireDue then reads. Ended timers leave the list at the end of fireDue.
 */
#include "engine/core/timers.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace wobbletrek {

struct Timer::State {
    const Millis& clock;
    Action action;
    Millis delay;
    Millis dueAt;
    // A negative count has no end, since fireDue counts down from positive values only.
    int firingsLeft;
    std::optional<Millis> pausedAt;

    bool live() const { return firingsLeft != 0 && action; }
    bool due() const { return live() && !pausedAt && dueAt <= clock; }
};

bool Timer::active() const {
    const auto state = state_.lock();
    return state && state->live();
}

void Timer::cancel() {
    if (const auto state = state_.lock())
        state->firingsLeft = 0;
}

void Timer::pause() {
    if (const auto state = state_.lock(); state && !state->pausedAt)
        state->pausedAt = state->clock;
}

void Timer::resume() {
    if (const auto state = state_.lock(); state && state->pausedAt) {
        // Due at 500, paused at 300 and resumed at 900, a timer moves to 1100 and still has its
        // 200 to wait.
        state->dueAt += state->clock - *state->pausedAt;
        state->pausedAt.reset();
    }
}

Timer Timers::performWithDelay(Millis delay, Action action, int iterations) {
    timers_.push_back(std::make_shared<Timer::State>(Timer::State{.clock = clock_,
                                                                  .action = std::move(action),
                                                                  .delay = delay,
                                                                  .dueAt = clock_ + delay,
                                                                  .firingsLeft = iterations}));
    return Timer(timers_.back());
}

void Timers::fireDue() {
    // Actions may add timers and so reallocate timers_; the walk runs over its own list of owners.
    std::vector<std::shared_ptr<Timer::State>> due;
    std::ranges::copy_if(timers_, std::back_inserter(due), &Timer::State::due);
    std::ranges::stable_sort(due, {}, &Timer::State::dueAt);
    for (const auto& timer : due) {
        // An earlier action in this pass may have cancelled or paused this one.
        if (!timer->due())
            continue;
        if (timer->firingsLeft > 0)
            --timer->firingsLeft;
        // With a delay of 100, a timer due at 1000 and fired at 1030 is next due at 1100. Fired at
        // 1250 it is next due at 1250, so the missed turns do not pile up.
        timer->dueAt = std::max(timer->dueAt + timer->delay, clock_);
        timer->action();
    }
    std::erase_if(timers_, [](const auto& timer) { return !timer->live(); });
}

int Timers::count() const {
    return static_cast<int>(std::ranges::count_if(timers_, &Timer::State::live));
}

} // namespace wobbletrek
