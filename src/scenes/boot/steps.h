/// The work that starts the game's services, in the one order in which they can start.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wobbletrek {

class Services;

/// What the boot scene finds out before any step runs.
struct BootFacts {
    /// No save stood in the documents folder at the start: this is the game's first run. Found
    /// before the database step, whose fresh copy would hide it.
    bool firstInstall = false;
};

struct BootStep {
    std::string name;
    std::function<void()> run;
};

/// The start-up steps, in order; they refer to both arguments, which must outlive them. Each runs
/// once, logs what goes wrong and goes on; a step whose services are not built yet does nothing.
std::vector<BootStep> startupSteps(Services& services, const BootFacts& facts);

/// The menu's music and the last level's ambient loop, started as the boot leaves.
void startMusic(Services& services);

} // namespace wobbletrek
