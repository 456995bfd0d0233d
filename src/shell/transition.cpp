/*
 * Moves display objects over time and calls back after delays, both driven by frames rather than
 * by system timers. Transition::to records start and end values, step applies the eased value
 * between them on each late frame, and finish sets the end values. FrameTimers does its counting
 * on enterFrame. Both step functions first copy the ids and then look each one up again, since a
 * callback may add or remove entries while the pass runs.
 */
#include "shell/transition.h"

#include "shell/parameters.h"

#include <algorithm>

namespace wobbletrek {
namespace {

// Only an exact 0 is replaced; negative and very small scales pass unchanged.
double visibleScale(double scale) {
    return scale == 0 ? parameters::MIN_SCALE : scale;
}

} // namespace

std::optional<int> Transition::to(DisplayObject& target, TweenOptions options) {
    // Written this way round, the test refuses NaN along with 0 and negative times. No tween is
    // made then, and neither callback runs.
    if (!(options.time > 0))
        return std::nullopt;
    const double delay = std::max(options.delay, 0.0);
    const double startTime = runtime_.now() + delay;
    Tween tween{.id = ++lastId_,
                .target = Weak<DisplayObject>(target),
                .duration = options.time,
                .startTime = startTime,
                .endTime = startTime + options.time,
                .easing = options.transition ? options.transition : easing::linear,
                .onStart = std::move(options.onStart),
                .onComplete = std::move(options.onComplete)};
    // The start value is read now, not when the delay is over. If x is 10 at this call and other
    // code moves the target to 30 during the delay, the tween still sets out from 10.
    const auto from = [](double start, std::optional<double> end) -> std::optional<Property> {
        if (!end)
            return std::nullopt;
        return Property{start, *end};
    };
    tween.x = from(target.getX(), options.x);
    tween.y = from(target.getY(), options.y);
    if (options.xScale)
        tween.xScale = Property{target.getXScale(), visibleScale(*options.xScale)};
    if (options.yScale)
        tween.yScale = Property{target.getYScale(), visibleScale(*options.yScale)};
    // A negative alpha leaves the opacity out of the tween, and one above 1 counts as 1.
    if (options.alpha && *options.alpha >= 0)
        tween.alpha = Property{target.getTransparency(), std::min(*options.alpha, 1.0)};
    tween.rotation = from(target.getAngle(), options.rotation);
    tweens_.push_back(std::move(tween));

    if (!frameListener_.active())
        frameListener_ =
            runtime_.lateFrame.add(guarded([this](const FrameEvent& event) { step(event.time); }));
    return lastId_;
}

void Transition::cancel(int id) {
    // The target stays where the last step put it, and onComplete is not called.
    std::erase_if(tweens_, [id](const Tween& tween) { return tween.id == id; });
}

void Transition::reset() {
    frameListener_.cancel();
    tweens_.clear();
}

void Transition::apply(const Tween& tween, double elapsed) {
    DisplayObject* target = tween.target.get();
    if (!target)
        return;
    const auto eased = [&](const Property& property) {
        // The easing works on the change alone, from 0, and the start is added after: from 100 to
        // 300, a linear tween at half time gives 100 + 100 = 200.
        return property.start +
               tween.easing(elapsed, tween.duration, 0, property.end - property.start);
    };
    if (tween.x)
        target->setX(eased(*tween.x));
    if (tween.y)
        target->setY(eased(*tween.y));
    // A tween from -1 to 1 can land on exactly 0 on its way, so the eased value needs the check as
    // well as the end value.
    if (tween.xScale)
        target->setXScale(visibleScale(eased(*tween.xScale)));
    if (tween.yScale)
        target->setYScale(visibleScale(eased(*tween.yScale)));
    // An easing may overshoot its end, which would carry the opacity out of 0 to 1.
    if (tween.alpha)
        target->setTransparency(std::clamp(eased(*tween.alpha), 0.0, 1.0));
    if (tween.rotation)
        target->setAngle(eased(*tween.rotation));
}

// Sets the stored ends without asking the easing, since the last frame mostly comes later than
// endTime. The ends need no check here: `to` has already adjusted scale and alpha.
void Transition::finish(const Tween& tween) {
    DisplayObject* target = tween.target.get();
    if (!target)
        return;
    if (tween.x)
        target->setX(tween.x->end);
    if (tween.y)
        target->setY(tween.y->end);
    if (tween.xScale)
        target->setXScale(tween.xScale->end);
    if (tween.yScale)
        target->setYScale(tween.yScale->end);
    if (tween.alpha)
        target->setTransparency(tween.alpha->end);
    if (tween.rotation)
        target->setAngle(tween.rotation->end);
}

void Transition::step(Millis time) {
    // Newest first, so that of two tweens on one property the older one's value stands. Tweens
    // made by a callback wait for the next frame; one cancelled by a callback is not stepped.
    std::vector<int> ids;
    ids.reserve(tweens_.size());
    for (auto tween = tweens_.rbegin(); tween != tweens_.rend(); ++tween)
        ids.push_back(tween->id);

    for (const int id : ids) {
        const auto found = std::ranges::find(tweens_, id, &Tween::id);
        if (found == tweens_.end())
            continue;
        if (time >= found->endTime) {
            // Taken out of the list before the callback, so that onComplete finds the target at
            // its end values and may start, cancel or reset tweens without touching the one in
            // hand. It is called even if the target is gone.
            Tween done = std::move(*found);
            tweens_.erase(found);
            finish(done);
            done.onComplete();
        } else if (time >= found->startTime) {
            if (found->status == Status::pending) {
                found->status = Status::running;
                // onStart may grow or clear the list, which would leave `found` dangling. Hence
                // the copy, and the new search by id before the first value is applied.
                const Action onStart = found->onStart;
                onStart();
                const auto again = std::ranges::find(tweens_, id, &Tween::id);
                if (again == tweens_.end())
                    continue;
                apply(*again, time - again->startTime);
            } else {
                apply(*found, time - found->startTime);
            }
        }
    }
}

int FrameTimers::performAfterDelay(Millis delay, Callback<void(const FrameTimerEvent&)> callback,
                                   int iterations) {
    Timer timer{.id = ++lastId_,
                .duration = delay,
                .iterations = iterations,
                .callback = std::move(callback)};
    // With 0 iterations the caller gets an id, but nothing is stored and the callback never runs.
    // A negative number repeats until the timer is cancelled.
    if (timer.iterations != 0) {
        timer.state = State::running;
        timer.startTime = runtime_.now();
        if (!frameListener_.active())
            frameListener_ = runtime_.enterFrame.add(
                guarded([this](const FrameEvent& event) { step(event.time); }));
        timers_.push_back(std::move(timer));
    }
    return lastId_;
}

// The pointer holds only until timers_ next changes, so it must not be used after a callback.
FrameTimers::Timer* FrameTimers::find(int id) {
    const auto found = std::ranges::find(timers_, id, &Timer::id);
    return found == timers_.end() ? nullptr : &*found;
}

void FrameTimers::cancel(int id) {
    std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
}

void FrameTimers::pause(int id) {
    if (Timer* timer = find(id); timer && timer->state == State::running) {
        timer->state = State::paused;
        timer->pauseTime = runtime_.now();
    }
}

void FrameTimers::resume(int id) {
    if (Timer* timer = find(id); timer && timer->state == State::paused) {
        timer->state = State::running;
        // Moving the start by the length of the pause keeps the time already served: started at
        // 1000, paused at 1400 and resumed at 2000, the timer now counts from 1600, with 400
        // behind it.
        timer->startTime += runtime_.now() - timer->pauseTime;
    }
}

void FrameTimers::step(Millis time) {
    std::vector<int> ids;
    ids.reserve(timers_.size());
    for (const Timer& timer : timers_)
        ids.push_back(timer.id);
    for (const int id : ids) {
        Timer* timer = find(id);
        if (!timer || timer->state != State::running)
            continue;
        // Due times are counted from the start, so late frames do not add up to a drift: with a
        // duration of 100, the third call is due at 300. A timer fires once per step at most, and
        // after a long frame it catches up by one call a frame.
        if (time - timer->startTime - timer->loops * timer->duration < timer->duration)
            continue;
        // The count is taken before it is raised, so the first call reports 0.
        const FrameTimerEvent event{.time = time, .count = timer->loops, .source = id};
        ++timer->loops;
        const bool last = timer->iterations > 0 && timer->loops >= timer->iterations;
        // The callback is copied and a finished timer removed before the call, so the callback may
        // add or cancel timers, its own included.
        const auto callback = timer->callback;
        if (last)
            cancel(id);
        callback(event);
    }
}

} // namespace wobbletrek
