/// The game's tween engine: moves, scales, fades and turns display objects from where they stand to
/// where they are asked to go, after a delay and along an easing curve.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/easing.h"
#include "engine/core/runtime.h"
#include "engine/display/object.h"

#include <optional>
#include <vector>

namespace wobbletrek {

struct TweenOptions {
    /// The duration in milliseconds; no tween is made unless it is above 0.
    double time = 0;
    /// Below 0 counts as 0.
    double delay = 0;
    std::optional<double> x;
    std::optional<double> y;
    /// A scale of 0 becomes `MIN_SCALE`.
    std::optional<double> xScale;
    std::optional<double> yScale;
    /// At most 1; a value below 0 leaves the transparency alone.
    std::optional<double> alpha;
    std::optional<double> rotation;
    EasingFunction transition = easing::linear;
    Action onStart;
    Action onComplete;
};

class Transition : public Owner {
public:
    explicit Transition(Runtime& runtime) : runtime_(runtime) {}

    /// Start values are read now; the delay counts from now. The id, or nothing when the time is
    /// not above 0.
    std::optional<int> to(DisplayObject& target, TweenOptions options);
    /// Ends a waiting or running tween without its callbacks.
    void cancel(int id);
    /// Drops every tween without callbacks; ids go on counting.
    void reset();

    /// How many tweens wait or run.
    int count() const { return static_cast<int>(tweens_.size()); }

private:
    enum class Status { pending, running };
    struct Property {
        double start = 0;
        double end = 0;
    };
    struct Tween {
        int id;
        Weak<DisplayObject> target;
        Status status = Status::pending;
        double duration;
        double startTime;
        double endTime;
        std::optional<Property> x, y, xScale, yScale, alpha, rotation;
        EasingFunction easing;
        Action onStart;
        Action onComplete;
    };

    void step(Millis time);
    static void apply(const Tween& tween, double elapsed);
    static void finish(const Tween& tween);

    Runtime& runtime_;
    Listener frameListener_;
    int lastId_ = 0;
    std::vector<Tween> tweens_;
};

/// What a frame timer's callback hears.
struct FrameTimerEvent {
    Millis time = 0;
    /// Earlier firings: 0 at the first.
    int count = 0;
    int source = 0;
};

/// Repeating timers stepped by frames: each fires at most once a frame and makes up missed periods
/// one a frame.
class FrameTimers : public Owner {
public:
    static constexpr int FOREVER = -1;

    explicit FrameTimers(Runtime& runtime) : runtime_(runtime) {}

    /// The timer's id. With 0 iterations it never fires.
    int performAfterDelay(Millis delay, Callback<void(const FrameTimerEvent&)> callback,
                          int iterations = FOREVER);
    void cancel(int id);
    void pause(int id);
    void resume(int id);

    int count() const { return static_cast<int>(timers_.size()); }

private:
    enum class State { idle, running, paused };
    struct Timer {
        int id;
        State state = State::idle;
        Millis startTime = 0;
        Millis pauseTime = 0;
        Millis duration;
        int iterations;
        int loops = 0;
        Callback<void(const FrameTimerEvent&)> callback;
    };

    void step(Millis time);
    Timer* find(int id);

    Runtime& runtime_;
    Listener frameListener_;
    int lastId_ = 0;
    std::vector<Timer> timers_;
};

} // namespace wobbletrek
