/*
 * Sets the clock, then runs one frame's stages in a fixed order, settling deferred actions after
 * each so that the next stage sees their effects.
 */
#include "engine/core/runtime.h"

#include <utility>

namespace wobbletrek {

void Runtime::settle() {
    while (!deferred_.empty()) {
        // The list is swapped out first because an action may defer more; the outer loop then runs
        // those.
        for (const Action& action : std::exchange(deferred_, {}))
            action();
    }
}

void Runtime::runFrame(Millis time) {
    now_ = time;
    const FrameEvent event{time};
    poll.emit(event);
    settle();
    timers.fireDue();
    settle();
    enterFrame.emit(event);
    settle();
    lateFrame.emit(event);
    settle();
}

int Runtime::listenerCount() const {
    return enterFrame.count() + lateFrame.count() + system.count() + key.count() +
           notification.count() + location.count() + unhandledError.count();
}

} // namespace wobbletrek
