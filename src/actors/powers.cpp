/*
 * Drives the hero's power-up visuals: a start sets a flag and subscribes a loop, the loop fires
 * particle pops at intervals, and a stop unsubscribes it. Boost and combo trail share one flag and
 * one loop, so they exclude each other. Shield, cloak and magnet run through one timed routine and
 * can end by themselves, while crystal and regeneration run until stopped. Apart from the engine
 * trails, pops rewrite one generic emitter before emitting, so each must set the fields it depends
 * on. A start does nothing if its effect is already on or the figure is disposed.
 */
#include "actors/powers.h"

#include "shell/parameters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wobbletrek {
namespace {

// Row 0 is star level 1 and row 4 is level 5. Within a row each engine's colour is followed by the
// one it shifts towards.
constexpr std::array<BoostColors, 5> STAR_BOOST{{
    {{255, 225, 0}, {255, 255, 100}, {255, 225, 0}, {255, 255, 255}},
    {{255, 100, 255}, {255, 255, 255}, {255, 100, 255}, {255, 255, 255}},
    {{0, 255, 0}, {0, 100, 100}, {0, 255, 0}, {0, 100, 100}},
    {{0, 0, 200}, {255, 0, 200}, {0, 0, 200}, {255, 0, 200}},
    {{255, 200, 0}, {255, 50, 0}, {255, 255, 0}, {255, 0, 0}},
}};

constexpr std::string_view BOOST_STREAK = "media/images/universal/fx/boost/streak.png";
/// The comet tail's size and its centre's place behind the ship's, in ship widths.
constexpr double STREAK_WIDTH = 1.15;
constexpr double STREAK_HEIGHT = 0.42;
constexpr double STREAK_BEHIND = 0.5;
/// The cloak's rings are never more than this opaque.
constexpr double CLOAK_RING_ALPHA = 0.35;
/// The comet tail shows whole down to this share of the boost's intensity.
constexpr double STREAK_FADE = 1.5;

/// Each channel raised by `amount`, at most full.
Color raised(Color color, double amount) {
    // Capping keeps bright channels in range at the cost of some hue: {200, 50, 0} raised by 100
    // becomes {255, 150, 100}.
    return {std::min(255.0, color.r + amount), std::min(255.0, color.g + amount),
            std::min(255.0, color.b + amount)};
}

/// What every pop starts from unless it says otherwise.
void plainPop(EmitterSettings& pop) {
    // These resets undo what other pops leave in the shared emitter: a ring's emission distance,
    // the hearts' fixed angles and thickness range, the regeneration's switched-off rotation.
    // Spin, variation, colour, scales and ranges are not touched here, so they stay as they were
    // unless the caller sets them.
    pop.emissionDistance = 0;
    pop.startAngle = 0;
    pop.endAngle = 360;
    pop.thicknessRange = 0;
    pop.easing = easing::linear;
    pop.spinEasing = easing::linear;
    pop.rotation = true;
}

/// The cloak's and the crystals' pops come in pairs of spheres, three pairs a tick, each in the
/// look that the two below give it.
void pairedPop(EmitterSettings& pop) {
    plainPop(pop);
    // That is 750 ms against a cloak tick about every 75 ms, so some ten generations overlap. The
    // variation is cleared because ring pops and hearts leave one behind.
    pop.duration = 10 * CLOAK_PERIOD;
    pop.variation.reset();
    pop.emissionRange.x = 0;
}

/// A large sphere that fades in as it shrinks onto the figure, from within `range`.
void shrinkingSphere(EmitterSettings& pop, Color color, std::pair<double, double> range,
                     double pilotWidth) {
    pop.initAlpha = 0;
    pop.endAlpha = 1;
    pop.initScale = 1;
    pop.endScale = 0;
    pop.minRange = range.first;
    pop.maxRange = range.second;
    pop.thickness = 2.5 * pilotWidth;
    pop.color = color;
    // From the second round of a pair loop on, this follows a ring sphere, which left the distance
    // at 0.75 pilot widths.
    pop.emissionDistance = 0;
}

/// A small, paler sphere that grows from `initScale` and fades out on a ring around the figure.
void ringSphere(EmitterSettings& pop, Color color, double initScale, double pilotWidth) {
    pop.initAlpha = 1;
    pop.endAlpha = 0;
    pop.initScale = initScale;
    pop.endScale = 1;
    pop.minRange = 0;
    pop.maxRange = 1;
    pop.thickness = 0.5 * pilotWidth;
    pop.color = raised(color, 100);
    pop.emissionDistance = 0.75 * pilotWidth;
}

} // namespace

std::optional<BoostColors> boostColors(int starLevel) {
    // The check has to come before the cast: level 0 would otherwise turn into a huge unsigned
    // index.
    if (starLevel < 1 || starLevel > static_cast<int>(STAR_BOOST.size()))
        return std::nullopt;
    return STAR_BOOST[static_cast<std::size_t>(starLevel - 1)];
}

Color levelPowerColor(int level) {
    // Clamped first, then moved on by one: level 1 and anything below it read entry 2, level 5 and
    // anything above it entry 6. White stands in when the table yields no colour.
    return parameters::powerColor(std::clamp(level, 1, 5) + 1).value_or(WHITE);
}

Color Character::levelColor(std::string_view kind) const {
    // The level lookup is an optional callback; without it the power counts as level 1.
    return levelPowerColor(services_.powerLevel ? services_.powerLevel(kind) : 1);
}

void Character::setBoostIntensity(double intensity) {
    // A value outside 0 to 1, or NaN, is ignored and the former intensity stays.
    if (intensity >= 0 && intensity <= 1)
        boostIntensity_ = intensity;
    updateStreak();
}

// The tail is whole while 1.5 times the intensity is at least 1, so down to about 0.67; below that
// it fades in step, 0.5 giving 0.75. With the boost off it is hidden rather than removed, and
// before the first boost there is none to update.
void Character::updateStreak() {
    if (!streak_)
        return;
    // Whole while the boost runs strong, fading as it runs out.
    streak_->setTransparency(streakOn_ ? std::clamp(STREAK_FADE * boostIntensity_, 0.0, 1.0) : 0);
}

// The boost and the combo trail.

void Character::startBoost() {
    if (onBoost_ || disposed_)
        return;
    onBoost_ = true;
    ship_->alarmOff();
    emitters_.boostEngine1.particle = pilot_->propulsion;
    emitters_.boostEngine2.particle = pilot_->propulsion;
    const int level = services_.powerLevel ? services_.powerLevel("star") : 1;
    // A level outside the table leaves the engines with the colours they already had.
    if (const auto colors = boostColors(level)) {
        emitters_.boostEngine1.color = colors->engine1;
        emitters_.boostEngine1.variation = colors->variation1;
        emitters_.boostEngine2.color = colors->engine2;
        emitters_.boostEngine2.variation = colors->variation2;
    }
    // The comet tail takes the engines' colour lifted toward white, so that even the darkest
    // star colour reads as light against a night sky.
    if (!streak_) {
        // Made at the first boost, once the ship has its size; it lies between the back
        // particles and the ship, its head under the hull.
        const double shipWidth = ship_->getWidth() * ship_->getXScale();
        // For a ship 100 wide the tail is 115 by 42 and centred at x = -50, so it spans -107.5 to
        // 7.5. Later boosts only recolour it, so it keeps the size measured here.
        Image& streak = services_.display.newImageRect(
            *this, BOOST_STREAK, STREAK_WIDTH * shipWidth, STREAK_HEIGHT * shipWidth);
        streak.setPosition(-STREAK_BEHIND * shipWidth, 0);
        insert(2, streak);
        streak_ = &streak;
    }
    {
        const Color engine = emitters_.boostEngine1.color;
        // Maps 0..255 onto 100..255. At star level 4 the engine's {0, 0, 200} gives a tail of
        // about {100, 100, 222}.
        const auto lift = [](double channel) { return 100 + 155 * channel / 255; };
        streak_->setColor(Color{lift(engine.r), lift(engine.g), lift(engine.b)});
    }
    streakOn_ = true;
    // Discards any intensity set while no boost ran. This and streakOn_ must be set before
    // updateStreak, which works out the opacity from both.
    boostIntensity_ = 1;
    updateStreak();
    subscribeToLoop("updateBoost", [this](const FrameEvent& event) { boostTick(event, false); });
    playSound("BOOST_SOUND_INDEX", {.channel = "effects"});
    setExpression(Expression::happy);
}

// Uses the boost's flag, loop name and intensity, so stopBoost ends it too. The tail stays hidden
// because streakOn_ is not set, and the engine colours are left to boostTick, which picks new ones
// at each combo tick.
void Character::startCombo() {
    if (onBoost_ || disposed_)
        return;
    onBoost_ = true;
    ship_->alarmOff();
    emitters_.boostEngine1.particle = pilot_->propulsion;
    boostIntensity_ = 1;
    subscribeToLoop("updateBoost", [this](const FrameEvent& event) { boostTick(event, true); });
    playSound("BOOST_SOUND_INDEX", {.channel = "effects"});
    setExpression(Expression::happy);
}

void Character::boostTick(const FrameEvent& event, bool combo) {
    // lastBoostUpdate_ holds the time that must have passed before the next tick. stopBoost does
    // not clear it, so a boost started right after another waits out the rest of the gap.
    if (lastBoostUpdate_ && event.time <= *lastBoostUpdate_)
        return;
    Random& random = services_.random;
    if (DisplayObject* layer = particleLayer_.get()) {
        const double cs = characterScale_;
        // The ship's position is brought into the layer's own units by dividing by the scales and
        // taking off the layer's offset. The 1.2 pilot widths put the exhaust behind the ship.
        const double x =
            getX() / getXScale() - 1.2 * pilotWidth() * cs - layer->getX() / layer->getXScale();
        const double y = getY() / getYScale();
        adaptRangeToSpeed();
        auto& engine1 = emitters_.boostEngine1;
        auto& engine2 = emitters_.boostEngine2;
        Color firstPick;
        if (combo) {
            auto pick = [&] {
                return COMBO_COLORS[static_cast<std::size_t>(random.random(6) - 1)];
            };
            firstPick = pick();
            engine1.color = firstPick;
            engine1.variation = pick();
            engine2.color = pick();
            engine2.variation = pick();
        }
        // At full intensity a boost emits one pair and a combo six. At 0.3 the boost rounds to no
        // pair, leaving just the fading tail, while the combo still emits round(5.3) = 5.
        const int pairs =
            static_cast<int>(math::round(combo ? boostIntensity_ + 5 : boostIntensity_));
        for (int i = 1; i <= pairs; ++i) {
            // The two engines take turns at being drawn on top.
            const bool even = i % 2 == 0;
            emit(even ? engine1 : engine2, *layer, {x, y});
            emit(even ? engine2 : engine1, *layer, {x, y});
        }
        if (combo) {
            // One star a tick, in the colour picked for the first engine. It goes to back_, not to
            // the layer that takes the engine trail.
            auto& star = emitters_.generic;
            plainPop(star);
            star.thickness = 4.5 * pilotWidth() * cs;
            star.initScale = 0;
            star.endScale = 1;
            star.initAlpha = 1;
            star.endAlpha = 0;
            star.duration = 1000;
            star.minRange = 1;
            star.maxRange = 2;
            star.particle = "empty_star";
            star.color = firstPick;
            star.variation = raised(powerColor(PowerKind::magnet), 50);
            star.emissionRange = {0, 1};
            star.spin = random.random() - 0.5;
            emit(star, *back_);
        }
    }
    // The gap is drawn anew each time, so the exhaust does not pulse evenly. It is also set when
    // the particle layer is gone and nothing was emitted.
    lastBoostUpdate_ = event.time + random.random(1.5 * parameters::MIN_TIMER_CLOCK,
                                                  2.5 * parameters::MIN_TIMER_CLOCK);
}

void Character::stopBoost() {
    if (!onBoost_)
        return;
    unsubscribeToLoop("updateBoost");
    restExpression();
    onBoost_ = false;
    boostIntensity_ = 1;
    // Must be cleared before updateStreak: with the intensity back at 1, the tail would otherwise
    // show whole.
    streakOn_ = false;
    updateStreak();
}

// Shield, cloak and magnet: a pop every period until the time given is up.

void Character::startTimed(TimedVisual& visual, std::optional<Millis> duration) {
    if (*visual.flag || !duration || disposed_)
        return;
    // A shield of 2000 ms gives floor(2000 / 400) - 1 = 4: the counter runs 0, 1, 2, 3 with a pop
    // each, and the fifth tick stops it, some four periods after the first. Anything shorter than
    // two periods gives 0 or less, so the first tick ends it without a pop.
    visual.ticks = static_cast<int>(std::floor(*duration / visual.period)) - 1;
    visual.counter.reset();
    if (visual.power != PowerKind::shield)
        cleanParticleLayers();
    // Stored before the shield is switched on and before the first pop, as both ask powerColor for
    // their colour.
    colors_[static_cast<std::size_t>(visual.power)] = levelColor(visual.kind);
    if (visual.power == PowerKind::shield)
        ship_->shieldOn(powerColor(PowerKind::shield));
    cleanParticleLayers();
    if (visual.power == PowerKind::cloak)
        ship_->setTransparency(0.5);
    // The loop holds the visual by reference, so the object must outlive the subscription.
    subscribeToLoop(std::string(visual.loop), [this, &visual](const FrameEvent& event) {
        if (visual.nextUpdate && event.time <= *visual.nextUpdate)
            return;
        visual.counter = visual.counter ? *visual.counter + 1 : 0;
        if (*visual.counter >= visual.ticks)
            stopTimed(visual);
        else if (visual.power == PowerKind::shield)
            shieldPop();
        else if (visual.power == PowerKind::cloak)
            cloakPop();
        else
            magnetPop();
        visual.nextUpdate = event.time + visual.period;
    });
    // The sound loops without end, so stopTimed has to silence it.
    playSound(visual.sound, {.channel = "effects", .loops = SoundOptions::FOREVER});
    *visual.flag = true;
}

// Reached from a caller or from the loop once the ticks are used up. The flag makes a second call
// do nothing.
void Character::stopTimed(TimedVisual& visual) {
    if (!*visual.flag)
        return;
    unsubscribeToLoop(visual.loop);
    if (visual.power == PowerKind::shield)
        ship_->shieldOff();
    cleanParticleLayers();
    stopSound(visual.sound);
    if (visual.power == PowerKind::cloak)
        ship_->setTransparency(1);
    *visual.flag = false;
}

void Character::startShield(std::optional<Millis> duration) {
    startTimed(*shield_, duration);
}

void Character::stopShield() {
    stopTimed(*shield_);
}

void Character::startCloak(std::optional<Millis> duration) {
    startTimed(*cloak_, duration);
}

void Character::stopCloak() {
    stopTimed(*cloak_);
}

void Character::startMagnet(std::optional<Millis> duration) {
    startTimed(*magnet_, duration);
}

void Character::stopMagnet() {
    stopTimed(*magnet_);
}

/// How a power's ring pop looks: it grows or shrinks, fades in or out, around the figure.
struct RingPop {
    PowerKind kind;
    double thickness; ///< of the pilot's width
    double initScale, endScale, initAlpha, endAlpha;
    Millis duration;
    std::string_view particle;
};

void Character::ringPop(const RingPop& look) {
    const double pw = pilotWidth() * characterScale_;
    auto& pop = emitters_.generic;
    plainPop(pop);
    pop.thickness = look.thickness * pw;
    pop.initScale = look.initScale;
    pop.endScale = look.endScale;
    pop.initAlpha = look.initAlpha;
    pop.endAlpha = look.endAlpha;
    pop.duration = look.duration;
    pop.minRange = 1;
    pop.maxRange = 2;
    pop.particle = std::string(look.particle);
    pop.color = powerColor(look.kind);
    // Built from the colour just set, so the order of these two lines matters.
    pop.variation = raised(pop.color, 50);
    pop.emissionRange = {0, 1};
    pop.spin = 0;
    emit(pop, *back_);
}

// A pop lives 1200 ms and a new one comes about every 400, so about three overlap, each growing
// and fading out.
void Character::shieldPop() {
    ringPop({.kind = PowerKind::shield,
             .thickness = 3.5,
             .initScale = 0.5,
             .endScale = 1.2,
             .initAlpha = 1,
             .endAlpha = 0,
             .duration = 3 * SHIELD_PERIOD,
             .particle = "fading_sphere"});
}

// The reverse of the shield: the ring shrinks to nothing while it fades in, as if drawn onto the
// ship. At 1250 ms against a period of 250, about five overlap.
void Character::magnetPop() {
    ringPop({.kind = PowerKind::magnet,
             .thickness = 2.5,
             .initScale = 1,
             .endScale = 0,
             .initAlpha = 0,
             .endAlpha = 1,
             .duration = 5 * MAGNET_PERIOD,
             .particle = "ring"});
}

void Character::cloakPop() {
    const double pw = pilotWidth() * characterScale_;
    const Color cloak = powerColor(PowerKind::cloak);
    auto& pop = emitters_.generic;
    pairedPop(pop);
    pop.spin = 0.5;
    // Faint rings that close in behind the half-seen ship and glints around it: the pilot stays
    // in view, a ghost in a shimmer, where solid spheres in front would blur it away.
    for (int i = 0; i < 3; ++i) {
        shrinkingSphere(pop, cloak, {0.5 * pw, pw}, pw);
        pop.particle = "ring";
        // Has to follow shrinkingSphere, which sets the end alpha to 1 in each round.
        pop.endAlpha = CLOAK_RING_ALPHA;
        emit(pop, *back_);
        ringSphere(pop, cloak, 0.5, pw);
        pop.particle = "spark";
        emit(pop, *front_);
    }
}

// Crystal powers and regeneration run until stopped.

void Character::crystalPop(PartialColor color) {
    // A channel left out counts as full, so an empty colour gives white.
    const Color c{color.r.value_or(255), color.g.value_or(255), color.b.value_or(255)};
    const double pw = pilotWidth() * characterScale_;
    auto& pop = emitters_.generic;
    pairedPop(pop);
    for (int i = 0; i < 3; ++i) {
        pop.particle = "spark";
        // Set back in each round, because the other half of the pair leaves its random spin in the
        // emitter.
        pop.spin = 0;
        shrinkingSphere(pop, c, {1, 2}, pw);
        emit(pop, *back_);
        pop.particle = "ninja";
        pop.spin = 0.5 * services_.random.random();
        ringSphere(pop, c, 0, pw);
        emit(pop, *front_);
    }
}

void Character::startCrystal(PartialColor color) {
    if (onCrystal_ || disposed_)
        return;
    onCrystal_ = true;
    cleanParticleLayers();
    // The colour is captured by value and stays the same until the crystal is stopped and started
    // again.
    subscribeToLoop("updateCrystal", [this, color](const FrameEvent& event) {
        if (crystalLastLoopUpdate_ && event.time <= *crystalLastLoopUpdate_)
            return;
        crystalPop(color);
        crystalLastLoopUpdate_ = event.time + CRYSTAL_PERIOD;
    });
}

void Character::stopCrystal() {
    if (!onCrystal_)
        return;
    onCrystal_ = false;
    unsubscribeToLoop("updateCrystal");
    cleanParticleLayers();
}

// Besides the hearts, each pop plays a very quiet tick. Its pitch is 1 at no energy and 2.5 at an
// energy of 1; 0.4 gives 1.6, and an unset energy counts as 0.
void Character::regenerationPop() {
    const double pw = pilotWidth() * characterScale_;
    const double ph = pilotHeight() * characterScale_;
    auto& pop = emitters_.generic;
    plainPop(pop);
    pop.thickness = 0.5 * pw;
    pop.thicknessRange = 0.2 * pw;
    pop.initScale = 1;
    pop.endScale = 0;
    pop.initAlpha = 0.5;
    pop.endAlpha = 1;
    pop.duration = 10 * REGENERATION_PERIOD;
    pop.minRange = 1.5 * pw;
    pop.maxRange = 2 * pw;
    pop.particle = "heart";
    pop.color = {0, 255, 0};
    pop.variation = Color{150, 255, 150};
    pop.emissionRange = {0.5 * pw, 0.25 * ph};
    pop.spin = 0;
    // Straight up, and upright.
    pop.startAngle = 270;
    // Equal start and end angles leave no spread, so the hearts rise in parallel.
    pop.endAngle = 270;
    pop.rotation = false;
    emit(pop, *front_);
    // A tick that rises as the energy fills up.
    playSound("PROGRESS_SOUND_INDEX",
              {.channel = "effects", .pitch = 1 + 1.5 * energy.value_or(0), .volume = 0.01});
}

// Nothing here watches the energy: hearts and ticks go on until stopRegeneration is called.
void Character::startRegeneration() {
    if (onRegeneration_ || disposed_)
        return;
    onRegeneration_ = true;
    cleanParticleLayers();
    subscribeToLoop("updateRegeneration", [this](const FrameEvent& event) {
        if (regenerationLastLoopUpdate_ && event.time <= *regenerationLastLoopUpdate_)
            return;
        regenerationPop();
        regenerationLastLoopUpdate_ = event.time + REGENERATION_PERIOD;
    });
    setExpression(Expression::happy);
}

void Character::stopRegeneration() {
    if (!onRegeneration_)
        return;
    unsubscribeToLoop("updateRegeneration");
    cleanParticleLayers();
    onRegeneration_ = false;
    restExpression();
}

// A single burst with no flag, loop or stop of its own, so calls in quick succession each add
// their hearts.
void Character::lifeCollected() {
    const double pw = pilotWidth() * characterScale_;
    const double ph = pilotHeight() * characterScale_;
    auto& life = colors_[static_cast<std::size_t>(PowerKind::life)];
    life = levelColor("life");
    auto& heart = emitters_.generic;
    plainPop(heart);
    heart.thickness = 1.5 * pw;
    heart.initScale = 0;
    heart.endScale = 1;
    heart.initAlpha = 1;
    heart.endAlpha = 0;
    heart.duration = LIFE_BURST;
    heart.minRange = 1.25 * pw;
    heart.maxRange = 1.5 * pw;
    heart.particle = "heart";
    heart.color = life;
    heart.variation = raised(life, 50);
    heart.emissionRange = {0, 0.15 * ph};
    heart.spin = 0.5;
    heart.thicknessRange = 0.2 * pw;
    for (int i = 1; i <= LIFE_HEARTS; ++i) {
        // The ten hearts leave 36 degrees apart, the first at 36 and the last at 360, which closes
        // the circle.
        heart.startAngle = 36.0 * i;
        heart.endAngle = 36.0 * i;
        emit(heart, *front_);
    }
}

} // namespace wobbletrek
