/*
 * Picks the friends whose wrecks lie ahead, registers a world object for each, and builds its
 * ship, name and smoke on demand. place() plans and adds the sites; after that the world's create
 * and destroy callbacks drive make() and unmake(), and a frame listener runs smoke() between the
 * two. A Site outlives its display objects, so the same wreck can be built again after it was
 * taken down. The callbacks carry raw Site pointers, so a listener has to be cancelled before its
 * Site is freed.
 */
#include "scenes/game/crash_sites.h"

#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <utility>

namespace wobbletrek::game {

namespace p = parameters;

std::vector<CrashPlan> planCrashSites(std::vector<FriendStruct> friends, int currentLevel,
                                      Random& random) {
    std::vector<CrashPlan> plans;
    // Shuffled before the cap applies, so a long list gives a random pick instead of its first
    // entries. Friends skipped below do not use up a place.
    utils::shuffle(friends, random);
    for (FriendStruct& entry : friends) {
        if (static_cast<int>(plans.size()) >= p::MAX_CRASHED_FRIENDS)
            break;
        // Each level between the friend and the start adds LEVEL_DISTANCE: discovered 5,
        // currentLevel 3 and distance 40 give 2 * LEVEL_DISTANCE + 40. A friend with no distance
        // gets a random one of at least 100.
        double d = p::LEVEL_DISTANCE * (entry.discovered - currentLevel);
        d += entry.distance > 0 ? entry.distance : random.random(100, p::LEVEL_DISTANCE);
        if (entry.isPlayer || d <= 0)
            continue;
        plans.push_back({.friendInfo = std::move(entry), .distance = d});
    }
    return plans;
}

std::string firstName(const std::string& name) {
    // The blank is one byte that never occurs inside a longer character, so the cut is whole.
    const std::vector<std::string> words = utils::split(name, " ");
    if (words.empty() || words.front().empty())
        return name;
    return words.front();
}

// Held through a unique_ptr so that its address stays the same while sites_ grows, since the
// callbacks capture it. The weak members point at objects that the world and the display tree
// hold, and are tested before each use.
struct CrashSites::Site {
    CrashPlan plan;
    Weak<WorldObject> record;
    std::optional<Emitter> generator;
    Weak<ParticleLayer> particleGroup;
    Weak<Character> ship;
    Weak<ShadowText> name;
    Listener frames;
    Millis lastEmission = 0;
};

CrashSites::CrashSites(Services& services, ParallaxWorld& world, FigureServices figures,
                       WorldParticles& particles, Size content)
    : services_(services), world_(world), figures_(std::move(figures)), particles_(particles),
      content_(content) {}

CrashSites::~CrashSites() {
    for (auto& site : sites_)
        site->frames.cancel();
}

void CrashSites::place(double x0, int currentLevel) {
    place(services_.friends.getFriends().friends, x0, currentLevel);
}

void CrashSites::place(std::vector<FriendStruct> friends, double x0, int currentLevel) {
    for (const CrashPlan& plan :
         planCrashSites(std::move(friends), currentLevel, services_.engine.random()))
        add(plan, x0 + worldUnits(plan.distance));
}

void CrashSites::add(const CrashPlan& plan, double x) {
    const double W = content_.width;
    const double y = -1.25 * p::GAMEBOARD_HEIGHT;
    auto& site = *sites_.emplace_back(std::make_unique<Site>());
    site.plan = plan;
    // Set when the site is placed, not when it is made: a wreck built more than CRASH_SMOKE_PERIOD
    // later can smoke from its first frame.
    site.lastEmission = services_.engine.runtime().now();
    Site* at = &site;
    // The bounds reach five content widths each way: with a width of 480, a wreck at x = 5000
    // spans 2600 to 7400.
    site.record =
        world_.addObject({.create = guarded([this, at](Group& group) { return make(*at, group); }),
                          .destroy = guarded([this, at] { unmake(*at); }),
                          .x = x,
                          .y = y,
                          .z = 3 * characterArea.depth,
                          .xMin = x - 5 * W,
                          .xMax = x + 5 * W,
                          .yMin = y - 5 * W,
                          .yMax = y + 5 * W,
                          .group = "milestones",
                          .lifecycle = 1});
}

DisplayObject* CrashSites::make(Site& site, Group& parent) {
    const double W = content_.width, H = content_.height;
    Display& display = services_.engine.display();
    Random& random = services_.engine.random();
    // Creation may yield no emitter; the wreck then still stands, and smoke() returns early.
    if (!site.generator) {
        const auto sheet = services_.sprites.grabSheet(WorldParticles::sheetOptions());
        site.generator = Emitter::create(display, random, sheet ? sheet->sheet() : ImageSheet{},
                                         {.maxRange = W / 3,
                                          .minRange = 0.125 * W,
                                          .thickness = 0.125 * H,
                                          .duration = 1000,
                                          .type = ParticleKind::mask,
                                          .name = "star",
                                          .initAlpha = 0.75,
                                          .spin = 2});
        if (site.generator) {
            // These setters replace values given at creation: the star lasting 1000 becomes a
            // fading_sphere lasting 2000, and the spin drops from 2 to 0.2.
            Emitter& e = *site.generator;
            e.setRange(0, 2 * W);
            e.setDuration(2000);
            e.setType(ParticleKind::mask, "fading_sphere");
            e.setAlpha(0.75, 0);
            e.setScale(1, 0.75);
            e.setSpin(0.2);
            e.setThickness(W);
            e.setThicknessRange(0.5 * W);
            e.setColor(100, 100, 100);
            e.setVariationColor({0, 0, 0});
            e.setEmissionRange(0.25 * W, 0.25 * W);
            e.setEmissionDistance(0);
            e.setBlending(BlendMode::normal);
            e.setParticleEasing(easing::outQuad);
            e.setSpinEasing(easing::outQuad);
            e.setRotation(true);
            e.setEmissionAngle(260, 280);
        }
    }
    Group& outer = parent.add<Group>();
    Group& inner = outer.add<Group>();
    site.particleGroup = &inner.add<ParticleLayer>(services_.engine.runtime());

    const FriendStruct& who = site.plan.friendInfo;
    // Drawn on every make, like the tilt below, so a wreck built again may look different. A count
    // of 0 or 1 falls back to pilot 1 without a draw.
    const int pilot = who.pilots > 1 ? random.random(1, who.pilots) : 1;
    const Color color = rankColor(who.rank);
    Character& ship = inner.add<Character>(
        figures_, standardFigures(), particles_,
        CharacterOptions{
            .identifier = pilot, .particleLayer = nullptr, .customColor = color, .noPilot = true});
    ship.setScale(2.75);
    ship.hidePilot();
    ship.setReferencePoint(ReferencePoint::bottomCenter);
    ship.setPosition(0, ship.getHeight());
    ship.setAngle(random.random(-20, 20));
    site.ship = &ship;

    ShadowText& name = services_.translation.newText(inner, firstName(who.name), 85);
    name.setReferencePoint(ReferencePoint::center);
    name.setColor(color);
    name.setShadowColor(BLACK);
    name.setShadowAlpha(1);
    name.setPosition(0, -0.1 * W);
    site.name = &name;

    // Multiplies with the ship's own scale: 2.75 * 3 draws it at 8.25 times its size within the
    // outer group, which gets no scale here.
    inner.setXScale(3);
    inner.setYScale(3);
    outer.setReferencePoint(ReferencePoint::bottomCenter);
    Site* at = &site;
    // Subscribed last, once the layer that smoke() emits into exists; unmake() cancels it.
    site.frames = services_.engine.runtime().enterFrame.add(
        guarded([this, at](const FrameEvent& event) { smoke(*at, event.time); }));
    return &outer;
}

void CrashSites::smoke(Site& site, Millis now) {
    ParticleLayer* layer = site.particleGroup.get();
    if (!site.generator || !layer || now - site.lastEmission <= CRASH_SMOKE_PERIOD)
        return;
    site.generator->emit(*layer, {0, 0.5 * content_.width});
    // Taken from the current frame rather than advanced by the period, so a stall of a second is
    // followed by one puff, not five.
    site.lastEmission = now;
}

void CrashSites::unmake(Site& site) {
    // Cancelled first, so no frame can emit into a layer being taken down.
    site.frames.cancel();
    if (Character* ship = site.ship.get())
        ship->dispose();
    site.ship = nullptr;
    if (site.generator)
        site.generator->dispose();
    // Emptied so that the next make() creates a new emitter instead of reusing the disposed one.
    site.generator.reset();
    if (ParticleLayer* layer = site.particleGroup.get()) {
        layer->dispose();
        layer->removeSelf();
    }
    site.particleGroup = nullptr;
    site.name = nullptr;
}

void CrashSites::clear() {
    for (auto& site : sites_) {
        if (WorldObject* record = site->record.get())
            world_.removeObject(record->id());
        // Needed for sites whose record is already gone as well: the listener's callback points at
        // the Site that sites_.clear() frees.
        site->frames.cancel();
    }
    sites_.clear();
}

int CrashSites::count() const {
    // Counts placed sites, built or not, while shownNames() lists those with a live name text.
    return static_cast<int>(sites_.size());
}

std::vector<std::string> CrashSites::shownNames() const {
    std::vector<std::string> names;
    for (const auto& site : sites_)
        if (const ShadowText* name = site->name.get())
            names.push_back(name->getText());
    return names;
}

} // namespace wobbletrek::game
