#pragma once
// What the expert autopilot sees of the shots on the screen.
#include "engine/core/math.h"

#include <limits>
#include <optional>

namespace wobbletrek {
class Group;
}

namespace wobbletrek::game {

/// The hero on the screen and how it can move there, all in content units and frames: down the
/// screen is positive.
struct Outlook {
    Vec2 hero;
    /// Its speed now, and the change of speed each frame with the finger down and up.
    double speed = 0;
    double climb = -1.5;
    double fall = 1.5;
    /// The heights at which it stops.
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    /// How far the ground and the towers on it move on the screen each frame.
    Vec2 drift{};
};

struct Dodge {
    /// +1 down the screen, -1 up.
    int away;
    /// Chosen by foreseeing both ways out of a beam's sweep: the edge of the band is already
    /// weighed.
    bool foreseen;
};

/// Which way the hero should move to get out of the way of the most pressing shot under `root`;
/// nothing while no shot is coming.
std::optional<Dodge> shotToDodge(const Group& root, const Outlook& outlook);

} // namespace wobbletrek::game
