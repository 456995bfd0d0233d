/// The application clock and the dispatcher of everything that happens on the event thread.
#pragma once

#include "engine/core/events.h"
#include "engine/core/signal.h"
#include "engine/core/timers.h"

#include <vector>

namespace wobbletrek {

inline constexpr int FRAMES_PER_SECOND = 30;
inline constexpr Millis FRAME_TIME = 1000.0 / FRAMES_PER_SECOND;

class Runtime {
    Millis now_ = 0;

public:
    /// The application clock. It stands still within a frame.
    Millis now() const { return now_; }

    /// Runs `action` once the dispatch under way has unwound.
    void defer(Action action) { deferred_.push_back(std::move(action)); }

    /// Runs what was deferred. Whoever delivers an event from outside a frame calls it afterwards.
    void settle();

    /// Moves the clock to `time` and runs one frame, in the order of the members below.
    void runFrame(Millis time);

    /// How many listeners the game has registered here.
    int listenerCount() const;

    /// For the engine's own services: input and replies are delivered, sprites move on.
    Signal<void(const FrameEvent&)> poll;
    Timers timers{now_};
    Signal<void(const FrameEvent&)> enterFrame;
    /// After the camera has moved: tweens.
    Signal<void(const FrameEvent&)> lateFrame;

    Signal<void(const SystemEvent&)> system;
    /// A listener answers true to consume the key.
    Signal<bool(const KeyEvent&)> key;
    Signal<void(const NotificationEvent&)> notification;
    Signal<void(const LocationEvent&)> location;
    Signal<void(const UnhandledErrorEvent&)> unhandledError;

private:
    std::vector<Action> deferred_;
};

} // namespace wobbletrek
