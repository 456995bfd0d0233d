/// Every service of the game in one object, made once and handed to the scenes.
#pragma once

#include "engine/engine.h"
#include "progress/gamestate.h"
#include "scenes/director.h"
#include "shell/database.h"
#include "shell/device.h"
#include "shell/logger.h"
#include "shell/netmanager.h"
#include "shell/subscriber.h"
#include "shell/time.h"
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
    void log(std::string_view line) const { logger.log(line); }
    /// The same, for the services that take a sink.
    LogSink sink() const;

    Engine& engine;
    NetManager netmanager;
    Transition transition;
    Director director;
    Logger logger;
    Database database;
    Device device;
    GameState gamestate;
    Subscriber subscriber;
    ServerTime time;
};

} // namespace wobbletrek
