#include "scenes/services.h"

#include "scenes/boot/boot_scene.h"
#include "scenes/empty/empty_scene.h"
#include "scenes/names.h"

namespace wobbletrek {

Services::Services(Engine& engine_)
    : engine(engine_), netmanager(engine_.runtime(), engine_.network(), engine_.random()),
      transition(engine_.runtime()), director(engine_.runtime(), engine_.display()),
      logger(engine_.config().log), database(engine_.folders(), logger),
      device({.runtime = engine_.runtime(),
              .stage = engine_.display().getCurrentStage(),
              .net = netmanager,
              .settings = engine_.settings(),
              .clock = engine_.clock(),
              .random = engine_.random(),
              .facts = deviceFacts(engine_.config().device),
              .log = sink()}),
      gamestate(database, logger, engine_.clock(), engine_.random()), subscriber(engine_.runtime()),
      time(engine_.runtime(), netmanager, engine_.clock(), sink()) {
    director.add(scenes::BOOT,
                 [this](Group& view) { return std::make_unique<BootScene>(view, *this); });
    director.add(scenes::EMPTY, [](Group& view) { return std::make_unique<EmptyScene>(view); });
}

LogSink Services::sink() const {
    return [this](std::string_view line) { logger.log(line); };
}

} // namespace wobbletrek
