/// Every service of the game in one object, made once and handed to the scenes.
#pragma once

#include "engine/engine.h"
#include "scenes/director.h"
#include "shell/subscriber.h"
#include "shell/transition.h"

#include <string_view>

namespace wobbletrek {

/// The services stand in the order they are bound, each made from references to those before it;
/// they are set up here and started later by the boot steps. The engine's own services (runtime,
/// display, timers, audio, alerts, files, network) come first, through `engine`.
class Services {
public:
    explicit Services(Engine& engine);
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// With --log, a line on the standard output.
    void log(std::string_view line) const;

    Engine& engine;
    Transition transition;
    Director director;
    Subscriber subscriber;
};

} // namespace wobbletrek
