/*
 * Runs one flight from the waiting screen through the escape, the play and its results, on a phase
 * held in the shared records. Each frame mainLoop hands control to the step for that phase, then
 * updates the sky and moves the camera to the offsets the step left behind. Fingers and keys both
 * end in touchScreen, which sets the impulse the physics reads and recognises swipes; the
 * autopilot only proposes such touches. World records, seats and crew entries describe the same
 * flyers, and seatCrew brings them back into step after a change. A pause drops the main loop's
 * subscription, and resuming moves the stored times on before subscribing again. Teardown stops
 * the callbacks first and takes the world apart afterwards.
 */
#include "scenes/game/game_scene.h"

#include "progress/progression.h"
#include "scenes/game/attempt.h"
#include "scenes/game/autopilot.h"
#include "scenes/game/crash_sites.h"
#include "scenes/game/escape_banner.h"
#include "scenes/game/feeder.h"
#include "scenes/game/flight.h"
#include "scenes/game/hud.h"
#include "scenes/game/level_banner.h"
#include "scenes/game/pause_page.h"
#include "scenes/game/pickups.h"
#include "scenes/game/rescue.h"
#include "scenes/game/results_page.h"
#include "scenes/game/run_feed.h"
#include "scenes/game/run_figures.h"
#include "scenes/game/run_play.h"
#include "scenes/game/scoring.h"
#include "scenes/game/suggestion.h"
#include "scenes/game/tuning.h"
#include "scenes/game/tutorial.h"
#include "scenes/game/waves.h"
#include "scenes/names.h"
#include "scenes/services.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wobbletrek::game {
namespace {

/// Whether the held weather's word names that kind of storm.
bool stormy(const SimulationVars& sky, std::string_view kind) {
    // A substring search, so a longer description that contains the kind also matches. The two
    // tests before it keep an absent weather report or an absent condition from being read, and
    // both count as no storm.
    return sky.weatherCondition && sky.weatherCondition->condition &&
           sky.weatherCondition->condition->find(kind) != std::string::npos;
}

// The key of the frame subscription. Entering, pausing, resuming, holding the escape, restarting
// and tearing down must all use this same key, or the frame would go on running when it should
// stand still.
constexpr std::string_view MAIN_LOOP = "gameMainLoop";
/// A star fired with no more lead than this earns "almost".
constexpr double ALMOST_CAUGHT = 0.02;
// Subscribed apart from the main loop, so a flash that has begun still fades while a pause has
// dropped the main loop.
constexpr std::string_view DAMAGE_FLASH = "gameUpdateDamageAnimation";
constexpr std::string_view DAMAGE_VIGNETTE = "media/images/universal/fx/damage/fx.png";
// Multiplied into the picture: red stays whole, while green and blue keep 222/255, about 87
// percent.
constexpr Color DAMAGE_WARMTH{255, 222, 222};
constexpr Color DAMAGE_BERRY{238, 66, 102};
constexpr Millis CURTAIN_TIME = 500;
constexpr double FIGURE_SCALE = 3.5;
/// The chance per frame that a held finger puffs the engine.
constexpr double PROPULSION_CHANCE = 0.7;
// In milliseconds from touch to release. checkDash refuses only what is longer, so a stroke of
// exactly 750 still counts as a swipe.
constexpr Millis DASH_MAX_DURATION = 750;
/// How far a key's swipe strokes, as a share of the content's shorter side: twice the shortest
/// dash.
constexpr double KEY_SWIPE_SHARE = 0.2;
/// The autopilot steers for items no higher or lower than this share of the screen from its edge,
/// holds the hero within this share either side of its aim, and leaves some frames between swipes.
constexpr double AUTOPILOT_TOP = 0.12;
constexpr double AUTOPILOT_SLACK = 0.04;
constexpr int AUTOPILOT_SWIPE_WAIT = 15;
/// The chance per frame that the casual pilot notices a full star meter: about ten seconds late.
constexpr double CASUAL_SWIPE_CHANCE = 1.0 / 300;
/// The share of its energy below which the expert spends a crystal.
constexpr double EXPERT_CRYSTAL_ENERGY = 0.7;
/// An item this far behind the hero on the screen can still be taken.
constexpr double AUTOPILOT_REACH = 20;

// Gives the driver its word for the phase through report. A new phase needs a case here: anything
// the switch does not name falls through to the waiting screen's word.
std::string_view phaseName(GamePhase phase) {
    switch (phase) {
    case GamePhase::touchtostart:
        return "touchtostart";
    case GamePhase::escaping:
        return "escaping";
    case GamePhase::playing:
        return "playing";
    case GamePhase::captured:
        return "captured";
    case GamePhase::destroyed:
        return "destroyed";
    case GamePhase::paused:
        return "paused";
    case GamePhase::gameover:
        return "gameover";
    case GamePhase::tutorial:
        return "tutorial";
    }
    return "touchtostart";
}

// True in the two phases in which the hero is flown freely and can be hit. The escape is not among
// them, although a finger already lifts the hero there, so code that must cover it names that
// phase too.
bool flying(GamePhase phase) {
    return phase == GamePhase::playing || phase == GamePhase::tutorial;
}

/// Walks a layer from the last child to the first, as emptying and pausing it do.
template <class Function>
void eachChildBackwards(Group* layer, Function function) {
    // A layer may be null, because the destroy callbacks in createWorld clear their pointers;
    // callers rely on this test instead of checking for themselves.
    if (!layer)
        return;
    // Walking from the end keeps removal simple: taking out the current child does not shift the
    // ones still to be visited.
    auto children = layer->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        function(**it);
}

// Removes the children and leaves the layer itself in place. Each child is disposed of while it is
// still attached, and detached afterwards.
void empty(Group* layer) {
    eachChildBackwards(layer, [&](DisplayObject& child) {
        child.dispose();
        child.removeSelf();
    });
}

} // namespace

/// What only the scene's own operations touch.
struct GameScene::Impl {
    explicit Impl(Services& services)
        : particles(services.engine.runtime(), services.engine.display(), services.sprites,
                    services.engine.random()) {}

    // The one particle source of the scene, handed to the figures, the fire layer, the tutorial,
    // the level banner, the crash sites and the feeder.
    WorldParticles particles;
    Group* root = nullptr;
    Rect* touchLayer = nullptr;
    Rect* flashCurtain = nullptr;
    /// The red of a hit: a red veil that darkens the picture, and a red glow round its edges.
    Group* damageOverlay = nullptr;
    // True exactly while the flash's frame handler is subscribed. damageFlash reads it to avoid
    // subscribing twice, and updateDamageAnimation clears it on unsubscribing, so the two must
    // change together.
    bool damageFlashing = false;
    /// Brings the next flash of a storm; none under a calm sky.
    Timer lightning;
    /// What the chase bar was last given: the lead over the mothership, 1 and more far ahead.
    double chaseShown = 1;
    Rect* fadeCurtain = nullptr;
    std::unique_ptr<SuggestionHeader> suggestionHeader;
    std::unique_ptr<EscapeBanner> escapeBanner;
    // The gate for every kind of input: the touch layer, the keys and the autopilot all look at
    // it. Whoever closes it, as a pause or a loss does, needs a path that opens it again.
    bool touchEnabled = false;
    // Set once the opening curtain has lifted and cleared on exit. The driver is told the scene is
    // ready only while this and touchEnabled both hold.
    bool ready = false;
    // Lets exitScene run only once, and tells the destructor that the teardown belongs to the
    // closing curtain's callback.
    bool exiting = false;
    Listener touchListener;
    Listener keyListener;
    Listener systemListener;
    // What resetRecords last read from the saved progress. It is refreshed on each restart, so the
    // bests and levels in it belong to the attempt now being flown.
    RunStart start;
    /// The key that climbs is down, as a finger is held.
    bool climbKeyHeld = false;

    // The memory of the last touch in play, for the swipes.
    std::optional<Millis> startTime, endTime;
    // Positions that go with the two times above. They survive from one touch to the next, and
    // checkDash answers with no swipe until all four have been filled.
    std::optional<Vec2> startAt, endAt;

    // The autopilot.
    bool autopilotStarted = false;
    // Whether the autopilot's last proposed touch left its finger on the screen. It is kept apart
    // from isImpulsing, which a pause or a loss clears on its own.
    bool fingerDown = false;
    // Frames the casual pilot still lets pass before it corrects its height, drawn anew each time
    // it presses or lifts its finger.
    int lateFrames = 0;
    /// Frames until the next swipe, so that one that missed is not repeated every frame.
    int swipeWait = 0;
};

// Builds in the order of need: groups, records, interface parts, world, run parts, and last the
// curtains and the start of the frame loop. Parts made later read what the earlier ones filled in,
// so moving a step up can leave it with empty records or a missing layer.
GameScene::GameScene(Group& view, Services& services)
    : Scene(view), services_(services), content_{services.engine.display().contentWidth(),
                                                 services.engine.display().contentHeight()},
      crew_(std::make_unique<Crew>()), impl_(std::make_unique<Impl>(services)) {
    // The run's effects are decoded while the scene builds, not at their first play.
    services_.mixer.prefetchSounds();
    Display& display = services_.engine.display();
    GameVars& v = vars();
    // The settings show volume in whole steps, so a channel volume of 0.73 becomes level 7.
    v.musicLevel = static_cast<int>(math::round(services_.mixer.getChannelVolume("music01") * 10));
    v.soundLevel = static_cast<int>(math::round(services_.mixer.getChannelVolume("sounds") * 10));

    impl_->root = &display.newGroup(view);
    layers_.world = &display.newGroup(*impl_->root);
    layers_.input = &display.newGroup(*impl_->root);
    layers_.overlay = &display.newGroup(*impl_->root);
    layers_.popup = &display.newGroup(*layers_.overlay);
    // Must come before the HUD, the level banner and the world: they read the star level, the
    // flight team and the current level that this fills in.
    resetRecords();
    records_.simulationVars.weatherCondition = services_.gamestate.getWeatherCondition();
    records_.simulationVars.simulationLevel = services_.gamestate.getSimulationSelected();
    impl_->damageOverlay = &display.newGroup(*layers_.overlay);
    // A hit warms the whole picture a little and closes a berry vignette round its edges: the
    // middle, where the hero flies, stays readable, and it shows by day and by night alike.
    Rect& veil = display.newRect(*impl_->damageOverlay, 0, 0, content_.width, content_.height);
    veil.setColor(DAMAGE_WARMTH);
    veil.setBlendMode(BlendMode::multiply);
    Image& glow = display.newImageRect(*impl_->damageOverlay, DAMAGE_VIGNETTE, content_.width,
                                       content_.height);
    glow.setPosition(content_.width / 2, content_.height / 2);
    glow.setColor(DAMAGE_BERRY);
    impl_->damageOverlay->setTransparency(0);
    // Above the popups, below the curtains.
    hud_ = std::make_unique<Hud>(display, *layers_.overlay, impl_->start.starLevel,
                                 guarded([this](double fraction) {
                                     // The figure looks worried when the energy runs low.
                                     if (Character* figure = hero())
                                         figure->energy = fraction;
                                 }));
    impl_->suggestionHeader = std::make_unique<SuggestionHeader>(
        display, *layers_.overlay, services_.translation, services_.gamestate, services_.database);
    impl_->escapeBanner = std::make_unique<EscapeBanner>(
        display, *layers_.overlay, services_.translation, services_.engine.runtime());
    tutorial_ = std::make_unique<Tutorial>(*this, *layers_.overlay, impl_->particles);
    // The banner takes the pilot who leads the flight team. The test for an empty team comes first
    // because front() on an empty container is undefined; pilot 1 stands in then.
    levelBanner_ = std::make_unique<LevelBanner>(services_, *layers_.overlay, figureServices(),
                                                 impl_->particles,
                                                 v.flightTeam.empty() ? 1 : v.flightTeam.front());
    rescue_ = std::make_unique<Rescue>(*this);

    // updateWorldSimulation returns early without a world, and createMilestones places nothing
    // without one, so the world has to be made before both.
    createWorld();
    updateWorldSimulation();
    createMilestones();
    pausePage_ = std::make_unique<PausePage>(*this);
    plugRun();

    // The interface the scene itself needs: the touch layer and the two curtains.
    impl_->touchLayer = &display.newRect(*layers_.input, 0, 0, content_.width, content_.height);
    // On these objects 0 means unseen and 1 means opaque. The layer draws nothing, and the
    // hit-testable flag is what still lets it receive touches.
    impl_->touchLayer->setTransparency(0);
    impl_->touchLayer->setHitTestable(true);
    // The gate is read at each event, not when the listener is added. Answering false leaves the
    // touch unhandled while play is closed to the player.
    impl_->touchListener = impl_->touchLayer->touch.add(guarded([this](const TouchEvent& event) {
        if (!impl_->touchEnabled)
            return false;
        touchScreen(event);
        return true;
    }));
    impl_->keyListener = services_.engine.runtime().key.add(
        guarded([this](const KeyEvent& event) { return keyGesture(event); }));
    impl_->flashCurtain = &display.newRect(*layers_.overlay, 0, 0, content_.width, content_.height);
    impl_->flashCurtain->setColor(WHITE);
    impl_->flashCurtain->setTransparency(0);
    impl_->fadeCurtain = &display.newRect(*layers_.overlay, 0, 0, content_.width, content_.height);
    impl_->fadeCurtain->setColor(BLACK);
    // Starts opaque, so nothing built so far is seen until enterScene fades it out.
    impl_->fadeCurtain->setTransparency(1);
    // Above the HUD and the pause page, below the curtains.
    results_ = std::make_unique<ResultsPage>(*this, onlineNetworks(services_));
    pausePage_->setResultsBack(guarded([this] { results_->touchLevels(); }));
    // The results page was added to the same group after the curtains and would lie over them.
    // Inserting both again moves them to the top, the black one last so that it also covers the
    // white.
    layers_.overlay->insert(*impl_->flashCurtain);
    layers_.overlay->insert(*impl_->fadeCurtain);

    // Comes last because it subscribes the frame loop and resets every part, which needs them all
    // in place.
    enterScene();
}

GameScene::~GameScene() {
    // A scene left without its exit (the end of the game) still lets go of what it made.
    if (!impl_->exiting)
        teardown();
}

const RunStart& GameScene::runStart() const {
    return impl_->start;
}

Millis GameScene::now() const {
    return services_.engine.runtime().now();
}

DisplayObject* GameScene::flashCurtain() const {
    return impl_->flashCurtain;
}

const EscapeBanner* GameScene::escapeBanner() const {
    return impl_->escapeBanner.get();
}

const SuggestionHeader& GameScene::suggestionHeader() const {
    return *impl_->suggestionHeader;
}

void GameScene::setTouchEnabled(bool on) {
    impl_->touchEnabled = on;
}

// Null in several ordinary cases: the record has gone from the world, the world has not made its
// figure yet, or the figure is of another kind. The handle is weak and the figure can come and go,
// so ask again on each use and do not keep the pointer.
Character* GameScene::hero() const {
    WorldObject* record = heroObject_.get();
    return record ? dynamic_cast<Character*>(record->displayObject()) : nullptr;
}

Mothership* GameScene::mothership() const {
    WorldObject* record = mothershipObject_.get();
    return record ? dynamic_cast<Mothership*>(record->displayObject()) : nullptr;
}

std::vector<Flyer>& GameScene::wingmen() {
    return crew_->wingmen;
}

int GameScene::getFriendPilotsAmount() const {
    return crew_->flyingWingmen();
}

FeedTarget* GameScene::feedTarget() const {
    return dynamic_cast<FeedTarget*>(feeder_.get());
}

// With the powers part in place it owns the change of state. Without it only the boost flag is
// kept, because the star still has to be known as fired; the other powers are then ignored.
void GameScene::switchPower(PowerFlag kind, bool on) {
    if (powers_)
        powers_->setCharacterPhase(kind, on);
    else if (kind == PowerFlag::boost)
        vars().onBoost = on;
}

void GameScene::crystalAnimation(int type) {
    if (powers_)
        powers_->crystalAnimation(type);
}

std::optional<Vec2> GameScene::heroOnScreen() const {
    const Character* figure = hero();
    if (!figure)
        return std::nullopt;
    return figure->localToContent();
}

// The waves can be made by the world before plugRun has filled weapons_, so each callback looks
// for it at the moment of the call. A hit also needs a flying phase: a shot that lands while the
// hero is already being captured costs nothing.
WeaponCallbacks GameScene::weaponCallbacks() {
    return {.seek = guarded([this](std::string_view kind, Vec2 at, std::optional<double> angle) {
                return weapons_ ? weapons_->seek(kind, at, angle) : SeekAnswer{};
            }),
            .check = guarded([this](Vec2 at, std::string_view kind, std::optional<double> angle) {
                return weapons_ ? weapons_->check(at, kind, angle) : Struck::nothing;
            }),
            .hit = guarded(
                [this](Vec2 at, double damage, std::string_view kind, std::optional<double> angle) {
                    if (weapons_ && flying(vars().game_phase))
                        weapons_->hit(at, damage, kind, angle);
                })};
}

FigureServices GameScene::figureServices() {
    return {.runtime = services_.engine.runtime(),
            .display = services_.engine.display(),
            .sprites = services_.sprites,
            .random = services_.engine.random(),
            .mixer = services_.mixer,
            .density = {services_.device.getImageSuffix(), services_.device.getImageScale()},
            .powerLevel = [this](std::string_view kind) {
                return services_.gamestate.getItemPower(kind);
            }};
}

// Shared by the leader and the wingmen, which is why they all wear the colour of the player's
// rank. The particle layer is read at this moment, so the layer's world object has to be created
// before the first figure.
Character& GameScene::makeFigure(Group& parent, int pilot) {
    const Rank rank = services_.gamestate.getPlayerRank();
    Character& figure =
        parent.add<Character>(figureServices(), standardFigures(), impl_->particles,
                              CharacterOptions{.identifier = pilot,
                                               .particleLayer = layers_.particles,
                                               .customColor = rankColor(rank.rank)});
    figure.setScale(FIGURE_SCALE);
    figure.setReferencePoint(ReferencePoint::center);
    return figure;
}

// World building.

void GameScene::createWorld() {
    // The world starts at the left edge of the current level: level 3 begins two level widths
    // along. Its levels come first, then the two drawing layers, the hero and the mothership.
    GameVars& v = vars();
    Services& s = services_;
    World& world = layers_.world->add<World>(
        WorldParts{.display = s.engine.display(),
                   .runtime = s.engine.runtime(),
                   .weather = s.weather,
                   .gamestate = s.gamestate,
                   .whereabouts = s.whereabouts,
                   .clock = s.worldClock,
                   .sprites = s.sprites,
                   .logger = s.logger,
                   .random = s.engine.random(),
                   .density = {s.device.getImageSuffix(), s.device.getImageScale()},
                   .mixer = &s.mixer},
        (v.current_level - 1) * parameters::LEVEL_WIDTH);
    world_ = &world;
    createLevels();
    // The layers first: the figures draw their trails and missiles into them.
    // The trails at the hero's depth, along the whole run.
    const double W = content_.width, H = content_.height;
    // The world may call create again with another group. A layer that still exists is moved into
    // it with all it holds; only after destroy has cleared the pointer is a new one made. The
    // enormous xMax keeps the box in view for the whole run.
    world.parallax().addObject({.create = guarded([this](Group& group) -> DisplayObject* {
                                    if (!layers_.particles)
                                        layers_.particles = &group.add<Group>();
                                    else
                                        group.insert(*layers_.particles);
                                    services_.log("CREATO LIVELLO PARTICELLE OGGETTI!");
                                    return layers_.particles;
                                }),
                                .destroy = guarded([this] {
                                    services_.log("DISTRUTTO LIVELLO PARTICELLE OGGETTI!");
                                    empty(layers_.particles);
                                    layers_.particles = nullptr;
                                }),
                                .x = v.world_X_offset,
                                .y = 0,
                                .z = characterArea.depth,
                                .xMin = v.world_X_offset,
                                .xMax = v.world_X_offset + 1e20 * W,
                                .yMin = -W,
                                .yMax = W});
    // Pinned to a box one screen in size, unlike the trails, which lie along the run. The waves
    // are built with the layer since they hold on to it, and a moved layer keeps the waves it has.
    world.parallax().addObject({.create = guarded([this](Group& group) -> DisplayObject* {
                                    if (!layers_.shooting) {
                                        FireLayer& layer = group.add<FireLayer>(impl_->particles);
                                        layers_.shooting = &layer;
                                        // The waves fire into this layer: they live as long as it.
                                        waves_ = std::make_unique<Waves>(
                                            WaveParts{.records = records_,
                                                      .world = world_->parallax(),
                                                      .layer = layer,
                                                      .figures = figureServices(),
                                                      .callbacks = weaponCallbacks(),
                                                      .random = services_.engine.random(),
                                                      .hero = [this] { return heroOnScreen(); }});
                                    } else {
                                        group.insert(*layers_.shooting);
                                    }
                                    return layers_.shooting;
                                }),
                                .destroy = guarded([this] {
                                    // The waves go first, while the layer they fire into still has
                                    // its contents; emptying it before would pull objects from
                                    // under them.
                                    waves_.reset();
                                    empty(layers_.shooting);
                                    layers_.shooting = nullptr;
                                }),
                                .x = 0,
                                .y = H,
                                .z = 2 * characterArea.depth,
                                .xMin = 0,
                                .xMax = W,
                                .yMin = H,
                                .yMax = 2 * H,
                                .mode = WorldMode::pinned});
    addHero();

    // The mothership: its box is tiny until its figure gives it its size.
    const double depth = mothershipArea.depth;
    // The world size that covers one unit on the screen at the mothership's depth. With a scaling
    // of 0.25 it is 4, so the first box reaches 4 to either side of the centre.
    const double m = 1 / world.parallax().getScaling(depth);
    const double mx = v.world_X_offset + mothershipArea.xoffset;
    const double my = mothershipArea.yoffset * 0.5;
    // The create callback needs the record that addObject only returns afterwards. Both share this
    // weak handle, which is filled after the call. If the figure is made during addObject the
    // handle is still empty, hence the null tests in the callbacks.
    auto holder = std::make_shared<Weak<WorldObject>>();
    mothershipObject_ = world.parallax().addObject(
        {.create = guarded([this, m, holder](Group& group) -> DisplayObject* {
             services_.log("CREATA MOTHERSHIP!");
             Mothership& ship = group.add<Mothership>(figureServices(), m);
             ship.setReferencePoint(ReferencePoint::center);
             if (WorldObject* record = holder->get()) {
                 const double w = ship.getWidth() / 2, h = ship.getHeight() / 2;
                 record->xMin = record->x - w;
                 record->xMax = record->x + w;
                 record->yMin = record->y - h;
                 record->yMax = record->y + h;
             }
             // A figure made while play is already under way would otherwise come up with its
             // first expression and not the chase's angry one.
             if (flying(vars().game_phase))
                 ship.setExpression(Expression::angry);
             return &ship;
         }),
         .destroy = guarded([this, holder] {
             services_.log("DISTRUTTA MOTHERSHIP!");
             if (WorldObject* record = holder->get())
                 if (DisplayObject* figure = record->displayObject())
                     figure->dispose();
         }),
         .x = mx,
         .y = my,
         .z = depth,
         .xMin = mx - m,
         .xMax = mx + m,
         .yMin = my - m,
         .yMax = my + m,
         .group = "mothership",
         .lifecycle = -1,
         .mode = WorldMode::keep});
    *holder = mothershipObject_;
}

void GameScene::createMilestones() {
    // Old sites go before the early return, so a restart into the tutorial does not keep those of
    // the last attempt. The part itself is built once and reused by later attempts.
    if (crashSites_)
        crashSites_->clear();
    if (!world_ || vars().onTutorial)
        return;
    if (!crashSites_)
        crashSites_ = std::make_unique<CrashSites>(services_, world_->parallax(), figureServices(),
                                                   impl_->particles, content_);
    crashSites_->place(vars().world_X_offset, vars().current_level);
}

void GameScene::createLevels() {
    const GameVars& v = vars();
    // Keeps two stretches of the run in the world: the one being flown and the one behind it,
    // numbered by count_levels and the next number. restartGame deletes these same two numbers.
    world_->createLevel(v.count_levels, v.current_level, v.next_level);
    // The tutorial has no way onward, so its second stretch repeats the same level instead of
    // asking for the next.
    if (v.onTutorial) {
        world_->createLevel(v.count_levels + 1, v.current_level, v.next_level);
        return;
    }
    // What follows the next level depends on the conditions one stretch further on, so they are
    // built with count_levels + 1. With current 4 and next 5, this finds the level that the
    // stretch for 5 will name as its successor.
    const int after = services_.gamestate.getNextLevel(
        v.next_level, levelConditions(v, v.count_levels + 1, impl_->start.bests));
    world_->createLevel(v.count_levels + 1, v.next_level, after);
}

void GameScene::addHero() {
    // Makes the leader in every place that knows it: the world record, the velocity, the seat and
    // the crew entry. seatCrew comes last because it joins the crew entry to the seat by pilot
    // number and needs both.
    const GameVars& v = vars();
    const double W = content_.width;
    const double x = v.world_X_offset + characterArea.xoffset;
    const double y = characterArea.yoffset;
    const int pilot = services_.gamestate.getSelectedPilot();
    auto holder = std::make_shared<Weak<WorldObject>>();
    heroObject_ = world_->parallax().addObject(
        {.create = guarded(
             [this, pilot](Group& group) -> DisplayObject* { return &makeFigure(group, pilot); }),
         .destroy = guarded([holder] {
             if (WorldObject* record = holder->get())
                 if (DisplayObject* figure = record->displayObject())
                     figure->dispose();
         }),
         .x = x,
         .y = y,
         .z = characterArea.depth + 1,
         .xMin = x - 0.25 * W,
         .xMax = x + 0.25 * W,
         .yMin = y - 0.25 * W,
         .yMax = y + 0.25 * W,
         .group = "character",
         .lifecycle = -1,
         .mode = WorldMode::keep});
    *holder = heroObject_;
    heroVelocity_ = 0;
    // Kept in the records next to the crew's own entry, so that other parts can tell who set out
    // as leader.
    records_.leaderPilot = pilot;
    seats_.push_back(std::make_unique<FlyerFigure>(world_->parallax(), *heroObject_.get(), pilot));
    crew_->hero = {.record = {.x = x, .y = y, .pilot = pilot}, .figure = nullptr};
    seatCrew();
}

// Answers the wingman's place in the crew counted from 1, or 0 when there is no leader or world to
// form up on.
int GameScene::createFriend(int pilot, double xStart) {
    WorldObject* leader = heroObject_.get();
    if (!leader || !world_)
        return 0;
    // Takes the lowest free place in the formation. With places 1 and 3 held the newcomer gets 2,
    // so a gap left by a lost wingman is filled before the formation grows longer.
    int slot = 1;
    while (std::ranges::any_of(crew_->wingmen,
                               [&](const Flyer& w) { return w.record.position == slot; }))
        ++slot;
    const double width = leader->xMax - leader->xMin;
    const double height = leader->yMax - leader->yMin;
    // Between 1 and 1.75 times the leader's height, so the wingmen do not line up exactly.
    const double lift = (1 + 0.75 * services_.engine.random().random()) * height;
    // Each place lies one leader's width further back, even places on the positive side and odd
    // ones on the negative. Place 2 behind a leader of 100 by 100 with a draw of 0.4 gets offsets
    // -200 and 130. Energy moves by a fifth per point of the pilot's stat: 2 gives 1.4 times the
    // base, and -5 stops at the floor of 0.1.
    FriendPilot flight{
        .xOffset = -slot * width,
        .yOffset = slot % 2 == 0 ? lift : -lift,
        .delay = 100.0 * static_cast<double>(crew_->wingmen.size() + 1),
        .yVelocity = heroVelocity_,
        .position = slot,
        .pilot = pilot,
        .isAlive = true,
        .friendEnergy =
            characterArea.base_energy *
            std::max(0.1, 1 + 0.2 * services_.gamestate.getPilotStat(pilot, "energy").value_or(0))};
    // The start lies xStart from the leader, negative when the team flies in from behind. The
    // formation offset is held in the record for flyWingman to work with.
    flight.x = leader->x + xStart;
    flight.y = leader->y + flight.yOffset;
    // The entry exists before the world can make its figure.
    crew_->wingmen.push_back({.record = flight});
    const std::size_t index = crew_->wingmen.size() - 1;
    auto holder = std::make_shared<Weak<WorldObject>>();
    WorldObject* made = world_->parallax().addObject(
        {.create = guarded([this, pilot, holder](Group& group) -> DisplayObject* {
             Character& figure = makeFigure(group, pilot);
             // A wingman who joins while the leader is shielded or cloaked starts with the same
             // protection. The shield is asked first, so only one of the two is shown.
             if (vars().onShield)
                 figure.startShield(60000);
             else if (vars().onCloak)
                 figure.startCloak(60000);
             // The world can make this figure more than once. The created mark lets it greet only
             // the first time; a figure made again later stays silent.
             for (Flyer& w : crew_->wingmen)
                 if (w.record.pilot == pilot && !w.record.created) {
                     w.record.created = true;
                     figure.speak("voiceE");
                 }
             return &figure;
         }),
         .destroy = guarded([holder] {
             if (WorldObject* record = holder->get())
                 if (DisplayObject* figure = record->displayObject())
                     figure->dispose();
         }),
         .x = flight.x,
         .y = flight.y,
         .z = leader->z,
         .xMin = leader->xMin + xStart,
         .xMax = leader->xMax + xStart,
         .yMin = leader->yMin + flight.yOffset,
         .yMax = leader->yMax + flight.yOffset,
         .group = "friend",
         .lifecycle = -1,
         .mode = WorldMode::keep});
    *holder = made;
    // The seat has to exist before seatCrew looks it up by pilot, otherwise the new crew entry
    // would keep an empty figure.
    seats_.push_back(std::make_unique<FlyerFigure>(world_->parallax(), *made, pilot));
    seatCrew();
    return static_cast<int>(index + 1);
}

void GameScene::updateWorldSimulation() {
    GameVars& v = vars();
    const double shown = shownDistance(v.distance_covered);
    // Time of day follows progress: each level adds LEVEL_TIME_DIFFERENCE minutes, and a part of a
    // level its share. Were that 60, level 3 half flown would give 2.5 times 60, or 150 minutes.
    v.time_offset =
        static_cast<int>(math::round((v.selected_level - 1 + shown / parameters::LEVEL_DISTANCE) *
                                     parameters::LEVEL_TIME_DIFFERENCE));
    // Splits the offset into hours and minutes, 150 into 2 and 30. Rounding down keeps the minutes
    // between 0 and 59 even for a negative offset: -30 becomes -1 hour and 30 minutes.
    const int hours = static_cast<int>(std::floor(v.time_offset / 60.0));
    if (!world_)
        return;
    world_->setCurrentTimeOffset(hours, v.time_offset - hours * 60);
    // A crystal's effect sets only the parts of the sky it has a value for. The others are left
    // alone, so an absent value must not be passed on as zero.
    const CrystalSky sky = crystalSky(v.crystalPowers, now());
    if (sky.lightIntensity)
        world_->parallax().setLightIntensity(*sky.lightIntensity);
    if (sky.freezing && rescue_)
        rescue_->emitFreezeDust();
    if (sky.airDensity)
        world_->parallax().setAirDensity(*sky.airDensity);
}

// Entry and exit.

void GameScene::enterScene() {
    GameVars& v = vars();
    services_.gamestate.setCurrentPage(scenes::GAME);
    PowerLevels levels;
    // The item levels are read once here and kept for the run. startGame needs them to enter a
    // start bonus under its level.
    for (const auto& [type, kind] : {std::pair{ItemType::star, "star"},
                                     {ItemType::shield, "shield"},
                                     {ItemType::cloak, "cloak"},
                                     {ItemType::magnet, "magnet"},
                                     {ItemType::life, "life"}}) {
        levels.setLevel(type, services_.gamestate.getItemPower(kind));
        services_.log("POWER LEVEL " + std::string(kind) + " -> " +
                      utils::numberText(levels.level(type)));
    }
    v.power_levels = levels;
    resetAll();
    world_->moveCamera({v.world_X_offset, 0, -parameters::MAX_CAMERA_DISTANCE});
    impl_->systemListener = services_.engine.runtime().system.add(
        guarded([this](const SystemEvent& event) { onSystemEvent(event); }));
    // From the first run on, a suspend may schedule the reminders.
    services_.notifications.enable();
    services_.mixer.setChannelVolume("ambient", services_.mixer.getChannelVolume("ambient"));
    services_.mixer.fadeIn("ambient", 1000);
    playAmbient();
    // Subscribed before the curtain lifts, so the mothership already rolls behind it. Touches stay
    // shut until readyGame runs at the end of the fade.
    services_.subscriber.subscribeToEvent(
        MAIN_LOOP, guarded([this](const FrameEvent& event) { mainLoop(event); }));
    services_.transition.to(*impl_->fadeCurtain, {.time = CURTAIN_TIME,
                                                  .alpha = 0,
                                                  .transition = easing::inOutQuad,
                                                  .onComplete = guarded([this] { readyGame(); })});
}

void GameScene::playAmbient() {
    GameVars& v = vars();
    const std::string loop = services_.gamestate.getLoopIndex(v.selected_level);
    // A level without a loop of its own leaves the present one playing, and one that shares the
    // loop does not start it over.
    if (loop.empty() || loop == v.current_loop_index)
        return;
    services_.mixer.play(loop, {.channel = "ambient", .loops = SoundOptions::FOREVER});
    v.current_loop_index = loop;
}

void GameScene::readyGame() {
    impl_->flashCurtain->setTransparency(0);
    impl_->touchEnabled = true;
    impl_->ready = true;
    pausePage_->enablePauseButton();
}

void GameScene::exitScene(std::string_view scene) {
    // Two buttons or a late callback can both ask to leave. The first request wins and the later
    // ones are dropped, the scene they name included.
    if (impl_->exiting)
        return;
    impl_->exiting = true;
    impl_->touchEnabled = false;
    impl_->ready = false;
    // Modes earned but not yet unlocked are settled before the scene goes, since the marks for
    // them live in this run's records.
    unlockPendingModes();
    for (const char* channel : {"music01", "music02", "ambient", "effects"})
        services_.mixer.fadeOut(channel, CURTAIN_TIME);
    // The name is copied into a string because the view passed in may not outlive the fade. On
    // completion the parts are taken down first and the director is asked last; a scene it does
    // not know becomes the empty one.
    services_.transition.to(*impl_->fadeCurtain,
                            {.time = CURTAIN_TIME,
                             .alpha = 1,
                             .transition = easing::inOutQuad,
                             .onComplete = guarded([this, name = std::string(scene)] {
                                 teardown();
                                 services_.transition.reset();
                                 services_.director.changeScene(services_.director.knows(name)
                                                                    ? name
                                                                    : std::string(scenes::EMPTY));
                             })});
}

void GameScene::teardown() {
    // Everything that could still call into the scene is stopped first: subscriptions, listeners,
    // the rescue, the lightning and the banner. Only then are records, seats and world let go, so
    // no frame or timer meets a half-dismantled world.
    services_.subscriber.unsubscribeToEvent(MAIN_LOOP);
    services_.subscriber.unsubscribeToEvent(DAMAGE_FLASH);
    impl_->systemListener.cancel();
    impl_->touchListener.cancel();
    impl_->keyListener.cancel();
    impl_->touchEnabled = false;
    if (rescue_)
        rescue_->cancel();
    impl_->lightning.cancel();
    if (levelBanner_)
        levelBanner_->cancel();
    if (tutorial_)
        tutorial_->hints().stopAnimation();
    impl_->escapeBanner.reset();
    // The handles, the crew and the seats point into the world, so they are emptied before it is
    // disposed of.
    heroObject_.reset();
    mothershipObject_.reset();
    *crew_ = Crew{};
    seats_.clear();
    if (crashSites_)
        crashSites_->clear();
    crashSites_.reset();
    if (world_) {
        world_->dispose();
        world_->removeSelf();
        // The null pointer is what updateWorldSimulation, mainLoop, seatCrew and the lightning
        // timer test to learn that there is no world.
        world_ = nullptr;
    }
    // The first two layers can already be null here, cleared by their own destroy callbacks, and
    // empty accepts that.
    empty(layers_.particles);
    empty(layers_.shooting);
    empty(layers_.popup);
    pausePage_->dispose();
    if (results_)
        results_->dispose();
    for (const std::string& channel : services_.device.getMusicChannels())
        services_.mixer.stop(channel);
    for (const std::string& channel : services_.device.getSoundChannels())
        services_.mixer.stop(channel);
    // Flying turns the idle timer off to keep the screen lit. It must be given back on every way
    // out, or the device would not dim after the game.
    services_.phone.setIdleTimer(true);
}

void GameScene::onSystemEvent(const SystemEvent& event) {
    // A pause page that is already on its way out keeps its buttons shut when the game comes back.
    if (event.type == SystemEvent::Type::resume && !pausePage_->leaving())
        buttons_.enable();
    if (event.type != SystemEvent::Type::suspend)
        return;
    const GamePhase phase = vars().game_phase;
    // Only a flight or an escape needs a pause; on the waiting screen and after the end there is
    // nothing to lose. Touches closed here are opened again by resumeGame.
    if (flying(phase) || phase == GamePhase::escaping) {
        impl_->touchEnabled = false;
        pauseGame();
    }
    services_.phone.setIdleTimer(true);
}

void GameScene::quitGame() {
    services_.gamestate.setTargetPage(3);
    exitScene(scenes::MENU);
}

// The start of an attempt, its escape and its hand-over to play.

void GameScene::resetRecords() {
    // The start is read first because resetGame builds the records from it.
    impl_->start = runStartFrom(services_.gamestate, services_.scoreboard);
    resetGame(records_, impl_->start, services_.engine.random());
    services_.log("LEVEL MAX PLACEHOLDERS --> #" +
                  utils::numberText(records_.placeholdersVars.maxInLevel));
}

void GameScene::resetAll() {
    GameVars& v = vars();
    if (hud_)
        hud_->setOpacity(0);
    if (tutorial_) {
        tutorial_->suggestion().hide();
        tutorial_->hints().stopAnimation();
    }
    CrystalPowers& crystals = v.crystalPowers;
    // The end time doubles as the sign that a regeneration is running, so the figure is stopped
    // before the times are cleared.
    if (crystals.regenerationEndTime)
        if (Character* figure = hero())
            figure->stopRegeneration();
    crystals.regenerationStartTime.reset();
    crystals.regenerationEndTime.reset();
    crystals.freezeStartTime.reset();
    crystals.freezeEndTime.reset();
    crystals.explodeStartTime.reset();
    // Puts both figures back to where the escape begins. The mothership waits at half its flying
    // height, and updateEscape later takes it to the full one.
    if (WorldObject* record = heroObject_.get())
        record->move(v.world_X_offset + characterArea.xoffset, characterArea.yoffset);
    if (WorldObject* record = mothershipObject_.get())
        record->move(v.world_X_offset + mothershipArea.xoffset, mothershipArea.yoffset * 0.5);
    world_->moveCamera({v.world_X_offset, 0, -parameters::MAX_CAMERA_DISTANCE});
    if (Character* figure = hero()) {
        // The hero stays unseen on the waiting screen and is shown again by escapeFromMothership.
        figure->setTransparency(0);
        figure->reset();
    }
    heroVelocity_ = 0;
    if (Mothership* ship = mothership())
        ship->setExpression(Expression::relaxed);
    // Cancelled before it may be armed, since armLightning renews itself and two chains would
    // double the flashes. Storms need a simulation level above day and night alone.
    impl_->lightning.cancel();
    if (records_.simulationVars.simulationLevel > parameters::SIMULATION_DAYNIGHT &&
        (stormy(records_.simulationVars, "thunderstorm") ||
         stormy(records_.simulationVars, "hurricane")))
        armLightning();
    services_.mixer.play("MOTHERSHIP_SINGING_SOUND_INDEX",
                         {.channel = "mothership", .loops = SoundOptions::FOREVER});
    if (impl_->escapeBanner)
        impl_->escapeBanner->animate();
}

void GameScene::mothershipRolling(const FrameEvent& event) {
    const double t = event.time;
    // A slow bob of one percent of yoffset round the waiting height. The factor 0.003 per
    // millisecond makes one bob last about 2.1 seconds.
    if (WorldObject* record = mothershipObject_.get())
        record->move(record->x, mothershipArea.yoffset * 0.5 +
                                    mothershipArea.yoffset * 0.01 * std::sin(0.003 * t));
    if (Mothership* ship = mothership())
        ship->lookAt({0.2 * content_.width + 0.4 * content_.width * std::sin(0.0008 * t),
                      0.875 * content_.height},
                     lookAtDepth);
}

void GameScene::escapeFromMothership() {
    GameVars& v = vars();
    AnimationVars& a = records_.animationVars;
    if (Group* header = impl_->suggestionHeader->group())
        header->setTransparency(0);
    // From here mainLoop calls updateEscape, which reads the times and positions set further down.
    // They are all filled in before this method returns and the next frame comes.
    setPhase(v, GamePhase::escaping);
    if (impl_->escapeBanner)
        impl_->escapeBanner->deanimate();
    buttons_.enable();
    if (Mothership* ship = mothership())
        ship->setExpression(Expression::wow);
    Character* figure = hero();
    if (figure)
        figure->startBoost();
    services_.mixer.play("MILITARYALARM_SOUND_INDEX", {.channel = "coins"});
    services_.mixer.play("MOTHERSHIP_QUESTIONING_SOUND_INDEX", {.channel = "mothership"});
    services_.mixer.setChannelVolume("music01", services_.mixer.getChannelVolume("music01"));
    // The game-over loop is started silent beside the game's own, so that both run together and
    // the change between them is a matter of volume.
    services_.mixer.setChannelVolume("music02", 0);
    services_.mixer.fadeIn("music01", 2000);
    services_.mixer.play("GAMELOOP_INDEX", {.channel = "music01", .loops = SoundOptions::FOREVER});
    services_.mixer.play("GAMEOVERLOOP_INDEX",
                         {.channel = "music02", .loops = SoundOptions::FOREVER});
    // The two ends of each path are fixed here and updateEscape only interpolates between them.
    // Later changes to the offsets therefore do not bend an escape under way.
    a.updateEscape_start_time = now();
    a.updateEscape_last_update = a.updateEscape_start_time;
    a.updateEscape_startX = v.world_X_offset + characterArea.xoffset;
    a.updateEscape_touchEndX = a.updateEscape_startX + v.initialBoostDistance;
    // Takes the height the rolling has reached at this moment, so the mothership climbs from there
    // without a jump.
    const WorldObject* ship = mothershipObject_.get();
    a.updateEscape_startY = ship ? ship->y : mothershipArea.yoffset * 0.5;
    a.updateEscape_touchEndY = mothershipArea.yoffset;
    // Camera distances are held as positive numbers here and negated when written to
    // world_Z_offset. The start equals the distance resetAll gave the camera, which keeps the
    // first frame still.
    a.updateEscape_startZ = parameters::MAX_CAMERA_DISTANCE;
    a.updateEscape_endZ = parameters::CAMERA_START_DISTANCE;
    a.updateEscape_mothershipAngry = false;
    if (figure) {
        figure->setTransparency(1);
        figure->speak("voiceB");
    }
    if (records_.simulationVars.simulationLevel >= parameters::SIMULATION_DAYNIGHT)
        tellEscapeTime();
}

void GameScene::tellEscapeTime() {
    // Two hours either side of the sun count as day; the night is measured round the clock, so a
    // sunset late in the evening does not turn noon into night.
    constexpr int TWILIGHT_HOURS = 2;
    const DateRecord local = services_.engine.clock().localNow();
    // Night is judged by the time in the level's world, derived from the local hour and minute,
    // and not by the player's own clock.
    const ClockTime hour = worldClock({.hour = local.hour, .min = local.min}, vars().current_level);
    const GeoPosition at = services_.device.getGPSPosition();
    const int sunrise = services_.weather.getSunrise(at.latitude, at.longitude).hour;
    const int sunset = services_.weather.getSunset(at.latitude, at.longitude).hour;
    // Only whole hours are compared. Each escape is told to the events as night or day, and the
    // night also earns its achievement.
    if (isNightHour(hour.hour, sunrise, sunset, TWILIGHT_HOURS)) {
        services_.achievements.updateAchievement("adarkescape", 100);
        services_.events.notify("night_game");
    } else {
        services_.events.notify("day_game");
    }
}

void GameScene::updateEscape(const FrameEvent& event) {
    GameVars& v = vars();
    AnimationVars& a = records_.animationVars;
    WorldObject* heroRecord = heroObject_.get();
    WorldObject* shipRecord = mothershipObject_.get();
    const double t = event.time;
    // The last frame seldom falls exactly on the end: at one it may be at 0.98 and at the next
    // past it. So the end positions are written outright before play takes over, and the rest of
    // the step is skipped.
    if (t - a.updateEscape_start_time > escapeDuration) {
        if (heroRecord)
            heroRecord->move(a.updateEscape_touchEndX, heroRecord->y);
        if (shipRecord)
            shipRecord->move(shipRecord->x, a.updateEscape_touchEndY);
        // The camera offset is the hero's x less characterArea.xoffset. gameLoop places the hero
        // by the same rule, so the hand-over does not shift the picture.
        v.world_X_offset = a.updateEscape_touchEndX - characterArea.xoffset;
        v.world_Y_offset = 0;
        v.world_Z_offset = -a.updateEscape_endZ;
        if (Character* figure = hero()) {
            figure->stopBoost();
            figure->speed = v.character_speed;
        }
        if (hud_)
            hud_->setOpacity(1);
        a.updateEscape_last_update = t;
        if (v.onTutorial)
            startTutorial();
        else
            startGame();
        return;
    }
    // Progress from 0 to 1; the branch above has dealt with anything later.
    const double p = (t - a.updateEscape_start_time) / escapeDuration;
    if (powers_)
        powers_->escapeFrame(p);
    // All paths share the progress but bend it differently. At a quarter of the time the hero has
    // done 0.25 of the span and the camera 0.125, while the mothership has risen by about 0.016
    // and the camera closed in by 0.0625. All of them meet their ends at 1.
    const double span = a.updateEscape_touchEndX - a.updateEscape_startX;
    const double heroX = a.updateEscape_startX + span * p;
    const double shipY =
        a.updateEscape_startY + (a.updateEscape_touchEndY - a.updateEscape_startY) * p * p * p;
    const double cameraX = a.updateEscape_startX + span * std::pow(p, 1.5);
    const double cameraZ =
        a.updateEscape_startZ + (a.updateEscape_endZ - a.updateEscape_startZ) * p * p;
    v.distance_covered = p * v.initialBoostDistance;
    // Uses the escape's own last update for the length of the step. resumeGame moves that time on
    // after a pause, so the pause is not flown as one long step.
    const Body body = flyHero(
        records_.physicsVars,
        {.y = heroRecord ? heroRecord->y : characterArea.yoffset, .yVelocity = heroVelocity_},
        v.isImpulsing, t - a.updateEscape_last_update);
    heroVelocity_ = body.yVelocity;
    if (heroRecord)
        heroRecord->move(heroX, body.y);
    if (shipRecord)
        shipRecord->move(shipRecord->x, shipY);
    v.world_X_offset = cameraX - characterArea.xoffset;
    v.world_Y_offset = 0;
    v.world_Z_offset = -cameraZ;
    if (Mothership* ship = mothership(); ship && hero())
        ship->lookAt(hero()->localToContent(), lookAtDepth);
    // The HUD fades in over the last quarter: at 0.875 its opacity is 4 times 0.125, or one half.
    // Earlier on, the mark lets the mothership turn angry and sound only once.
    if (p > 0.75) {
        if (hud_)
            hud_->setOpacity(4 * (p - 0.75));
    } else if (p > 0.25 && !a.updateEscape_mothershipAngry) {
        if (Mothership* ship = mothership())
            ship->setExpression(Expression::angry);
        services_.mixer.play("MOTHERSHIP_ANGRY_SOUND_INDEX", {.channel = "mothership"});
        a.updateEscape_mothershipAngry = true;
    }
    if (hud_ && heroRecord && shipRecord)
        hud_->updateProgress(leadFraction(heroRecord->x, shipRecord->x));
    a.updateEscape_last_update = t;
}

void GameScene::placeCamera() {
    GameVars& v = vars();
    // Needs the caller to have set world_X_offset, because the marks from which objects and towers
    // are placed are measured from it. The shifts for wingmen start at zero and are eased in by
    // gameLoop.
    v.world_Y_offset = 0;
    v.world_Z_offset = -parameters::CAMERA_START_DISTANCE;
    v.friends_X_offset = v.friends_Y_offset = v.friends_Z_offset = 0;
    records_.populatingVars.objects_offset = v.world_X_offset + layoutMetrics.objects_start_offset;
    records_.populatingVars.towers_offset = v.world_X_offset + layoutMetrics.towers_start_offset;
}

void GameScene::startTutorial() {
    GameVars& v = vars();
    setPhase(v, GamePhase::tutorial);
    // Computed from the level and the boost distance rather than carried over from the last escape
    // frame, so every attempt starts from the same spot.
    v.world_X_offset = (v.selected_level - 1) * parameters::LEVEL_WIDTH + v.initialBoostDistance;
    placeCamera();
    tutorial_->suggestion().placeForTutorial(true);
    // The screen stays lit while the player flies.
    services_.phone.setIdleTimer(false);
    v.game_start_time = now();
    v.last_loop_update = v.game_start_time;
    buttons_.enable();
    // No progress value means the escape is over for the powers part, which was given one on each
    // frame of it.
    if (powers_)
        powers_->escapeFrame(std::nullopt);
}

void GameScene::startGame() {
    GameVars& v = vars();
    // The play counterpart of startTutorial. Beyond placing the camera it counts the boost as
    // distance covered, brings in the wingmen and applies a start bonus.
    setPhase(v, GamePhase::playing);
    v.world_X_offset = (v.selected_level - 1) * parameters::LEVEL_WIDTH + v.initialBoostDistance;
    v.distance_covered = v.initialBoostDistance;
    placeCamera();
    tutorial_->suggestion().placeForTutorial(false);
    services_.phone.setIdleTimer(false);
    impl_->flashCurtain->setTransparency(0);
    buttons_.enable();
    if (powers_)
        powers_->escapeFrame(std::nullopt);
    // The first of the team is the leader and is skipped. The rest start ever further back, by 100
    // widths times a power of 2.5: 625 game board widths for the second and 1562.5 for the third,
    // so they arrive one after another.
    for (std::size_t i = 1; i < v.flightTeam.size(); ++i)
        createFriend(v.flightTeam[i], -parameters::GAMEBOARD_WIDTH * 100 *
                                          std::pow(2.5, static_cast<double>(i + 1)));
    // A start energy of zero would divide by zero; the bar is shown full then.
    if (hud_)
        hud_->updateEnergy(v.pilotStartEnergy > 0 ? v.pilot_energy / v.pilotStartEnergy : 1);
    v.game_start_time = now();
    v.last_loop_update = v.game_start_time;
    // The bonus is entered as if picked up at a moment ahead of now, and its power is switched on
    // at once. Whatever is neither shield nor cloak counts as the magnet. Clearing the type keeps
    // it from being given twice.
    if (v.startBonusType && v.power_levels) {
        const ItemType type = *v.startBonusType;
        v.collected_objects.at(type, v.power_levels->level(type)).timestamp =
            now() + parameters::START_BONUS_TIME_ADDITION;
        const PowerFlag flag = type == ItemType::shield  ? PowerFlag::shield
                               : type == ItemType::cloak ? PowerFlag::cloak
                                                         : PowerFlag::magnet;
        if (powers_)
            powers_->setCharacterPhase(flag, true);
        v.startBonusType.reset();
    }
}

// Pause, resume, restart.

void GameScene::eachFigure(void (Character::*what)()) {
    // Walks the seats and not the crew, so figures that have left the crew but are still spinning
    // out are stopped and started with the others.
    for (const auto& seat : seats_)
        if (Character* figure = seat->character())
            (figure->*what)();
}

void GameScene::pauseGame() {
    GameVars& v = vars();
    // previous_phase has to keep what was interrupted. Setting the phase again on a second call
    // would replace it with the pause itself, and resumeGame would have nothing to go back to.
    if (v.game_phase != GamePhase::paused)
        setPhase(v, GamePhase::paused);
    const GamePhase interrupted = v.previous_phase;
    // Marks the moment the pause began. resumeGame takes the length of the pause from it, so
    // nothing may write it while the game stands still.
    v.last_loop_update = now();
    services_.subscriber.unsubscribeToEvent(MAIN_LOOP);
    if (powers_)
        powers_->escapeFrame(std::nullopt);
    // The waiting screen's banner is only stopped here; resumeGame calls resetAll for that phase,
    // which sets it going again.
    if (interrupted == GamePhase::touchtostart) {
        if (impl_->escapeBanner)
            impl_->escapeBanner->deanimate();
        services_.mixer.pause("mothership");
    }
    if (interrupted == GamePhase::escaping) {
        services_.mixer.pause("character");
        services_.mixer.pause("mothership");
    }
    for (Group* layer : {layers_.particles, layers_.shooting})
        eachChildBackwards(layer, [](DisplayObject& child) { child.pause(); });
    if (interrupted != GamePhase::touchtostart)
        for (const char* channel : {"music01", "music02", "effects", "mothership", "coins"})
            services_.mixer.pause(channel);
    services_.mixer.pause("ambient");
    pauseWorld();
    // touchScreen ignores a release while the game is paused, so a finger lifted now would never
    // end the climb. It is ended here instead.
    v.isImpulsing = false;
    services_.phone.setIdleTimer(true);
    services_.events.notify("pause_game");
    buttons_.enable();
    pausePage_->show();
}

void GameScene::armLightning() {
    Random& random = services_.engine.random();
    const SimulationVars& sky = records_.simulationVars;
    // The wait is drawn from 6 to 12 units for a thunderstorm and from 2 to 4 for a hurricane. The
    // thunderstorm is asked first and wins if the weather names both.
    const auto [fewest, most] = stormy(sky, "thunderstorm") ? std::pair{6, 12}
                                : stormy(sky, "hurricane")  ? std::pair{2, 4}
                                                            : std::pair{10, 16};
    const int wait = random.random(fewest * lightningUnit, most * lightningUnit);
    impl_->lightning = services_.engine.runtime().timers.performWithDelay(
        wait, guarded([this] {
            // A freeze or the red crystal's blast holds the sky still; the storm goes on.
            const CrystalPowers& crystals = vars().crystalPowers;
            // The world is tested when the timer fires, not when it was set, since much can have
            // changed during the wait.
            if (!crystals.freezeEndTime && !crystals.explodeStartTime && world_)
                world_->animateLightning(
                    services_.engine.random().random(lightningMin, lightningUnit));
            // Each flash books the next, so one call keeps a storm going until the timer is
            // cancelled.
            armLightning();
        }));
}

void GameScene::pauseWorld() {
    // Records whose figure has not been made, or has gone, have nothing to pause and are passed
    // over.
    for (const char* group : {"collectable", "towers", "weather"})
        if (auto records = world_->parallax().getGroup(group))
            for (WorldObject* record : *records)
                if (DisplayObject* shown = record->displayObject())
                    shown->pause();
    impl_->lightning.pause();
    eachFigure(&Character::pause);
}

void GameScene::resumeWorld() {
    for (const char* group : {"collectable", "towers", "weather"})
        if (auto records = world_->parallax().getGroup(group))
            for (WorldObject* record : *records)
                if (DisplayObject* shown = record->displayObject())
                    shown->resume();
    // Also starts the trails and the shots again, which pauseGame stops apart from pauseWorld.
    for (Group* layer : {layers_.particles, layers_.shooting})
        eachChildBackwards(layer, [](DisplayObject& child) { child.resume(); });
    impl_->lightning.resume();
    eachFigure(&Character::resume);
}

void GameScene::resumeGame() {
    GameVars& v = vars();
    // Ignores a second press of resume: the times would be shifted twice and the main loop
    // subscribed over a running game.
    if (v.game_phase != GamePhase::paused)
        return;
    const Millis at = now();
    // The length of the pause. Paused at 10000 and resumed at 14000 gives 4000, and all stored
    // times have to move on by that much.
    const Millis span = at - v.last_loop_update;
    const GamePhase interrupted = v.previous_phase;
    if (flying(interrupted)) {
        shiftForResume(v, at, span);
        setPhase(v, interrupted);
        impl_->touchEnabled = true;
        buttons_.enable();
    } else if (interrupted == GamePhase::touchtostart) {
        // Nothing was under way on the waiting screen, so it is simply set up afresh instead of
        // having its times moved.
        setPhase(v, GamePhase::touchtostart);
        resetAll();
        impl_->touchEnabled = true;
    } else if (interrupted == GamePhase::escaping) {
        services_.mixer.resume("character");
        services_.mixer.resume("mothership");
        impl_->touchEnabled = true;
        // With a span of 4000 an escape begun at 9000 now counts from 13000, so its progress goes
        // on exactly where it stopped.
        records_.animationVars.updateEscape_start_time += span;
        records_.animationVars.updateEscape_last_update += span;
        buttons_.enable();
        setPhase(v, GamePhase::escaping);
    } else {
        setPhase(v, interrupted);
    }
    // Comes after the times have been moved on; a frame before that would see the whole pause as
    // flight time.
    services_.subscriber.subscribeToEvent(
        MAIN_LOOP, guarded([this](const FrameEvent& event) { mainLoop(event); }));
    for (const char* channel : {"music01", "music02", "effects", "mothership", "coins", "ambient"})
        services_.mixer.resume(channel);
    services_.phone.setIdleTimer(false);
    resumeWorld();
    services_.events.notify("resume_game");
}

void GameScene::unlockPendingModes() {
    // The exchange reads the mark and clears it in one step. Both a restart and an exit come
    // through here, and the item is still unlocked only once.
    const auto unlock = [this](bool& pending, int item) {
        if (!std::exchange(pending, false))
            return;
        services_.store.unlockItem(item, true);
        services_.store.update();
    };
    unlock(vars().daynightToUnlock, parameters::STORE_POWERS_DAYNIGHTSIM);
    unlock(vars().weatherToUnlock, parameters::STORE_POWERS_LOCALWEATHER);
}

void GameScene::restartGame() {
    GameVars& v = vars();
    // The rescue and the banner are cancelled first, as their callbacks belong to the attempt that
    // is about to be wiped.
    if (rescue_)
        rescue_->cancel();
    if (levelBanner_)
        levelBanner_->cancel();
    // Needs the old count_levels, so it has to come before resetRecords, which sets the count back
    // for the new attempt.
    world_->deleteLevel(v.count_levels);
    world_->deleteLevel(v.count_levels + 1);
    // The mothership's group is not in the list: its record stays, and resetAll moves it back to
    // its place.
    for (const char* group :
         {"character", "collectable", "towers", "enemies", "friend", "milestones"})
        world_->parallax().removeGroup(group);
    unlockPendingModes();
    *crew_ = Crew{};
    seats_.clear();
    tutorial_->reset();
    resetRecords();
    empty(layers_.popup);
    // Removes whatever still holds the lead, should the groups above not have covered it, so that
    // addHero does not leave two leaders in the world.
    if (WorldObject* old = heroObject_.get())
        world_->parallax().removeObject(old->id());
    // Reads the new world offset and the selected pilot, so it follows resetRecords. The world is
    // refreshed after the hero is in it.
    addHero();
    updateWorldSimulation();
    world_->refreshWorld();
    createLevels();
    createMilestones();
    playAmbient();
    services_.mixer.stop("coins");
    services_.mixer.stop("effects");
    if (hud_)
        hud_->reset();
    impl_->suggestionHeader->update();
    if (Group* header = impl_->suggestionHeader->group())
        header->setTransparency(1);
    pausePage_->update();
    if (waves_)
        waves_->reset();
    if (feeder_) {
        feeder_->reset();
        feeder_->setDifficulty(v.current_level);
    }
    if (powers_)
        powers_->newAttempt();
    services_.mixer.fadeOut("music02", 200);
    resetAll();
    services_.subscriber.subscribeToEvent(
        MAIN_LOOP, guarded([this](const FrameEvent& event) { mainLoop(event); }));
    // Lets the autopilot tap the waiting screen again; it does so only once per attempt.
    impl_->autopilotStarted = false;
    const auto letIn = [this] {
        impl_->touchEnabled = true;
        buttons_.enable();
        pausePage_->enablePauseButton();
    };
    // A cached advert goes first; the player comes in when it has closed, however it ended.
    if (!v.onTutorial)
        services_.log("Loading Interstitial From Cache");
    if (!v.onTutorial && services_.interstitials.hasCachedInterstitial(AdvertNetwork::primary)) {
        // Closed until the advert's callback arrives, so that a tap meant for the advert does not
        // start the escape.
        impl_->touchEnabled = false;
        services_.interstitials.showInterstitial(
            guarded([letIn](const InterstitialEvent&) { letIn(); }));
    } else {
        letIn();
    }
    if (impl_->flashCurtain->getTransparency() > 0)
        services_.transition.to(*impl_->flashCurtain,
                                {.time = 150, .alpha = 0, .transition = easing::inOutQuad});
}

// The end of a run.

void GameScene::justLoose() {
    GameVars& v = vars();
    // Only the first loss counts. Once the phase has changed, another hit or the mothership
    // catching up in the same moment does nothing.
    if (v.game_phase != GamePhase::playing)
        return;
    impl_->touchEnabled = false;
    pausePage_->disablePauseButton();
    if (tutorial_) {
        tutorial_->suggestion().showSuggestion("");
        tutorial_->hints().stopAnimation();
    }
    v.isImpulsing = false;
    // Running effects are ended before the closing animation, so neither a glow nor a sound
    // outlasts the flight.
    if (v.crystalPowers.regenerationEndTime) {
        if (Character* figure = hero())
            figure->stopRegeneration();
        v.crystalPowers.regenerationEndTime.reset();
    }
    if (v.onBoost) {
        if (powers_)
            powers_->setCharacterPhase(PowerFlag::boost, false);
        if (Character* figure = hero())
            figure->stopBoost();
    }
    // The pairs copy the flags before the loop begins, so switching one power off cannot hide
    // another that was on.
    if (powers_)
        for (auto [on, flag] : {std::pair{v.onShield, PowerFlag::shield},
                                {v.onCloak, PowerFlag::cloak},
                                {v.onMagnet, PowerFlag::magnet}})
            if (on)
                powers_->setCharacterPhase(flag, false);
    // The phase is set before the animation starts, and it is what stops gameLoop from running on
    // the coming frames. Without a rescue part the figure plays its own ending.
    if (v.deathCause == DeathCause::destroyed) {
        setPhase(v, GamePhase::destroyed);
        if (rescue_)
            rescue_->animateDestroyed();
        else if (Character* figure = hero())
            figure->destroyed();
    } else if (v.deathCause == DeathCause::captured) {
        setPhase(v, GamePhase::captured);
        if (rescue_)
            rescue_->animateCaptured();
        else if (Character* figure = hero())
            figure->captured();
    }
    // Without a rescue part, or without a cause, the run ends here.
    if (!rescue_ || !v.deathCause)
        showResults();
}

void GameScene::justSaved() {
    GameVars& v = vars();
    // The way back from a loss. A run that is already playing needs nothing, and a second call is
    // harmless.
    if (v.game_phase == GamePhase::playing)
        return;
    setPhase(v, GamePhase::playing);
    v.deathCause.reset();
    // The time spent on the rescue must not count as one long frame of flight.
    v.last_loop_update = now();
    impl_->touchEnabled = true;
    pausePage_->enablePauseButton();
}

void GameScene::showResults(bool social) {
    // The run is closed first whichever way it goes on, so what is counted at its end does not
    // depend on the button pressed.
    gameOver();
    if (social) {
        services_.gamestate.setTargetPage(6);
        exitScene(scenes::MENU);
    } else if (results_) {
        results_->animate();
    }
}

// Input.

int GameScene::checkDash() const {
    // Answers 0 for left, 1 for right, 2 for up, 3 for down and -1 for no swipe.
    if (!impl_->startTime || !impl_->endTime || !impl_->startAt || !impl_->endAt)
        return -1;
    const double duration = *impl_->endTime - *impl_->startTime;
    const double dx = std::abs(impl_->endAt->x - impl_->startAt->x);
    const double dy = std::abs(impl_->endAt->y - impl_->startAt->y);
    // A tenth of the shorter side. On a 480 by 320 screen that is 32, so a stroke from x 300 to
    // 200 within the time is a swipe to the left, while one of 20 is just a tap.
    const double length = 0.1 * std::min(content_.width, content_.height);
    if (duration > DASH_MAX_DURATION || (dx <= length && dy <= length))
        return -1;
    // The longer direction decides. An exact diagonal fails this test and counts as vertical.
    if (dy < dx)
        return impl_->startAt->x > impl_->endAt->x ? 0 : 1;
    return impl_->startAt->y > impl_->endAt->y ? 2 : 3;
}

void GameScene::touchScreen(const TouchEvent& event) {
    GameVars& v = vars();
    const GamePhase phase = v.game_phase;
    // Only where a finger lands and where it lifts matter, so the path between them is not
    // recorded.
    if (event.phase == TouchEvent::Phase::moved)
        return;
    if (event.phase == TouchEvent::Phase::began) {
        switch (phase) {
        case GamePhase::touchtostart:
            impl_->flashCurtain->setTransparency(0);
            escapeFromMothership();
            return;
        case GamePhase::escaping:
            v.isImpulsing = true;
            return;
        case GamePhase::playing:
            impl_->startTime = event.time;
            impl_->startAt = event.position;
            v.isImpulsing = true;
            // The wingmen repeat the player's climbs with a delay, so each press is written into
            // their queues. It stays open until the release below gives it a stop.
            for (auto it = crew_->wingmen.rbegin(); it != crew_->wingmen.rend(); ++it)
                it->record.impulseQueue.push_back({.start = event.time});
            records_.achievementVars.neverTouched = false;
            return;
        case GamePhase::tutorial:
            impl_->startTime = event.time;
            impl_->startAt = event.position;
            v.isImpulsing = true;
            return;
        default:
            return;
        }
    }
    // Ended or cancelled.
    if (phase == GamePhase::escaping) {
        v.isImpulsing = false;
        return;
    }
    if (!flying(phase))
        return;
    impl_->endTime = event.time;
    impl_->endAt = event.position;
    v.isImpulsing = false;
    if (phase == GamePhase::playing)
        for (auto it = crew_->wingmen.rbegin(); it != crew_->wingmen.rend(); ++it)
            if (!it->record.impulseQueue.empty())
                it->record.impulseQueue.back().stop = event.time;
    const int swipe = checkDash();
    if (phase == GamePhase::tutorial)
        tutorial_->released(swipe);
    // A swipe to the left spends the held crystal, in play only. To the right it fires the star
    // once the meter is full; a running combo prevents that in play but not in the tutorial, whose
    // star is not counted.
    if (swipe == 0 && phase == GamePhase::playing && v.onCrystal) {
        spendCrystal();
        tutorial_->suggestion().showSuggestion("");
        tutorial_->hints().stopAnimation();
    } else if (swipe == 1 && !v.onBoost && v.boostProgress >= 1 &&
               (phase == GamePhase::tutorial || !v.onCombo))
        fireStar(event.time, phase == GamePhase::playing);
}

bool GameScene::keyGesture(const KeyEvent& event) {
    using Key = KeyEvent::Key;
    using Phase = TouchEvent::Phase;
    const bool down = event.phase == KeyEvent::Phase::down;
    // Answering false passes the key on. The gesture keys answer true while play is open, even
    // when they change nothing.
    if (event.key != Key::climb && event.key != Key::swipeLeft && event.key != Key::swipeRight)
        return false;
    // The keys touch only the touch layer, never through the hit testing that would find the
    // buttons, and only while a finger would fly the hero.
    if (!impl_->touchEnabled) {
        // The release of a key can fall into a time when input is shut. Forgetting the hold here
        // keeps the next press from being taken for a repeat.
        if (event.key == Key::climb)
            impl_->climbKeyHeld = false;
        return false;
    }
    const Vec2 centre{content_.width / 2, content_.height / 2};
    const auto touch = [&](Phase phase, Vec2 at, Vec2 start) {
        touchScreen({.phase = phase,
                     .position = at,
                     .start = start,
                     .time = services_.engine.runtime().now()});
    };
    if (event.key == Key::climb) {
        // A held key can report itself again and again. Only a change of state becomes a touch, or
        // each repeat would queue a fresh impulse for the wingmen.
        if (down == impl_->climbKeyHeld)
            return true;
        impl_->climbKeyHeld = down;
        touch(down ? Phase::began : Phase::ended, centre, centre);
        return true;
    }
    if (!down)
        return true;
    // A finger lets go before it swipes, and is held again after it.
    const bool held = impl_->climbKeyHeld;
    if (held)
        touch(Phase::ended, centre, centre);
    // Half the stroke to either side of the centre. With a shorter side of 320 it is 32, so the
    // stroke measures 64 where checkDash asks for more than 32.
    const double reach = KEY_SWIPE_SHARE * std::min(content_.width, content_.height) / 2;
    const double side = event.key == Key::swipeRight ? 1 : -1;
    const Vec2 from{centre.x - side * reach, centre.y}, to{centre.x + side * reach, centre.y};
    touch(Phase::began, from, from);
    touch(Phase::ended, to, from);
    // The swipe itself may have closed the input, so the gate is asked again before the hold is
    // taken up.
    if (held && impl_->touchEnabled)
        touch(Phase::began, centre, centre);
    return true;
}

void GameScene::spendCrystal() {
    GameVars& v = vars();
    if (!v.onCrystal)
        return;
    // Looks for the crystal to spend from the current level backwards, and within a level from the
    // highest type down, and uses the first one collected but not yet used.
    for (int level = v.current_level; level > 0; --level) {
        // Levels beyond the last wrap round to the first slots: with 12 levels in all, level 13
        // falls on slot 1. Subtracting 1 before and adding it after keeps the slots counted from
        // 1.
        const int slot = math::mod(level - 1, parameters::TOTAL_LEVELS) + 1;
        for (int type = parameters::TOTAL_CRYSTALS; type >= 1; --type) {
            CrystalStatus& crystal = v.crystals_status.at(slot, type);
            if (!crystal.collected || crystal.used)
                continue;
            // Marked before the effects run, so the same crystal cannot be found by another swipe.
            crystal.used = true;
            v.onCrystal = false;
            if (auto* shown = dynamic_cast<Hud*>(hud_.get()))
                shown->crystalIndicator().onCrystal(type, false);
            Character* figure = hero();
            if (figure)
                figure->stopCrystal();
            if (powers_)
                powers_->crystalAnimation(type);
            // Two types do more than their animation: type 1 starts the figure's regeneration, and
            // type 3 slows the mothership.
            if (type == 1 && figure)
                figure->startRegeneration();
            if (type == 3)
                v.mothership_speed =
                    parameters::MOTHERSHIP_START_SPEED +
                    (v.mothership_speed - parameters::MOTHERSHIP_START_SPEED) * 0.75;
            services_.events.notify("crystal_power_used_0" + std::to_string(type));
            return;
        }
    }
}

void GameScene::fireStar(Millis at, bool counted) {
    GameVars& v = vars();
    switchPower(PowerFlag::boost, true);
    // The meter empties with the shot, which also keeps the next swipe from firing again at once.
    v.boostProgress = 0;
    if (hud_)
        hud_->updatePower(0, false);
    if (counted) {
        tutorial_->suggestion().showSuggestion("");
        tutorial_->hints().stopAnimation();
    }
    // Testing counted first keeps the tutorial's star from raising the number. Comparing for
    // exactly 8 reports the achievement once in an attempt.
    if (counted && ++records_.achievementVars.starPowerUsed == 8)
        services_.achievements.updateAchievement("rocketman", 100);
    v.boostStartTimestamp = at;
    if (Character* figure = hero()) {
        figure->speak("voiceA");
        figure->startBoost();
    }
    if (Mothership* ship = mothership())
        ship->setExpression(Expression::wow);
    // Fired with the mothership all but on the hero's tail.
    if (counted && impl_->chaseShown <= ALMOST_CAUGHT)
        services_.achievements.updateAchievement("almost", 100);
}

// The frame.

void GameScene::mainLoop(const FrameEvent& event) {
    GameVars& v = vars();
    // Taken before the phase's step runs, since starting or resuming play rewrites
    // last_loop_update. The waves need the true length of this frame.
    const Millis dt = event.time - v.last_loop_update;
    // Phases without a case, such as captured and destroyed, have no step of their own, yet the
    // sky, the camera and the waves below still move.
    switch (v.game_phase) {
    case GamePhase::touchtostart:
        mothershipRolling(event);
        break;
    case GamePhase::escaping:
        updateEscape(event);
        break;
    case GamePhase::playing:
        gameLoop(event);
        break;
    case GamePhase::tutorial:
        tutorial_->tutorialLoop(event);
        break;
    default:
        break;
    }
    if (!world_)
        return;
    updateWorldSimulation();
    // Runs after the step so that the camera shows this frame's offsets. The sine adds a shake of
    // at most one unit up or down.
    world_->moveCamera({v.world_X_offset + v.friends_X_offset,
                        v.world_Y_offset + v.friends_Y_offset + std::sin(event.time),
                        v.world_Z_offset + v.friends_Z_offset});
    if (waves_)
        waves_->moveCarriers(event, dt);
    // The phase and the hero are looked up again, because the step above can have ended the
    // flight.
    if (flying(v.game_phase) && v.isImpulsing)
        if (Character* figure = hero();
            figure && services_.engine.random().random() < PROPULSION_CHANCE)
            figure->propulsion(1);
    // Written last, as gameLoop and the dt above measure from the previous frame.
    v.last_loop_update = event.time;
}

void GameScene::gameLoop(const FrameEvent& event) {
    GameVars& v = vars();
    // Two frames with the same time, or one stamped before play started, have no length to fly, so
    // nothing moves.
    if (event.time <= v.last_loop_update)
        return;
    WorldObject* heroRecord = heroObject_.get();
    WorldObject* shipRecord = mothershipObject_.get();
    if (!heroRecord || !shipRecord)
        return;
    const Millis dt = event.time - v.last_loop_update;
    Character* figure = hero();
    Mothership* ship = mothership();
    const std::optional<Vec2> heroScreen = heroOnScreen();
    // Speeds and powers are settled before anything moves, so this frame is flown at its new
    // speed. Fog counts only with a figure and a simulation level above day and night, and the
    // hero is high when above the lowest quarter of the screen.
    const SpeedReport speed = updateSpeedAndPowers(
        v, {.baseSpeed = records_.baseSpeed,
            .now = now(),
            .dt = dt,
            .fog = records_.simulationVars.simulationLevel > parameters::SIMULATION_DAYNIGHT &&
                   records_.simulationVars.weatherCondition &&
                   records_.simulationVars.weatherCondition->condition == "fog" && figure,
            .heroHigh = heroScreen && heroScreen->y < 0.75 * content_.height});
    if (figure && speed.boostIntensity)
        figure->setBoostIntensity(*speed.boostIntensity);
    for (PowerFlag flag : speed.switchOff) {
        // Of the timed powers only the pickups' run out here; the boost and the combo end on
        // their own clocks.
        if (const char* name = flag == PowerFlag::shield   ? "SHIELD"
                               : flag == PowerFlag::cloak  ? "CLOAK"
                               : flag == PowerFlag::magnet ? "MAGNET"
                                                           : nullptr)
            services_.log(std::string("DISATTIVATO ") + name + "!");
        if (powers_)
            powers_->setCharacterPhase(flag, false);
    }
    // With no powers part nobody else would clear the flag, and the star could not be fired again.
    if (speed.boostEnded) {
        if (!powers_)
            v.onBoost = false;
        if (ship)
            ship->setExpression(Expression::angry);
    }
    if (speed.energyChanged && hud_)
        hud_->updateEnergy(v.pilot_energy / v.pilotStartEnergy);
    if (figure)
        figure->speed = v.character_speed;
    // Wingmen can be lost or get their figures between two frames, so the links are renewed before
    // the figures are used.
    seatCrew();
    for (Flyer& w : crew_->wingmen)
        if (w.figure && w.record.isAlive)
            w.figure->setSpeed(v.character_speed);

    const double advance = v.character_speed * dt;
    v.world_X_offset += advance;
    v.world_Y_offset = 0;
    v.world_Z_offset = -parameters::CAMERA_START_DISTANCE;
    const int n = getFriendPilotsAmount();
    // The camera draws back for each flying wingman, by a hundredth of its step per frame. When
    // one joins it takes about 100 frames to settle, and when one is lost it eases in again as
    // slowly.
    v.friends_X_offset = stepTowards(v.friends_X_offset, -parameters::CAMERA_FRIEND_X_STEP * n,
                                     0.01 * parameters::CAMERA_FRIEND_X_STEP);
    v.friends_Z_offset = stepTowards(v.friends_Z_offset, -parameters::CAMERA_FRIEND_Z_STEP * n,
                                     0.01 * parameters::CAMERA_FRIEND_Z_STEP);
    v.friends_Y_offset = 0;
    v.distance_covered += advance;
    // Both buffers run down by the distance just flown.
    records_.populatingVars.objects_buffer -= advance;
    records_.populatingVars.towers_buffer -= advance;

    const Body body = flyHero(records_.physicsVars,
                              {.y = heroRecord->y, .yVelocity = heroVelocity_}, v.isImpulsing, dt);
    heroVelocity_ = body.yVelocity;
    // The hero's x is always taken from the camera offset and never summed up on its own, so the
    // two cannot drift apart.
    heroRecord->move(v.world_X_offset + characterArea.xoffset, body.y);
    shipRecord->move(shipRecord->x + v.mothership_speed * dt, shipRecord->y);
    // The crew's entry is kept level with the record, because seatCrew places a new leader from it
    // when the old one is lost.
    crew_->hero.record.x = heroRecord->x;
    crew_->hero.record.y = heroRecord->y;
    crew_->hero.record.yVelocity = heroVelocity_;
    flyWingmen(event, dt, {heroRecord->x, heroRecord->y});
    // Works on the positions already moved in this frame. It may answer with another x for the
    // mothership, and only then is the record moved a second time.
    const ChaseStep chased = chase(heroRecord->x, shipRecord->x, v);
    if (chased.mothershipX != shipRecord->x)
        shipRecord->move(chased.mothershipX, shipRecord->y);
    if (chased.farfaraway)
        records_.achievementVars.farfaraway = true;

    // Waves already in flight go on before a new one is added, so a fresh wave does not move in
    // the frame it appears.
    if (waves_ && waves_->hasSpawns())
        waves_->enemiesLoop(event);
    if (const auto next = nextWaveAfter(v.current_level, records_.enemiesVars.next_wave, event.time,
                                        services_.engine.random())) {
        if (waves_)
            waves_->createEnemiesWave();
        // The time is moved on even when there is no waves part, or the same wave would fall due
        // on each frame.
        records_.enemiesVars.next_wave = *next;
    }
    const double shown = shownDistance(v.distance_covered);
    if (hud_)
        hud_->updateDistance(shown);
    const RegenerationStep regeneration = regenerate(v, event.time);
    if (regeneration.energyChanged && hud_)
        hud_->updateEnergy(v.pilot_energy / v.pilotStartEnergy);
    if (regeneration.stopped && figure)
        figure->stopRegeneration();
    // Fills with time, and the HUD shows the star as ready from 1 upwards, the same limit
    // touchScreen uses.
    v.boostProgress = fillStarMeter(v.boostProgress, dt);
    if (hud_) {
        hud_->updateCoins(gainedCoins(v));
        hud_->updatePower(v.boostProgress, v.boostProgress >= 1);
    }
    // Reaching 1500 as shown to the player counts only while neither a saving boost nor a fast
    // repair has been used.
    if (shown >= 1500 && v.savingBoostUsed <= 0 && v.fastRepairUsed <= 0)
        records_.achievementVars.unstoppable = true;
    const double lead = chased.lead;
    // Kept for fireStar, which runs from a touch between frames and has no lead of its own to look
    // at.
    impl_->chaseShown = lead;
    if (hud_)
        hud_->updateProgress(lead);
    if (figure) {
        const Vec2 away{content_.width, content_.height / 2};
        const std::optional<Vec2> shipScreen =
            ship ? std::optional<Vec2>(ship->localToContent()) : std::nullopt;
        // With a lead under a fifth the hero and the mothership look at each other; otherwise the
        // hero looks ahead to the right edge. The wingmen follow the leader's gaze.
        const Vec2 gaze = shipScreen && lead < 0.2 ? *shipScreen : away;
        if (ship && lead < 0.2)
            ship->lookAt(figure->localToContent(), lookAtDepth);
        figure->lookAt(gaze, lookAtDepth);
        for (const Flyer& w : crew_->wingmen)
            if (const auto* seat = dynamic_cast<const FlyerFigure*>(w.figure))
                if (Character* mate = seat->character())
                    mate->lookAt(gaze, lookAtDepth);
    }
    // Falling below this lead once loses the mark for the rest of the attempt; getting away again
    // does not restore it.
    if (lead < 0.35)
        records_.achievementVars.fastAndZibbus = false;
    if (chased.captured) {
        // The cause has to be set before justLoose, which picks the phase and the animation by it.
        v.deathCause = DeathCause::captured;
        justLoose();
        if (ship)
            ship->setExpression(Expression::happy);
    }
    if (passedLevelEnd(v.world_X_offset, v.count_levels))
        crossLevel();
    if (feeder_)
        feeder_->update();
    // Comes last so that it compares places that have all been moved in this frame.
    if (powers_)
        powers_->collisionDetection(event);
}

// The formation.

void GameScene::plugRun() {
    // RunWeapons keeps working with the RunPlay it is given here. Moving the pointer into powers_
    // does not move the object, so the reference stays good for as long as powers_ holds it.
    auto play = std::make_unique<RunPlay>(*this);
    weapons_ = std::make_unique<RunWeapons>(*this, *play);
    powers_ = std::move(play);
    feeder_ = std::make_unique<RunFeed>(*this, impl_->particles);
}

FlyerFigure* GameScene::seatOf(const Figure& figure) {
    // Compares addresses and not pilots, so a seat that is spinning out is found even when the
    // same pilot sits in a new one.
    for (const auto& seat : seats_)
        if (seat.get() == &figure)
            return seat.get();
    return nullptr;
}

FlyerFigure* GameScene::activeSeat(int pilot) {
    // A pilot can have a retired seat still spinning and a new one at the same time. Only the one
    // not retired answers to the crew.
    for (const auto& seat : seats_)
        if (seat->pilot() == pilot && !seat->retired)
            return seat.get();
    return nullptr;
}

void GameScene::seatCrew() {
    const auto inCrew = [this](int pilot) {
        return crew_->hero.record.pilot == pilot ||
               std::ranges::any_of(crew_->wingmen,
                                   [pilot](const Flyer& w) { return w.record.pilot == pilot; });
    };
    // A figure that left the crew spins out to its end; one that left without a figure goes now.
    for (auto it = seats_.begin(); it != seats_.end();) {
        // A seat meets one of three ends: kept if its pilot is in the crew or it has already
        // retired, retired if it is spinning, and otherwise removed together with its world
        // record.
        FlyerFigure& seat = **it;
        if (seat.retired || inCrew(seat.pilot())) {
            ++it;
            continue;
        }
        if (seat.spinning) {
            // The retired seat stays in the list until removeFigure takes it out; its figure is
            // still needed for the animation.
            seat.retired = true;
            ++it;
            continue;
        }
        if (world_ && seat.record())
            world_->parallax().removeObject(seat.record()->id());
        // erase answers with the next seat, so the loop must not advance by itself on this path.
        it = seats_.erase(it);
    }
    const auto seat = [this](Flyer& flyer) {
        FlyerFigure* figure = activeSeat(flyer.record.pilot);
        // The crew sees a figure only while the world shows one. The seat is returned in any case,
        // since a leader without a figure still has a record to fly.
        flyer.figure = figure && figure->shown() ? figure : nullptr;
        return figure;
    };
    for (Flyer& wingman : crew_->wingmen)
        seat(wingman);
    FlyerFigure* lead = seat(crew_->hero);
    // A wingman has taken the lead: its record flies on from the leader's place.
    if (lead && lead->record() && lead->record() != heroObject_.get()) {
        WorldObject* record = lead->record();
        record->move(crew_->hero.record.x, crew_->hero.record.y);
        // From here hero() and the frame follow the promoted wingman. Position and velocity are
        // carried over, so the flight goes on without a jump.
        heroObject_ = record;
        heroVelocity_ = crew_->hero.record.yVelocity;
    }
}

void GameScene::flyWingmen(const FrameEvent& event, Millis dt, Vec2 leader) {
    for (Flyer& w : crew_->wingmen) {
        // A wingman who has not been given an impulse yet is not moved by the physics, so he does
        // not sink before the player's first press.
        if (w.record.impulseQueue.empty())
            continue;
        // Replays the player's presses late: with a delay of 200, a press at 5000 lifts this
        // wingman at 5200. The limit keeps the time from going below zero in the first moments.
        const bool pushing =
            replayImpulses(w.record.impulseQueue, std::max(0.0, event.time - w.record.delay));
        flyWingman(records_.physicsVars, w.record, pushing, leader, dt);
        if (FlyerFigure* seat = activeSeat(w.record.pilot))
            if (WorldObject* record = seat->record())
                record->move(w.record.x, w.record.y);
    }
}

void GameScene::spinOut(Figure& figure, std::function<void()> done) {
    FlyerFigure* seat = seatOf(figure);
    Character* shown = seat ? seat->character() : nullptr;
    // Callers wait for done to go on, so without a figure it is called at once.
    if (!shown) {
        done();
        return;
    }
    // Set at once, so that when the pilot leaves the crew seatCrew retires the seat and does not
    // remove the figure in mid-spin. The turn of 1800 degrees is five full rounds while it fades.
    seat->spinning = true;
    constexpr Millis SPIN_OUT = 1500;
    services_.transition.to(*shown, {.time = SPIN_OUT,
                                     .alpha = 0,
                                     .rotation = shown->getAngle() + 1800,
                                     .transition = easing::outExpo,
                                     .onComplete = guarded([done = std::move(done)] { done(); })});
}

void GameScene::removeFigure(Figure& figure) {
    for (auto it = seats_.begin(); it != seats_.end(); ++it) {
        if (it->get() != &figure)
            continue;
        // The id is read from the seat's record, so the world's object goes before the seat does.
        if (world_ && (*it)->record())
            world_->parallax().removeObject((*it)->record()->id());
        // Ends the loop right away, as the iterator is no longer valid. The reference passed in is
        // gone with the seat too and must not be used below.
        seats_.erase(it);
        break;
    }
    // Renews the crew's pointers, one of which may have named the figure just destroyed.
    seatCrew();
}

void GameScene::emitExplosion(Vec2 at) {
    if (rescue_)
        rescue_->emitExplosion(at);
}

void GameScene::damageFlash() {
    // Every hit moves the start to now, so a second one brings the overlay back to full strength
    // and gives it its whole time again.
    records_.animationVars.start_damage_animation = now();
    impl_->damageOverlay->setTransparency(1);
    // A flash already running only starts again.
    if (!std::exchange(impl_->damageFlashing, true))
        services_.subscriber.subscribeToEvent(
            DAMAGE_FLASH,
            guarded([this](const FrameEvent& event) { updateDamageAnimation(event); }));
}

void GameScene::updateDamageAnimation(const FrameEvent& event) {
    std::optional<Millis>& start = records_.animationVars.start_damage_animation;
    // Ends the flash when its time is up or no start is set, and puts all its state back so the
    // next hit subscribes anew.
    if (!start || event.time > *start + damageFlashDuration) {
        impl_->damageOverlay->setTransparency(0);
        services_.subscriber.unsubscribeToEvent(DAMAGE_FLASH);
        impl_->damageFlashing = false;
        start.reset();
        return;
    }
    // Fades evenly: half way through its time the overlay stands at 0.5. The clamp covers a frame
    // stamped a little before the hit, which would give more than 1.
    impl_->damageOverlay->setTransparency(
        std::clamp(1 - (event.time - *start) / damageFlashDuration, 0.0, 1.0));
}

void GameScene::holdEscape(bool held) {
    // Stops the frame and the world without touching the phase or showing the pause page. Each
    // hold needs its release, which subscribes the main loop again.
    if (held) {
        services_.subscriber.unsubscribeToEvent(MAIN_LOOP);
        pauseWorld();
        return;
    }
    services_.subscriber.subscribeToEvent(
        MAIN_LOOP, guarded([this](const FrameEvent& event) { mainLoop(event); }));
    resumeWorld();
}

// What the driver sees and how its autopilot plays.

void GameScene::report(SceneState& state) const {
    const GameVars& v = vars();
    // Both flags are needed: a paused game has lifted its curtain but takes no touches, and the
    // driver should wait.
    state.ready = impl_->ready && impl_->touchEnabled;
    state.phase = std::string(phaseName(v.game_phase));
    state.level = v.current_level;
    state.distance = shownDistance(v.distance_covered);
    state.score = score(v, records_.achievementVars.starPowerUsed);
    state.coins = gainedCoins(v);
    state.hero = heroOnScreen();
    // With no start energy there is no share to give, and the driver's value is left as it was.
    if (v.pilotStartEnergy > 0)
        state.energy = v.pilot_energy / v.pilotStartEnergy;
    for (const auto& [on, name] : {std::pair{v.onBoost, "boost"},
                                   {v.onCombo, "combo"},
                                   {v.onShield, "shield"},
                                   {v.onCloak, "cloak"},
                                   {v.onMagnet, "magnet"}})
        if (on)
            state.powers.emplace_back(name);
    state.wingmen = crew_->flyingWingmen();
}

std::optional<double> GameScene::nextItemHeight(bool starsOnly) const {
    const std::optional<Vec2> at = heroOnScreen();
    if (!world_ || !at)
        return std::nullopt;
    const auto items = world_->parallax().getGroup("collectable");
    if (!items)
        return std::nullopt;
    // The nearest item not yet taken that the hero can still reach: ahead, within a screen.
    std::optional<Vec2> nearest;
    for (const WorldObject* record : *items) {
        const auto* item = dynamic_cast<const Collectable*>(record->displayObject());
        // Passes over records without a figure, things already taken and things without a kind.
        // The casual pilot asks for stars only.
        if (!item || item->collected || !item->kind ||
            (starsOnly && item->kind->type != ItemType::star))
            continue;
        const Vec2 place = item->position();
        if (place.x < at->x - AUTOPILOT_REACH || place.x > at->x + content_.width)
            continue;
        if (!nearest || place.x < nearest->x)
            nearest = place;
    }
    if (!nearest)
        return std::nullopt;
    // Keeps the aim off the edges: on a screen 320 high it stays between 38.4 and 281.6, even for
    // an item that lies further out.
    return std::clamp(nearest->y, AUTOPILOT_TOP * content_.height,
                      (1 - AUTOPILOT_TOP) * content_.height);
}

std::optional<Outlook> GameScene::outlook() const {
    const std::optional<Vec2> at = heroOnScreen();
    const WorldObject* record = heroObject_.get();
    if (!world_ || !at || !record)
        return std::nullopt;
    // The flight integrates in hundredths of a second; a frame's worth, in content units, where
    // the world's y grows up the screen.
    const double s = record->scaling().value_or(1);
    // Turns velocity per hundredth of a second into movement per frame: a frame of 20 ms gives
    // 0.2. Changes of velocity need the factor twice, hence k * k below.
    const double k = FRAME_TIME * 0.01;
    const PhysicsVars& physics = records_.physicsVars;
    const ParallaxWorld& world = world_->parallax();
    const double ground =
        world.getScaling(layoutMetrics.tower_area_depth - world.getCameraPosition().z);
    // Everything is given in screen units, where y grows downwards, so the room up to the ceiling
    // is subtracted from the hero's y and the room down to the floor is added.
    return Outlook{.hero = *at,
                   .speed = heroVelocity_ * k * s,
                   .climb = (physics.acceleration - physics.real_impulse) * k * k * s,
                   .fall = physics.acceleration * k * k * s,
                   .top = at->y - (characterArea.ceiling() - record->y) * s,
                   .bottom = at->y + (record->y - characterArea.floor()) * s,
                   .drift = {-vars().character_speed * FRAME_TIME * ground, 0}};
}

std::optional<int> GameScene::wantedSwipe(Skill skill) const {
    const GameVars& v = vars();
    if (v.game_phase == GamePhase::tutorial) {
        // The script waits for the right swipe once the meter is full, and for the left one at
        // the crystal step.
        const TutorialStep at = tutorial_->step();
        // Answers in checkDash's numbers, 1 for right and 0 for left, since step turns them into
        // strokes.
        if (at == TutorialStep::boost && !v.onBoost && v.boostProgress >= 1)
            return 1;
        if (at == TutorialStep::crystalPower)
            return 0;
        return std::nullopt;
    }
    if (skill == Skill::idle || v.game_phase != GamePhase::playing)
        return std::nullopt;
    // The star is offered before any crystal; the test repeats touchScreen's own conditions so
    // that no swipe is wasted.
    if (!v.onBoost && !v.onCombo && v.boostProgress >= 1)
        return 1;
    // The casual pilot fires the star but never learnt the crystals; the expert keeps a crystal
    // for when a shot comes or the energy runs low.
    if (skill == Skill::expert && v.onCrystal) {
        const std::optional<Outlook> ahead = outlook();
        const bool shot = ahead && shotToDodge(world_->parallax(), *ahead);
        // With a start energy of 100 the crystal is spent below 70, or earlier if a shot has to be
        // escaped.
        if (shot || v.pilot_energy < EXPERT_CRYSTAL_ENERGY * v.pilotStartEnergy)
            return 0;
    }
    return std::nullopt;
}

// Answers the touches for this frame, often none. The state it keeps assumes that the caller
// delivers them all and in order.
std::vector<Autopilot::Touch> GameScene::step(Skill skill) {
    std::vector<Touch> touches;
    const GameVars& v = vars();
    const double W = content_.width, H = content_.height;
    const Vec2 centre{W / 2, H / 2};
    if (!impl_->touchEnabled)
        return touches;
    if (v.game_phase == GamePhase::touchtostart) {
        // One tap starts the escape. The mark stops further taps until a restart clears it.
        if (!impl_->autopilotStarted) {
            impl_->autopilotStarted = true;
            touches.push_back({TouchEvent::Phase::began, centre});
            touches.push_back({TouchEvent::Phase::ended, centre});
        }
        return touches;
    }
    if (skill == Skill::idle || !(flying(v.game_phase) || v.game_phase == GamePhase::escaping))
        return touches;
    // The wait blocks only new swipes; the steering below goes on in the meantime.
    if (impl_->swipeWait > 0)
        --impl_->swipeWait;
    else if (const std::optional<int> swipe = wantedSwipe(skill);
             swipe &&
             (skill != Skill::casual || services_.engine.random().random() < CASUAL_SWIPE_CHANCE)) {
        // A quick stroke across the middle; a finger held down is lifted first.
        if (impl_->fingerDown)
            touches.push_back({TouchEvent::Phase::ended, centre});
        // The stroke ends with the finger up, so the steering will press again if the hero still
        // needs to climb.
        impl_->fingerDown = false;
        // Runs from 0.7 to 0.3 of the width for a swipe to the left and the other way round for
        // the right. It covers 0.4 of the width, and W - from gives the mirrored end.
        const double from = *swipe == 0 ? 0.7 * W : 0.3 * W;
        touches.push_back({TouchEvent::Phase::began, {from, H / 2}});
        touches.push_back({TouchEvent::Phase::ended, {W - from, H / 2}});
        impl_->swipeWait = AUTOPILOT_SWIPE_WAIT;
        return touches;
    }
    // Keep the hero in a band of the screen, the expert round the next item; the casual pilot
    // reacts some frames late.
    const std::optional<Vec2> at = heroOnScreen();
    if (!at)
        return touches;
    if (skill == Skill::casual && impl_->lateFrames-- > 0)
        return touches;
    // Two limits with a gap between them: the finger goes down below the low one and lifts above
    // the high one. On a height of 320 the casual pilot presses below 224 and lifts above 96, so
    // it does not flutter between the two.
    double low = skill == Skill::expert ? 0.6 * H : 0.7 * H;
    double high = skill == Skill::expert ? 0.4 * H : 0.3 * H;
    // The expert steers for every item, the casual pilot only for a star, as late as ever.
    if (skill != Skill::idle && flying(v.game_phase))
        if (const std::optional<double> target = nextItemHeight(skill == Skill::casual)) {
            // Narrows the band to the item. For an item at 150 on a height of 320 the finger
            // presses below 162.8 and lifts above 137.2.
            low = *target + AUTOPILOT_SLACK * H;
            high = *target - AUTOPILOT_SLACK * H;
        }
    if (skill == Skill::expert && flying(v.game_phase)) {
        // A shot coming outweighs any item: climb or drop out of its way, within the band.
        const std::optional<Outlook> ahead = outlook();
        const std::optional<Dodge> threat =
            ahead ? shotToDodge(world_->parallax(), *ahead) : std::nullopt;
        if (threat) {
            // Against the edge of the band the other way out of a missile is the only one; a
            // beam's sweep was foreseen both ways, the edges of the flight included.
            int away = threat->away;
            if (!threat->foreseen && away < 0 && at->y < AUTOPILOT_TOP * H)
                away = 1;
            else if (!threat->foreseen && away > 0 && at->y > (1 - AUTOPILOT_TOP) * H)
                away = -1;
            // Limits far off the screen force the choice. To climb, every height lies below -H and
            // none above -2H, so the finger goes down and stays. To drop, no height lies below 2H
            // and all lie above it, so it lifts.
            low = away < 0 ? -H : 2 * H;
            high = away < 0 ? -2 * H : 2 * H;
        }
    }
    // Touches are sent only on a change; inside the band the finger stays as it is. The casual
    // pilot draws a new delay with each change.
    if (!impl_->fingerDown && at->y > low) {
        impl_->fingerDown = true;
        touches.push_back({TouchEvent::Phase::began, centre});
        impl_->lateFrames = skill == Skill::casual ? services_.engine.random().random(0, 6) : 0;
    } else if (impl_->fingerDown && at->y < high) {
        impl_->fingerDown = false;
        touches.push_back({TouchEvent::Phase::ended, centre});
        impl_->lateFrames = skill == Skill::casual ? services_.engine.random().random(0, 6) : 0;
    }
    return touches;
}

bool GameScene::over() const {
    // The phases in which this flight has ended. A paused run is not over, and a captured or
    // destroyed hero may still be brought back by justSaved.
    const GamePhase phase = vars().game_phase;
    return phase == GamePhase::captured || phase == GamePhase::destroyed ||
           phase == GamePhase::gameover;
}

} // namespace wobbletrek::game
