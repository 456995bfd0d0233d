/// Idle animations for any display object: a wobble now and then, or a gentle endless pulse.
#pragma once

#include "engine/core/signal.h"
#include "engine/core/timers.h"
#include "engine/display/object.h"

#include <optional>

namespace wobbletrek {

class Runtime;

/// Kept by the owner beside the object it moves, and ended with it. The rest state (angle or
/// scales) is taken the first time the animation starts, and every stop returns to it.
class IdleAnimation : public Owner {
public:
    explicit IdleAnimation(Runtime& runtime, DisplayObject& target);
    virtual ~IdleAnimation();
    IdleAnimation(const IdleAnimation&) = delete;
    IdleAnimation& operator=(const IdleAnimation&) = delete;

    /// Starts again from the rest state.
    virtual void start() = 0;
    /// Puts the object back at its rest state at once.
    virtual void stop() = 0;
    void dispose() { stop(); }
    bool onAnimation() const { return running_; }

    /// Holds the motion where it is; `resume` goes on as if no time had passed.
    void pause();
    void resume();

    /// The frame listener's work, for a given time.
    virtual void step(Millis now) = 0;

protected:
    void listen();
    void quiet() { ticks_.cancel(); }

    Runtime& runtime_;
    Weak<DisplayObject> target_;
    Millis started_ = 0;
    bool running_ = false;
    Timer repeat_;

private:
    Listener ticks_;
    std::optional<Millis> pausedAt_;
    bool pausedWhileListening_ = false;
};

/// Wobbles for a second at the start of every three, until stopped.
class Shake : public IdleAnimation {
public:
    static constexpr Millis DURATION = 1000;
    static constexpr double ANGLE = 20;
    static constexpr Millis PERIOD = 3 * DURATION;

    using IdleAnimation::IdleAnimation;
    void start() override;
    void stop() override;
    void step(Millis now) override;

private:
    void settle();
    std::optional<double> restAngle_;
};

/// Pulses the scales for ever: about one beat a second.
class Breathe : public IdleAnimation {
public:
    static constexpr Millis DURATION = 2000;

    using IdleAnimation::IdleAnimation;
    void start() override;
    void stop() override;
    void step(Millis now) override;

private:
    void settle();
    std::optional<Vec2> restScale_;
};

} // namespace wobbletrek
