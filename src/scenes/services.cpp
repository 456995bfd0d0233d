#include "scenes/services.h"

#include "engine/system/environment.h"
#include "scenes/boot/boot_scene.h"
#include "scenes/empty/empty_scene.h"
#include "scenes/names.h"
#include "scenes/reset/reset_scene.h"
#include "shell/parameters.h"

namespace wobbletrek {
namespace {

/// The language asked for with --language, else the one of the environment.
std::string language(const Engine& engine) {
    const std::string& chosen = engine.config().language;
    return chosen.empty() ? preferredLanguage(Environment::current()) : chosen;
}

AnalyticsKeys analyticsKeys(const Settings& settings) {
    return {.gameKey = settings.text(setting::analyticsGameKey, ""),
            .secretKey = settings.text(setting::analyticsSecretKey, ""),
            .buildName = std::string(parameters::GAME_BUILD)};
}

} // namespace

Services::Services(Engine& engine_)
    : engine(engine_), netmanager(engine_.runtime(), engine_.network(), engine_.random()),
      transition(engine_.runtime()), director(engine_.runtime(), engine_.display()),
      logger(engine_.config().log), database(engine_.folders(), logger),
      mixer(engine_.runtime(), engine_.audio(), engine_.contentSize(), sink()),
      device({.runtime = engine_.runtime(),
              .stage = engine_.display().getCurrentStage(),
              .net = netmanager,
              .settings = engine_.settings(),
              .clock = engine_.clock(),
              .random = engine_.random(),
              .facts = deviceFacts(engine_.config().device),
              .log = sink()}),
      gamestate(database, logger, engine_.clock(), engine_.random()),
      events({gamestate, database, engine_.clock(), logger, achievements, analytics}),
      analytics(analyticsProvider, analyticsKeys(engine_.settings())),
      inappStore(engine_.runtime(), engine_.files(), engine_.alerts(), engine_.clock(),
                 engine_.config().device, InAppStore::coinPacks()),
      inapp(inappStore, engine_.alerts(), engine_.runtime(), logger, engine_.config().device),
      store({gamestate, database, logger, engine_.clock(), events, achievements, inapp,
             engine_.alerts(), neighbours.social(), neighbours.sounds(), texts}),
      translation(engine_.files(), engine_.fonts(), device, engine_.missing(), language(engine_),
                  sink()),
      texts(translation), achievements({database, logger, engine_.files(), neighbours.gameNetwork(),
                                        neighbours.social(), neighbours.banners(), texts},
                                       engine_.config().device),
      achievementIcons({achievements, engine_.runtime(), engine_.network(), engine_.settings(),
                        engine_.folders(), engine_.files(), logger},
                       [this] { return gamestate.getCurrentPage() == scenes::MENU; }),
      subscriber(engine_.runtime()), time(engine_.runtime(), netmanager, engine_.clock(), sink()),
      scoreboard(database, neighbours.gameNetwork(), logger), records(scoreboard, achievements),
      sprites(engine_.display(), engine_.folders()),
      captions(translation), widgets{.display = engine_.display(),
                                     .pressables = engine_.pressables(),
                                     .captions = captions,
                                     .log = sink()} {
    gamestate.setEventSink(&events);
    gamestate.setProgressRecords(&records);
    events.attachStore(&store);
    // The order in which a reset of progress reaches them.
    gamestate.addResetListener(store);
    gamestate.addResetListener(scoreboard);
    gamestate.addResetListener(achievements);

    director.add(scenes::BOOT,
                 [this](Group& view) { return std::make_unique<BootScene>(view, *this); });
    director.add(scenes::RESET,
                 [this](Group& view) { return std::make_unique<ResetScene>(view, *this); });
    director.add(scenes::EMPTY, [](Group& view) { return std::make_unique<EmptyScene>(view); });
}

Services::~Services() {
    // The scene goes first, while everything it refers to still stands.
    director.leave();
    gamestate.removeResetListener(achievements);
    gamestate.removeResetListener(scoreboard);
    gamestate.removeResetListener(store);
    events.attachStore(nullptr);
    gamestate.setProgressRecords(nullptr);
    gamestate.setEventSink(nullptr);
}

LogSink Services::sink() const {
    return [this](std::string_view line) { logger.log(line); };
}

} // namespace wobbletrek
