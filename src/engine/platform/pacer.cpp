/*
 * Holds one due time and moves it on by whole frame times, so small delays do not add up.
 */
#include "engine/platform/pacer.h"

#include <algorithm>

namespace wobbletrek {

void FramePacer::restart(Millis now) {
    due_ = now;
}

Millis FramePacer::untilDue(Millis now) const {
    return due_ ? std::max(0.0, *due_ - now) : 0;
}

void FramePacer::ran(Millis now) {
    if (!due_)
        due_ = now;
    *due_ += frameTime_;
    // Lateness counts from the next due time: with 10 ms frames, one due at 0 but run at 31 sets
    // 41.
    if (now - *due_ > STALL_FRAMES * frameTime_)
        due_ = now + frameTime_;
}

} // namespace wobbletrek
