/*
 * Turns the planned items and towers of a run into objects of the parallax world and moves the
 * items from frame to frame. The feeder is given the populator's source, a function that gathers
 * the current facts, and this object as receiver; each planned thing is registered in the world as
 * a spec of callbacks. The figure is built inside the create callback, so it follows the powers
 * running at that moment, not those at planning time. An item's callbacks share a weak link to its
 * world record and a small motion state, through which the update callback applies the magnet and
 * the item's own behavior. Item sheets are loaded once, at construction, and an item type without
 * a usable sheet yields no figure.
 */
#include "scenes/game/run_feed.h"

#include "scenes/game/tuning.h"
#include "scenes/services.h"
#include "world/effects.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek::game {
namespace {

namespace p = parameters;
using WorldItem = wobbletrek::ItemType;

// The group name is the link between addCollectable, which files every item under it, and
// liveCollectables, which looks them up by it.
constexpr const char* COLLECTABLE = "collectable";
constexpr const char* TOWERS = "towers";
// Both clips, "action01" and "change", run through this many frames, so every item sheet has to
// provide them.
constexpr int ITEM_FRAMES = 30;

// One row per drawable item type. The name becomes part of both the data path and the image path
// in ItemSheets, so it has to match the resources exactly.
struct SheetOf {
    WorldItem type;
    const char* name;
    int width;
    int height;
};
constexpr SheetOf ITEM_SHEETS[] = {
    {WorldItem::coin, "coin", 128, 256},       {WorldItem::flower, "flower", 128, 256},
    {WorldItem::crystal, "crystal", 256, 512}, {WorldItem::combo, "combo", 512, 512},
    {WorldItem::star, "star", 256, 512},       {WorldItem::shield, "shield", 256, 512},
    {WorldItem::cloak, "cloak", 256, 512},     {WorldItem::magnet, "magnet", 256, 512},
    {WorldItem::life, "life", 256, 512},
};

// Frame numbers count from 1, so the list runs from 1 to 30 while the vector's index runs from 0
// to 29.
std::vector<int> frames() {
    std::vector<int> list(ITEM_FRAMES);
    for (int i = 0; i < ITEM_FRAMES; ++i)
        list[static_cast<std::size_t>(i)] = i + 1;
    return list;
}

// Every type gets the looping look "action01"; the coin alone also gets "change", which is why
// changePower turns other types away before it plays that clip.
std::vector<ClipSequence> sequencesOf(WorldItem type) {
    const bool quick =
        type == WorldItem::coin || type == WorldItem::flower || type == WorldItem::crystal;
    const Millis turn = quick ? 1020 : 1500;
    std::vector<ClipSequence> list{{.name = "action01", .frames = frames(), .duration = turn}};
    if (type == WorldItem::coin)
        list.push_back({.name = "change", .frames = frames(), .duration = 510, .loop = 3});
    return list;
}

// Translates the world's item type into the game's own pickup kind, two different enums that share
// most of their names. A combo gives a kind that is present but empty, which is not the same as
// nullopt: only the placeholder gives nullopt, and makeItem refuses just that one.
std::optional<PickupKind> kindOf(WorldItem type) {
    switch (type) {
    case WorldItem::coin:
        return PickupKind{ItemType::coin};
    case WorldItem::flower:
        return PickupKind{ItemType::flower};
    case WorldItem::star:
        return PickupKind{ItemType::star};
    case WorldItem::shield:
        return PickupKind{ItemType::shield};
    case WorldItem::cloak:
        return PickupKind{ItemType::cloak};
    case WorldItem::magnet:
        return PickupKind{ItemType::magnet};
    case WorldItem::life:
        return PickupKind{ItemType::life};
    case WorldItem::crystal:
        return PickupKind{ItemType::crystal};
    case WorldItem::combo:
        return PickupKind{};
    case WorldItem::placeholder:
        break;
    }
    return std::nullopt;
}

/// The half size of an item in the world, and the factor of its pickup radius.
struct ItemSize {
    double half;
    double radius;
};
// Small and big coins have fixed sizes, while everything else scales with the depth of the
// playable area. With a depth of 1000 an ordinary coin has a half size of 100 and factor 1, a star
// 200 and factor 2; a big coin stays at 135 and 1.35 whatever the depth. The default case serves
// the flower.
ItemSize sizeOf(const PopulatorItem& item) {
    const double depth = layoutMetrics.playable_area_depth;
    switch (item.type) {
    case WorldItem::coin:
        if (item.size == wobbletrek::ItemSize::small)
            return {50, 0.5};
        if (item.size == wobbletrek::ItemSize::big)
            return {135, 1.35};
        return {0.1 * depth, 1};
    case WorldItem::combo:
    case WorldItem::crystal:
    case WorldItem::star:
    case WorldItem::shield:
    case WorldItem::cloak:
    case WorldItem::magnet:
    case WorldItem::life:
        return {0.2 * depth, 2};
    default:
        return {0.1 * depth, 1};
    }
}

// Degrees count from 1, the color table from 0. A degree outside the table gives white instead of
// reading past its end.
Color crystalBase(int degree) {
    const auto& colors = p::CRYSTAL_COLORS;
    if (degree < 1 || degree > static_cast<int>(colors.size()))
        return WHITE;
    return colors[static_cast<std::size_t>(degree - 1)];
}

// Coins and flowers take the power color of their own degree, crystals their own table. Power-ups
// take the color one step higher, so a shield of degree 1 wears power color 2; a degree without a
// color falls back to white.
Color baseColorOf(WorldItem type, int degree) {
    switch (type) {
    case WorldItem::coin:
    case WorldItem::flower:
        return p::powerColor(degree).value_or(WHITE);
    case WorldItem::crystal:
        return crystalBase(degree);
    case WorldItem::combo:
        return WHITE;
    default:
        return p::powerColor(degree + 1).value_or(WHITE);
    }
}

/// The magnet's reach and pull by its power level.
struct MagnetPull {
    double range;
    double rate;
};
// Levels 1 to 3 widen the reach at the same pull, from 0.3 to 0.45 to 0.75 of the board's width;
// levels 4 and 5 keep that reach and pull harder. Any level below 2 counts as 1, any above 5 as 5.
MagnetPull magnetPull(int level) {
    const double w = p::GAMEBOARD_WIDTH;
    if (level >= 5)
        return {0.75 * w, 0.055};
    if (level == 4)
        return {0.75 * w, 0.04};
    if (level == 3)
        return {0.75 * w, 0.025};
    if (level == 2)
        return {0.45 * w, 0.025};
    return {0.3 * w, 0.025};
}

} // namespace

// The figure.

ItemFigure::ItemFigure(const SpriteSheet& sheet, WorldItem type, int power, Color baseColor)
    : type_(type), baseColor_(baseColor) {
    kind = kindOf(type);
    this->power = power;
    clip_ = &sheet.grabSprite(*this, "action01", true, sequencesOf(type));
    clip_->setColor(baseColor);
    clip_->setReferencePoint(ReferencePoint::center);
    clip_->playClip("action01");
    setReferencePoint(ReferencePoint::center);
}

// Does nothing for a type other than a coin or for a tier without a color, so the figure keeps its
// old power, color and clip together.
void ItemFigure::changePower(int tier) {
    if (type_ != WorldItem::coin || !p::powerColor(tier))
        return;
    power = tier;
    baseColor_ = *p::powerColor(tier);
    clip_->setColor(baseColor_);
    clip_->playClip("change");
}

// Scales the clip so that half its width equals `half`: a clip 80 wide fitted to 100 gets a factor
// of 100 / 40 = 2.5, and its rays 0.75 of that, 1.875. Rays and letter are scaled only if they
// exist already, so both have to be added before this call, as makeItem does.
void ItemFigure::fit(double half) {
    const double width = clip_->getWidth();
    // A clip without width would make the factor below a division by zero.
    if (width <= 0)
        return;
    const double k = half / (width * 0.5);
    clip_->setScale(k, k);
    if (rays_) {
        rays_->setXScale(0.75 * k);
        rays_->setYScale(0.75 * k);
    }
    if (letter_) {
        letter_->setXScale(k);
        letter_->setYScale(k);
    }
}

void ItemFigure::addRaylights(Display& display, Random& random, Color color) {
    rays_ = &add<Raylights>(display, random, clip_->getWidth() * 0.5,
                            RaylightOptions{.speed = 5, .color = color, .blend = BlendMode::add});
    // Behind the crystal.
    insert(1, *rays_);
    rays_->start();
}

// The number is drawn in a group of its own, which lets fit scale it together with the clip.
void ItemFigure::addLetter(Translation& translation, int index) {
    letter_ = &add<Group>();
    ShadowText& text = translation.newText(*letter_, std::to_string(index), 20);
    text.setColor(BLACK);
    text.setShadowColor(WHITE);
    text.setShadowAlpha(1);
}

void ItemFigure::pause() {
    clip_->pauseClip();
    if (rays_)
        rays_->pause();
}

void ItemFigure::resume() {
    clip_->resumeClip();
    if (rays_)
        rays_->resume();
}

void ItemFigure::dispose() {
    clip_->dispose();
    if (rays_)
        rays_->dispose();
}

// The sheets.

ItemSheets::ItemSheets(const SpriteManager& sprites) {
    for (const SheetOf& each : ITEM_SHEETS) {
        const std::string name = each.name;
        // A sheet that cannot be loaded is just left out of the map; sheet() then answers nullptr
        // for that type and makeItem logs it.
        if (auto sheet = sprites.grabSheet(
                {.data = "app.sprites.items." + name + ".sprite",
                 .image = "media/images/universal/sprites/items/" + name + "/sprite",
                 .width = each.width,
                 .height = each.height}))
            sheets_.emplace(each.type, std::move(*sheet));
    }
}

// The pointer refers into the map and is borrowed. An entry that no longer holds a sheet is
// treated like a missing one.
const SpriteSheet* ItemSheets::sheet(WorldItem type) const {
    const auto found = sheets_.find(type);
    return found == sheets_.end() || !found->second.sheet() ? nullptr : &found->second;
}

void ItemSheets::dispose() {
    for (auto& [type, sheet] : sheets_)
        sheet.dispose();
}

// The feed.

/// An item's own clock and the way it moves.
struct RunFeed::Motion {
    std::optional<Behavior> behavior;
    Millis last_update = 0;
    double moving_sense = 0;
    double levitation_step = 0;
    bool discovered = false;
};

RunFeed::RunFeed(GameScene& scene, ParticleSink& particles)
    : scene_(scene), source_(populator_, scene.services().engine.random()),
      sheets_(scene.services().sprites),
      towers_(FigureServices{.runtime = scene.services().engine.runtime(),
                             .display = scene.services().engine.display(),
                             .sprites = scene.services().sprites,
                             .random = scene.services().engine.random(),
                             .mixer = scene.services().mixer,
                             .density = {scene.services().device.getImageSuffix(),
                                         scene.services().device.getImageScale()},
                             .powerLevel = {}},
              particles, layoutMetrics.tower_scale),
      feeder_(
          scene.records(), source_, scene.services().engine.random(), *this,
          [this] { return facts(); }, scene.services().sink()) {
    // The populator gets its board measures first and then the difficulty of the level the run
    // starts in.
    populator_.init(
        {.height = layoutMetrics.playable_area_height, .cellSize = layoutMetrics.cell_size});
    populator_.setDifficulty(scene.vars().current_level);
}

RunFeed::~RunFeed() {
    towers_.dispose();
    sheets_.dispose();
}

// Gathers a fresh snapshot on every call; the condition keeps its default while the run has no
// weather.
FeedFacts RunFeed::facts() const {
    Services& s = scene_.services();
    const RunRecords& records = scene_.records();
    FeedFacts facts{.simulationLevel = records.simulationVars.simulationLevel,
                    .credit = s.gamestate.getCredit()};
    if (records.simulationVars.weatherCondition)
        facts.condition = records.simulationVars.weatherCondition->condition;
    // The level's clock: the local time moved on by the level's delay.
    const DateRecord local = s.engine.clock().localNow();
    const ClockTime delay = s.gamestate.levelDelay(scene_.vars().current_level);
    // Hours and minutes are added up in minutes before the hour is taken, so that minutes carry
    // over: 22:50 with a delay of 1:30 is 1370 + 90 = 1460 minutes, hour 24, which the modulo
    // turns into 0.
    const int minutes = local.hour * 60 + local.min + delay.hour * 60 + delay.min;
    facts.hour = math::mod(minutes / 60, 24);
    const GeoPosition at = s.whereabouts.getGPSPosition();
    facts.sunriseHour = s.weather.getSunrise(at.latitude, at.longitude).hour;
    facts.sunsetHour = s.weather.getSunset(at.latitude, at.longitude).hour;
    return facts;
}

// Items whose record has no figure at the moment are skipped, because the cast of a null display
// object gives null. The pointers are borrowed from the world, so use them at once and do not keep
// them.
std::vector<Collectable*> liveCollectables(const ParallaxWorld& world) {
    std::vector<Collectable*> items;
    if (const auto records = world.getGroup(COLLECTABLE))
        for (WorldObject* record : *records)
            if (auto* item = dynamic_cast<Collectable*>(record->displayObject()))
                items.push_back(item);
    return items;
}

// Builds the figure inside `parent`, or returns nullptr when nothing is to be shown. Rays and
// letter are added before fit so that they get scaled too.
DisplayObject* RunFeed::makeItem(Group& parent, WorldItem type, int degree, double half) {
    const GameVars& v = scene_.vars();
    // A power-up that meets its own power running stays invisible until the power ends.
    if ((type == WorldItem::star && v.onBoost) || (type == WorldItem::shield && v.onShield) ||
        (type == WorldItem::cloak && v.onCloak) || (type == WorldItem::magnet && v.onMagnet))
        return nullptr;
    const SpriteSheet* sheet = sheets_.sheet(type);
    if (!sheet || !kindOf(type)) {
        scene_.services().log("NON POSSO CREARE OGGETTO " + std::string(itemTypeName(type)));
        return nullptr;
    }
    Services& s = scene_.services();
    ItemFigure& figure = parent.add<ItemFigure>(*sheet, type, degree, baseColorOf(type, degree));
    if (type == WorldItem::crystal) {
        figure.addRaylights(s.engine.display(), s.engine.random(), figure.baseColor());
        // Levels beyond the last wrap around to 1: with 15 levels, level 16 gives mod(15, 15) + 1
        // = 1. addCollectable overwrites this when the plan names a level.
        figure.targetLevel = math::mod(v.current_level - 1, p::TOTAL_LEVELS) + 1;
    }
    if (type == WorldItem::combo)
        figure.addLetter(s.translation, degree);
    figure.fit(half);
    // A coin built while the last combo's time is still running starts with the raised power at
    // once. Two collected combos give tier 3, and from five on the tier stays at 6.
    if (type == WorldItem::coin && v.lastComboTime &&
        *v.lastComboTime + p::COMBO_COINPOWER_DURATION > scene_.now())
        figure.changePower(std::min(6, v.collectedCombo + 1));
    return &figure;
}

// The callbacks capture copies of the item's values, since `item` is only a reference that may be
// gone by the time they run.
void RunFeed::addCollectable(const PopulatorItem& item) {
    const ItemSize size = sizeOf(item);
    const WorldItem type = item.type;
    const int degree = item.degree;
    const std::optional<int> targetLevel = item.targetLevel;
    auto motion = std::make_shared<Motion>(Motion{.behavior = item.behavior});
    // The callbacks need the record, which exists only once addObject has returned. They therefore
    // share this empty link, filled in at the end; being weak, it reads as null before that and
    // after the record is gone.
    auto holder = std::make_shared<Weak<WorldObject>>();
    WorldObjectSpec spec{
        .create = guarded([this, type, degree, size, targetLevel](Group& group) -> DisplayObject* {
            DisplayObject* made = makeItem(group, type, degree, size.half);
            if (auto* figure = dynamic_cast<ItemFigure*>(made)) {
                figure->radius = size.radius * scene_.records().physicsVars.object_default_radius;
                // A crystal planned before a boundary still belongs to the level it was planned in.
                if (targetLevel)
                    figure->targetLevel = targetLevel;
            }
            return made;
        }),
        .destroy = guarded([holder] {
            if (WorldObject* record = holder->get())
                if (DisplayObject* figure = record->displayObject())
                    figure->dispose();
        }),
        .x = item.x,
        .y = item.y,
        .z = layoutMetrics.playable_area_depth,
        .xMin = item.x - size.half,
        .xMax = item.x + size.half,
        .yMin = item.y - size.half,
        .yMax = item.y + size.half,
        .group = COLLECTABLE,
        .lifecycle = 1};
    // Only an item that carries a behavior gets an update step. Normal counts as one: its step
    // does nothing but answer the magnet.
    if (item.behavior) {
        // The clock starts at the moment of placing; left at 0, the first step would cover the
        // whole scene time so far.
        motion->last_update = scene_.now();
        switch (*item.behavior) {
        case Behavior::move1:
            motion->moving_sense = 1;
            break;
        case Behavior::move2:
            motion->moving_sense = -1;
            break;
        case Behavior::move3:
            motion->moving_sense = 2;
            break;
        case Behavior::move4:
            motion->moving_sense = -2;
            break;
        case Behavior::levitate:
            motion->levitation_step = scene_.services().engine.random().random(
                static_cast<int>(p::GAMEBOARD_HEIGHT * 0.002),
                static_cast<int>(p::GAMEBOARD_HEIGHT * 0.005));
            break;
        default:
            break;
        }
        spec.update = guarded([this, holder, motion] {
            if (WorldObject* record = holder->get())
                step(*record, *motion);
        });
    }
    *holder = scene_.world()->parallax().addObject(std::move(spec));
}

// Draws the item towards the hero by a share of their distance on the screen, scaled by the
// elapsed time. Distances are measured between the figures, but the record is what moves.
void RunFeed::pull(WorldObject& record, Motion& motion, Vec2 item, Vec2 hero, Millis now) {
    const Millis dt = now - motion.last_update;
    // The clock moves on before the reach is checked, so time spent out of reach under a running
    // magnet is not added to the first pull.
    motion.last_update = now;
    const double dx = item.x - hero.x, dy = item.y - hero.y;
    const GameVars& v = scene_.vars();
    const MagnetPull magnet = magnetPull(v.power_levels ? v.power_levels->magnet : 1);
    if (std::hypot(dx, dy) >= magnet.range)
        return;
    // An item ahead is pulled at least as if it were this far away, one behind at most so.
    constexpr double LEAST = 150;
    // With a rate of 0.025 and 16 ms, an item 40 ahead counts as 150 and moves back by 60; one 400
    // behind counts as -150 and moves forward by 60, one 50 behind by only 20.
    const double sx = (dx > 0 ? std::max(dx, LEAST) : std::max(dx, -LEAST)) * magnet.rate * dt;
    const double sy = dy * magnet.rate * dt;
    // The signs differ because the figure's y and the record's y run in opposite directions: an
    // item with the larger screen y has to gain world y to reach the hero.
    record.move(record.x - sx, record.y + sy);
}

void RunFeed::step(WorldObject& record, Motion& motion) {
    auto* figure = dynamic_cast<ItemFigure*>(record.displayObject());
    const std::optional<Vec2> hero = scene_.heroOnScreen();
    const GameVars& v = scene_.vars();
    const Millis now = scene_.now();
    const bool magnet = figure && hero && v.onMagnet;
    // The pull comes first and uses up the frame's time. The moving and levitating cases below
    // then find a dt of 0, so such an item follows the magnet alone while it runs.
    if (magnet)
        pull(record, motion, figure->position(), *hero, now);
    const Behavior behavior = motion.behavior.value_or(Behavior::normal);
    const double floor = layoutMetrics.playable_area_hoffset;
    const double ceiling = floor + layoutMetrics.playable_area_height;
    switch (behavior) {
    case Behavior::move1:
    case Behavior::move2:
    case Behavior::move3:
    case Behavior::move4: {
        const Millis dt = now - motion.last_update;
        motion.last_update = now;
        double y = record.y + motion.moving_sense * dt;
        // At either edge the item is set exactly on the border and turned round. With a ceiling of
        // 1000, an item at 990 with sense 2 would reach 1022 after 16 ms; it stops at 1000 and
        // goes on with -2.
        if (y > ceiling || y < floor) {
            y = std::clamp(y, floor, ceiling);
            motion.moving_sense = -motion.moving_sense;
        }
        record.move(record.x, y);
        break;
    }
    case Behavior::levitate: {
        if (!figure)
            break;
        const Millis dt = now - motion.last_update;
        motion.last_update = now;
        record.move(record.x, record.y + motion.levitation_step * dt);
        break;
    }
    case Behavior::avoid: {
        // A cloaked hero is not noticed, and without a figure or a hero there is no distance to
        // measure.
        if (!figure || !hero || v.onCloak)
            break;
        const Millis dt = now - motion.last_update;
        motion.last_update = now;
        const Vec2 at = figure->position();
        const double dx = at.x - hero->x, dy = at.y - hero->y;
        const double d = std::hypot(dx, dy);
        if (d >= p::GAMEBOARD_WIDTH * 0.25)
            break;
        // A new angle of 0 to 70 degrees is drawn for each step, so the flight is jittery but
        // always keeps a part along x.
        const double a = math::rad(scene_.services().engine.random().random(0, 70));
        const double m = 100 - d * 0.01 * dt;
        // Only an item ahead of the hero gives way along x; one level with him or behind keeps its
        // x and dodges up or down.
        const double x = hero->x < at.x ? record.x + m * std::cos(a) : record.x;
        const double y = hero->y < at.y ? record.y - m * std::sin(a) : record.y + m * std::sin(a);
        record.move(x, y);
        if (!motion.discovered) {
            motion.discovered = true;
            figure->setColor(WHITE);
            figure->setTransparency(0.5);
        }
        break;
    }
    case Behavior::normal:
        break;
    }
}

// Towers stand at a fixed height and get no update callback here. The box around them grows with
// the tower scale: a content width of 1000 at scale 1 gives a half size of 25.
void RunFeed::addTower(const TowerSpec& spec) {
    const double W = scene_.content().width;
    const double half = W * 0.025 * layoutMetrics.tower_scale;
    const double x = spec.x;
    const double y = layoutMetrics.tower_hoffset;
    const TowerType type = spec.type;
    const int power = spec.degree;
    auto holder = std::make_shared<Weak<WorldObject>>();
    *holder = scene_.world()->parallax().addObject(
        {.create = guarded([this, type, power](Group& group) -> DisplayObject* {
             const GameVars& v = scene_.vars();
             const CrystalPowers& crystal = v.crystalPowers;
             // Freeze and cloak are read when the figure is built, so a tower that appears during
             // either power starts out under it. A freeze whose end time has passed no longer
             // counts, and a cloak without stored power levels counts as level 1.
             TowerStart start{.frozen =
                                  crystal.freezeEndTime && *crystal.freezeEndTime > scene_.now()};
             if (v.onCloak)
                 start.cloak = v.power_levels ? v.power_levels->cloak : 1;
             return towers_.make(group, type, power, scene_.weaponCallbacks(), start);
         }),
         .destroy = guarded([holder] {
             if (WorldObject* record = holder->get())
                 if (DisplayObject* tower = record->displayObject())
                     tower->dispose();
         }),
         .x = x,
         .y = y,
         .z = layoutMetrics.tower_area_depth,
         .xMin = x - half,
         .xMax = x + half,
         .yMin = y - half,
         .yMax = y + half,
         .group = TOWERS,
         .lifecycle = 1});
}

} // namespace wobbletrek::game
