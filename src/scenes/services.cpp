/*
 * Wires the game's services together in one constructor and takes them apart in its destructor.
 * The initialiser list hands the services references to one another; where a partner is built
 * later, a service gets its address or a lambda over `this`, which must stay unused until that
 * partner exists. The constructor body then sets the links that had to wait, registers the
 * listeners of a reset and gives the director a factory for each scene. The destructor leaves the
 * scene first, then removes listeners and links while both ends still exist.
 */
#include "scenes/services.h"

#include "engine/system/environment.h"
#include "progress/migration.h"
#include "scenes/boot/boot_scene.h"
#include "scenes/empty/empty_scene.h"
#include "scenes/game/game_scene.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/names.h"
#include "scenes/reset/reset_scene.h"
#include "shell/parameters.h"

namespace wobbletrek {
namespace {

/// The language asked for with --language, else the one of the environment.
std::string language(const Engine& engine) {
    // A language from the configuration is returned as it stands; only the one found in the
    // environment is tested against chooseLanguage().
    const std::string& chosen = engine.config().language;
    if (!chosen.empty())
        return chosen;
    // The test accepts a code only when chooseLanguage() hands back that same code. A code that it
    // would replace by another is therefore turned down here, instead of being taken for a
    // language the game has.
    return preferredLanguage(Environment::current(),
                             [](std::string_view code) { return chooseLanguage(code) == code; });
}

/// A host named in the settings, empty when none is.
std::string host(const Settings& settings, std::string_view name) {
    return settings.text(name, "");
}

// The two keys come from the settings, with an empty text as the fallback, while the build name is
// a constant of the program and cannot be changed by a setting.
AnalyticsKeys analyticsKeys(const Settings& settings) {
    return {.gameKey = settings.text(setting::analyticsGameKey, ""),
            .secretKey = settings.text(setting::analyticsSecretKey, ""),
            .buildName = std::string(parameters::GAME_BUILD)};
}

} // namespace

// Members are built in the order the header declares them, whatever the order written here, so
// moving a declaration can hand a service a partner that does not exist yet. The lambdas bridge
// such gaps: `social` is built before `time`, so it gets its clock as a function that looks `time`
// up at each call. None of these lambdas may run before the member it names has been built.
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
      environment(Environment::current()), phone(spawner, sink()),
      webPopup(engine_.network(), phone, sink()), loginDialog(engine_.runtime(), webPopup),
      sharePopups(phone, engine_.alerts()),
      gameNetworkFacade(engine_.runtime(), engine_.files(), engine_.clock(),
                        engine_.config().device, sink()),
      gameNetwork(engine_.runtime(), gameNetworkFacade, engine_.config().device, engine_.settings(),
                  sink()),
      neighbours({.gameNetwork = &gameNetwork,
                  .social = &facebook,
                  .banners = &notifications,
                  .notifications = &notifications,
                  .rewards = &rewards_}),
      gamestate(database, logger, engine_.clock(), engine_.random()), whereabouts(device),
      weather({.clock = engine_.clock(),
               .files = engine_.files(),
               .logger = logger,
               .gamestate = gamestate,
               .whereabouts = whereabouts,
               .random = engine_.random()}),
      events({gamestate, database, engine_.clock(), logger, achievements, analytics}),
      analytics(analyticsProvider, analyticsKeys(engine_.settings()), logger),
      inappStore(engine_.runtime(), engine_.files(), engine_.alerts(), engine_.clock(),
                 engine_.config().device, InAppStore::coinPacks()),
      inapp(inappStore, engine_.alerts(), engine_.runtime(), logger, engine_.config().device),
      store({gamestate, database, logger, engine_.clock(), events, achievements, inapp,
             engine_.alerts(), neighbours.social(), neighbours.sounds(), texts,
             [this] { device.setGPSPosition(std::nullopt); }}),
      social({.database = database,
              .gamestate = gamestate,
              .settings = engine_.settings(),
              .texts = texts,
              .banners = notifications,
              .random = engine_.random(),
              .clock = [this](TimeForm form) { return time.getTime(form); },
              .events = [this](std::string_view name,
                               const EventDatum& datum) { events.notify(name, datum); },
              .platform = device.platform(),
              .deviceModel = device.model(),
              .deviceCode = [this] { return device.getDeviceCode(); },
              .saveScreenshot =
                  [this](std::string_view file) {
                      // The stage is asked for when the screenshot is taken, so the picture shows
                      // whatever stage is current then, not the one that stood when the services
                      // were built.
                      Display& display = engine.display();
                      return display.save(display.getCurrentStage(), file, Folder::temporary);
                  }}),
      oauth(engine_.runtime(), engine_.network(), engine_.clock()), twitterPopup(webPopup),
      twitter({.oauth = oauth,
               .network = engine_.network(),
               .files = engine_.files(),
               .popup = twitterPopup,
               .share = sharePopups,
               .logger = logger,
               .content = engine_.contentSize()}),
      graph({.runtime = engine_.runtime(),
             .net = netmanager,
             .network = engine_.network(),
             .files = engine_.files(),
             .clock = engine_.clock(),
             .opener = loginDialog,
             .logger = logger}),
      facebook({.runtime = engine_.runtime(),
                .client = graph,
                .files = engine_.files(),
                .logger = logger,
                .hostReachable =
                    [this, graphHost = host(engine_.settings(), setting::socialGraphHost)] {
                        // The host's name was read from the settings once, when the lambda was
                        // made, and is kept in it as a copy; a later change of the setting does
                        // not reach it. Whether the host can be reached is asked anew at each
                        // call.
                        return device.isHostReachable(graphHost);
                    }}),
      localNotifications(engine_.runtime(), engine_.clock(), environment, spawner),
      notifications({.runtime = engine_.runtime(),
                     .database = database,
                     .local = localNotifications,
                     .net = netmanager,
                     .network = engine_.network(),
                     .settings = engine_.settings(),
                     .clock = engine_.clock(),
                     .device = device,
                     .display = engine_.display(),
                     .translation = translation,
                     .log = sink()}),
      translation(engine_.files(), engine_.fonts(), device, engine_.missing(), language(engine_),
                  sink()),
      texts(translation), achievements({database, logger, engine_.files(), neighbours.gameNetwork(),
                                        neighbours.social(), neighbours.banners(), texts},
                                       engine_.config().device),
      achievementIcons({achievements, engine_.runtime(), engine_.network(), engine_.settings(),
                        engine_.folders(), engine_.files(), logger},
                       [this] { return gamestate.getCurrentPage() == scenes::MENU; }),
      daily(
          database, [this](TimeForm form) { return time.getTime(form); },
          [this](std::string_view name, const EventDatum& datum) { events.notify(name, datum); }),
      subscriber(engine_.runtime()), time(engine_.runtime(), netmanager, engine_.clock(), sink()),
      friends({.runtime = engine_.runtime(),
               .facebook = facebook,
               .net = netmanager,
               .files = engine_.files(),
               .folders = engine_.folders(),
               .clock = engine_.clock(),
               .random = engine_.random(),
               .gamestate = gamestate,
               .store = store,
               .records = records,
               .achievements = achievements,
               .texts = texts,
               .logger = logger,
               .platform = std::string(device.platformName()),
               .legacyObjectHost =
                   engine_.settings().text(setting::legacyObjectHost, SaveHosts{}.legacyObject),
               .hostReachable =
                   [this, graphHost = host(engine_.settings(), setting::socialGraphHost)] {
                       // This lambda carries its own copy of the host's name, separate from the
                       // one given to `facebook`, so a change to how one is found must be made to
                       // the other too.
                       return device.isHostReachable(graphHost);
                   }}),
      scoreboard(database, neighbours.gameNetwork(), logger), records(scoreboard, achievements),
      adverts(engine_.display()),
      interstitials(engine_.runtime(), engine_.display(), device, adverts, sink()),
      push(engine_.runtime(), engine_.files(), engine_.settings(), engine_.random()),
      sprites(engine_.display(), engine_.folders()),
      captions(translation), widgets{.display = engine_.display(),
                                     .pressables = engine_.pressables(),
                                     .captions = captions,
                                     .log = sink()},
      rewards_(social, daily, friends), resetDeals_([this] { social.reload(); }),
      resetDaily_([this] { daily.reset(); }), resetGameNetwork_([this] { gameNetwork.resetAll(); }),
      resetQueue_([this] { facebook.resetQueue(); }),
      resetNotifications_([this] { notifications.cancelAll(); }) {
    // `gamestate` is built before the events, the records and the weather, and the weather itself
    // takes `gamestate` by reference. Such a circle cannot be closed in the initialiser list, so
    // these links are set once both ends stand.
    gamestate.setEventSink(&events);
    gamestate.setProgressRecords(&records);
    gamestate.setSunTimes(&weather);
    gameNetwork.attach(achievements);
    // The store was given `events` by reference when it was built, so the way back from the events
    // to the store can only be set now.
    events.attachStore(&store);
    // The order in which a reset of progress reaches them.
    for (ResetListener* listener : resetListeners())
        gamestate.addResetListener(*listener);

    // The director keeps a factory, not a scene: a new scene is made from the view it passes in,
    // and gets this whole object to work with. The factories hold `this`, so they must not be
    // called once the services are gone.
    director.add(scenes::BOOT,
                 [this](Group& view) { return std::make_unique<BootScene>(view, *this); });
    director.add(scenes::RESET,
                 [this](Group& view) { return std::make_unique<ResetScene>(view, *this); });
    director.add(scenes::MENU,
                 [this](Group& view) { return std::make_unique<menu::MenuScene>(view, *this); });
    director.add(scenes::GAME,
                 [this](Group& view) { return std::make_unique<game::GameScene>(view, *this); });
    // This scene takes nothing but its view, so its factory captures nothing.
    director.add(scenes::EMPTY, [](Group& view) { return std::make_unique<EmptyScene>(view); });
    // A change to or from the whole screen reaches the layout at the next scene.
    director.setBetweenScenes([&engine = engine_] { engine.refitContent(); });
}

// The body runs before any member is destroyed, which is why the links are cut here. Members then
// go in the reverse of their declaration, so `events`, `records` and `weather` go before the
// `gamestate` that pointed to them.
Services::~Services() {
    // The scene goes first, while everything it refers to still stands.
    director.leave();
    // The list gives the same addresses as it did in the constructor, so exactly the listeners
    // added there are removed. The private reset actions are declared last and destroyed first;
    // left registered, they would leave `gamestate` with dangling pointers.
    for (ResetListener* listener : resetListeners())
        gamestate.removeResetListener(*listener);
    // The links set through pointers are cleared in the reverse of the order they were made.
    events.attachStore(nullptr);
    gamestate.setSunTimes(nullptr);
    gamestate.setProgressRecords(nullptr);
    gamestate.setEventSink(nullptr);
}

// The store, the scoreboard and the achievements listen themselves; the other five entries are
// members made from lambdas that call a service. Constructor and destructor both walk this list,
// so an entry added here is registered and removed without further change. The pointers refer to
// members and hold only as long as this object.
std::vector<ResetListener*> Services::resetListeners() {
    return {&store,        &resetDeals_,       &resetDaily_, &scoreboard,
            &achievements, &resetGameNetwork_, &resetQueue_, &resetNotifications_};
}

// The function returned holds `this`, not the logger, so it must not be called after these
// services are destroyed. The initialiser list already calls this method, first for the mixer;
// that works because `logger` is declared before it.
LogSink Services::sink() const {
    return [this](std::string_view line) { logger.log(line); };
}

} // namespace wobbletrek
