/// Keeps frames evenly spaced on the real clock, and says how long to sleep until the next one.
#pragma once

#include "engine/core/math.h"

#include <optional>

namespace wobbletrek {

/// Frame n is due at start + n frames. A frame that runs late moves the later ones rather than
/// bunching them: after a stall the game goes on at its pace instead of catching up in a rush.
class FramePacer {
public:
    explicit FramePacer(Millis frameTime) : frameTime_(frameTime) {}

    /// Starts anew at `now`, as after a resume; the first frame is due at once.
    void restart(Millis now);
    /// How long from `now` until the next frame is due; 0 when it is due.
    Millis untilDue(Millis now) const;
    /// Marks the frame due as run at `now`.
    void ran(Millis now);

private:
    /// A frame later than this has missed its place, and the beat moves.
    static constexpr double STALL_FRAMES = 2;

    Millis frameTime_;
    std::optional<Millis> due_;
};

} // namespace wobbletrek
