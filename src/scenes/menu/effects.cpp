/*
 * Plays the greeting for an unlocked slide: two chained scale tweens make it swell and bounce back
 * while one emitter throws a ring of stars round the middle of the screen. The emitter is made
 * once, in the constructor, and may come out empty; otherwise each greeting sets its looks again
 * before it emits. The stars go into a particle layer that the constructor adds to the given
 * layer, and dispose() disposes of that layer and the emitter.
 */
#include "scenes/menu/effects.h"

#include "actors/character.h"
#include "engine/display/display.h"
#include "shell/transition.h"

#include <cmath>
#include <numbers>

namespace wobbletrek::menu {
namespace {

constexpr double STEP_DEGREES = 18;
constexpr double THICKNESS_SHARE = 0.1;
constexpr double THICKNESS_SPREAD = 0.025;
constexpr Millis STAR_TIME = 1000;
constexpr double STAR_SPIN = 2;

} // namespace

MenuEffects::MenuEffects(Group& layer, Display& display, Runtime& runtime, Random& random,
                         const SpriteManager& sprites, Transition& transition)
    : display_(display), transition_(transition), particles_(layer.add<ParticleLayer>(runtime)) {
    const auto sheet = sprites.grabSheet(WorldParticles::sheetOptions());
    const double w = display.contentWidth(), h = display.contentHeight();
    emitter_ = Emitter::create(display, random, sheet ? sheet->sheet() : ImageSheet{},
                               {.maxRange = w / 3,
                                .minRange = w / 8,
                                .thickness = h * THICKNESS_SHARE,
                                .duration = STAR_TIME,
                                .type = ParticleKind::mask,
                                .name = "star",
                                .initAlpha = 0.75,
                                .spin = STAR_SPIN});
}

void MenuEffects::unlockSlide(DisplayObject& slide, Action onDone) {
    // The slide's own scale is read before a tween moves it, so that it settles where it began:
    // from 0.8 it grows to 1.0 and bounces back to 0.8.
    const double xScale = slide.getXScale(), yScale = slide.getYScale();
    const double r = slide.getWidth() * xScale / 2;
    // The slide may be gone when the first tween ends; then the second never starts and onDone is
    // not called from here.
    Weak<DisplayObject> target(slide);
    transition_.to(slide, {.time = GROW_TIME,
                           .xScale = xScale * GROW,
                           .yScale = yScale * GROW,
                           .transition = easing::inQuad,
                           .onComplete = guarded([this, target, xScale, yScale, onDone] {
                               if (DisplayObject* grown = target.get())
                                   transition_.to(*grown, {.time = SETTLE_TIME,
                                                           .xScale = xScale,
                                                           .yScale = yScale,
                                                           .transition = easing::outBounce,
                                                           .onComplete = onDone});
                           })});
    // Without an emitter there are no stars, but the tween above is already under way, so the
    // slide still moves.
    if (!emitter_)
        return;
    const double w = display_.contentWidth(), h = display_.contentHeight();
    Emitter& stars = *emitter_;
    stars.setRange(w / 8, w / 3);
    stars.setDuration(STAR_TIME);
    stars.setType(ParticleKind::mask, "star");
    stars.setAlpha(0.75, 0);
    stars.setScale(1, 0);
    stars.setSpin(STAR_SPIN);
    stars.setThickness(THICKNESS_SHARE * h);
    stars.setThicknessRange(THICKNESS_SPREAD * h);
    stars.setColor(255, 255, 0);
    stars.setVariationColor({255, 255, 255});
    stars.setEmissionRange(0, 0);
    stars.setEmissionDistance(0);
    stars.setBlending(BlendMode::normal);
    stars.setParticleEasing(easing::linear);
    stars.setSpinEasing(easing::linear);
    for (int k = 0; k < BURST; ++k) {
        // Twenty steps of 18 degrees close the circle. With r = 80 the star of k = 5 stands at 90
        // degrees, at (w / 2, h / 2 + 80), and is emitted at that same angle.
        const double degrees = STEP_DEGREES * k;
        const double radians = degrees * std::numbers::pi / 180;
        stars.setEmissionAngle(degrees, degrees);
        stars.emit(particles_, {w / 2 + r * std::cos(radians), h / 2 + r * std::sin(radians)});
    }
}

void MenuEffects::dispose() {
    particles_.dispose();
    if (emitter_)
        emitter_->dispose();
}

} // namespace wobbletrek::menu
