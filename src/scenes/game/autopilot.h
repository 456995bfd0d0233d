#pragma once
// What the expert autopilot sees of the shots on the screen.
#include "engine/core/math.h"

#include <optional>

namespace wobbletrek {
class Group;
}

namespace wobbletrek::game {

/// Which way the hero at `hero` (content units) should move to get out of the way of the most
/// pressing shot under `root`: +1 down the screen, -1 up, nothing while no shot is coming.
std::optional<int> shotToDodge(const Group& root, Vec2 hero);

} // namespace wobbletrek::game
