/*
 * Builds short-lived particles from a set of emitter settings, flies them along eased paths and
 * draws them. An emitter turns its settings and random draws into one finished particle and hands
 * it to a layer, which owns it from then on, so later changes to the emitter do not touch
 * particles in flight. The layer recomputes position, scale, angle and alpha from the time elapsed
 * since launch rather than adding steps, and painting reads the results. The layer listens for
 * frames while it holds particles and is not paused.
 */
#include "world/particle.h"

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/canvas.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/display/texture.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

constexpr Millis SHORTEST_PERIOD = 40;
constexpr Millis DEFAULT_PERIOD = 50;
/// A scale of 0 would leave nothing to turn or measure.
constexpr double SMALLEST_SCALE = 0.0001;
constexpr double ROUNDED_CORNER = 0.25;
/// Share of the flight distance that a side-wave or an arc swings out, and its pace.
constexpr double AMPLITUDE_SHARE = 0.1;
// Radians per unit of distance flown, not per unit of time: at speed 1 a side-wave repeats after
// about 2π / 0.02 = 314 units, at speed 2 after 157.
constexpr double FREQUENCY = 0.02;
/// Extra spin is drawn in tenths of a turn.
constexpr double SPIN_STEPS = 10;

Box centred(Size size) {
    return {-size.width / 2, -size.height / 2, size.width, size.height};
}

// Replaces exactly 0; negative scales pass through, which is why `reach` takes the absolute value.
double orNothing(double scale) {
    return scale == 0 ? SMALLEST_SCALE : scale;
}

// Out-of-range values are pulled in (300 becomes 255, -5 becomes 0), while an empty channel stays
// empty, because `emit` reads empty as "draw this channel at random".
std::optional<double> channel(std::optional<double> value) {
    if (value)
        return std::clamp(*value, 0.0, 255.0);
    return std::nullopt;
}

/// How far the particle is along its flight, from 0 to 1, read from the curve itself so that a
/// flight of no distance has a share too.
double share(const Particle& particle, Millis elapsed) {
    // A flight without duration is at its end at once, and the curve is not asked to work with a
    // period of zero.
    if (particle.duration <= 0)
        return 1;
    return particle.easing(elapsed, particle.duration, 0, 1);
}

/// Moves one particle to `elapsed`; false once its time is up.
bool advance(Particle& particle, Millis elapsed) {
    // The comparison is strict, so a particle still shows at exactly its full duration, and one of
    // duration 0 survives the call with elapsed 0 that `launch` makes.
    if (elapsed > particle.duration)
        return false;
    const double p = share(particle, elapsed);
    const double e = p * particle.distance;
    const double r = particle.spinEasing(elapsed, particle.duration, 0, particle.spinTotal);

    // Start minus a share of the difference: from 1 to 0.5 at p = 0.5 gives 1 - 0.5 * 0.5 = 0.75.
    // An easing may overshoot 0 to 1; scale follows it, but alpha below is clamped.
    particle.scale = particle.initScale - (particle.initScale - particle.endScale) * p;
    if (particle.rotation)
        particle.angle = particle.direction + (particle.spinTotal == 0 ? 0 : r);
    particle.alpha =
        std::clamp(particle.initAlpha - (particle.initAlpha - particle.endAlpha) * p, 0.0, 1.0);

    // The straight path comes first and the sideways swing is added to it. The swing depends on
    // the eased distance `e`, so it slows down and speeds up with the flight.
    Vec2 at = particle.origin + particle.heading * e;
    if (particle.movement == Movement::sinusoidal)
        at = at + particle.side * (particle.amplitude * std::sin(e * particle.frequency));
    else if (particle.movement == Movement::parabolic)
        at = at + particle.side * (particle.amplitude * -(std::pow(2, e * particle.frequency) + 1));
    particle.position = at;
    return true;
}

/// Half the widest extent of the shape, turned any way.
double reach(const Particle& particle) {
    // Text is measured by its laid-out box, since `size` holds the font size in both directions
    // for it. Half the diagonal covers any angle: 30 by 40 at scale 2 gives 50 / 2 * 2 = 50.
    const Size size =
        particle.text ? Size{particle.text->box.width, particle.text->box.height} : particle.size;
    return std::hypot(size.width, size.height) / 2 * std::abs(particle.scale);
}

} // namespace

std::optional<int> particleFrame(std::string_view name) {
    const auto found = std::ranges::find(PARTICLE_FRAMES, name);
    if (found == PARTICLE_FRAMES.end())
        return std::nullopt;
    // Frames count from 1, so the first name in the table answers 1.
    return static_cast<int>(found - PARTICLE_FRAMES.begin()) + 1;
}

ParticleLayer::ParticleLayer(Runtime& runtime) : runtime_(runtime) {}

ParticleLayer::~ParticleLayer() {
    ticks_.cancel();
}

// May be called at any time: it does nothing when already listening, paused or empty. `launch` and
// `resume` both rely on this.
void ParticleLayer::listen() {
    if (ticks_.active() || pausedAt_ || particles_.empty())
        return;
    ticks_ =
        runtime_.enterFrame.add(guarded([this](const FrameEvent& event) { step(event.time); }));
}

void ParticleLayer::launch(Particle particle) {
    // One emitted while the layer rests starts when it goes on.
    particle.start = pausedAt_.value_or(runtime_.now());
    // Sets position, scale and alpha before the first frame, so that the bounds below and a paint
    // before the next step have real values. A negative duration fails here and the particle is
    // dropped.
    if (!advance(particle, 0))
        return;
    particles_.push_back(std::move(particle));
    const Particle& added = particles_.back();
    const double r = reach(added);
    const Box box{added.position.x - r, added.position.y - r, 2 * r, 2 * r};
    // The first particle sets the box, since merging with an old one would keep stale edges. Later
    // ones can only widen it; the next step measures it afresh and lets it shrink.
    if (particles_.size() == 1) {
        bounds_ = box;
    } else {
        const double left = std::min(bounds_.left, box.left);
        const double top = std::min(bounds_.top, box.top);
        bounds_ = {left, top, std::max(bounds_.right(), box.right()) - left,
                   std::max(bounds_.bottom(), box.bottom()) - top};
    }
    listen();
}

void ParticleLayer::step(Millis now) {
    // Survivors slide down over the finished ones, so the order of drawing stays that of emission.
    std::size_t kept = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& particle = particles_[i];
        if (!advance(particle, now - particle.start))
            continue;
        // Reach and position are read before the particle may be moved to its new slot below.
        const double r = reach(particle);
        const Vec2 at = particle.position;
        // The first survivor starts the box. Starting from the zeros instead would stretch it to
        // the layer's origin.
        if (kept == 0) {
            left = at.x - r, top = at.y - r, right = at.x + r, bottom = at.y + r;
        } else {
            left = std::min(left, at.x - r), top = std::min(top, at.y - r);
            right = std::max(right, at.x + r), bottom = std::max(bottom, at.y + r);
        }
        // Skips moving a particle onto itself while nothing before it has finished.
        if (kept != i)
            particles_[kept] = std::move(particle);
        ++kept;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(kept), particles_.end());
    bounds_ = {left, top, right - left, bottom - top};
    // An empty layer stops listening; the next `launch` starts it again.
    if (particles_.empty())
        ticks_.cancel();
}

void ParticleLayer::pause() {
    // A second pause keeps the first moment; otherwise `resume` would shift the starts by too
    // little.
    if (pausedAt_)
        return;
    pausedAt_ = runtime_.now();
    ticks_.cancel();
}

void ParticleLayer::resume() {
    if (!pausedAt_)
        return;
    // Shifting each start by the length of the pause keeps the ages. Paused at 1000 and resumed at
    // 1800, a particle started at 400 moves to 1200 and is still 600 old; one emitted during the
    // pause has start 1000 and moves to 1800, age 0.
    const Millis span = runtime_.now() - *pausedAt_;
    for (Particle& particle : particles_)
        particle.start += span;
    // Must come before `listen`, which refuses while a pause is set.
    pausedAt_.reset();
    listen();
}

// Leaves a pause in force, so particles launched afterwards still wait for `resume`.
void ParticleLayer::dispose() {
    particles_.clear();
    bounds_ = {};
    ticks_.cancel();
}

Box ParticleLayer::localBounds() const {
    return particles_.empty() ? Box{} : bounds_;
}

void ParticleLayer::paint(Canvas& canvas, const DrawState& state) const {
    for (const Particle& particle : particles_) {
        if (particle.alpha <= 0)
            continue;
        // The particle's own placement is applied inside the layer's transform, and the alphas
        // multiply. A blend that is missing or normal falls back to the one inherited from the
        // layer.
        const DrawState own{
            .transform =
                state.transform * Transform::of(particle.position, {particle.scale, particle.scale},
                                                particle.rotation ? particle.angle : 0),
            .alpha = state.alpha * particle.alpha,
            .blend = particle.blend && *particle.blend != BlendMode::normal ? *particle.blend
                                                                            : state.blend,
            .masks = state.masks,
        };
        const Box box = centred(particle.size);
        switch (particle.kind) {
        case ParticleKind::square:
            canvas.fillRect(own, box, 0, particle.color);
            break;
        case ParticleKind::circle:
            canvas.fillEllipse(own, box, particle.color);
            break;
        case ParticleKind::roundedSquare:
            // The corner radius follows the width: a square of 20 gets corners of 5.
            canvas.fillRect(own, box, particle.size.width * ROUNDED_CORNER, particle.color);
            break;
        case ParticleKind::mask:
        case ParticleKind::custom:
            if (particle.texture)
                canvas.drawImage(own, *particle.texture, particle.source, box, particle.color);
            break;
        case ParticleKind::text:
            if (particle.text && !particle.text->lines.empty())
                canvas.drawText(own, *particle.text, particle.color);
            break;
        }
    }
}

// Display and random source are held by address, so both must outlive the emitter.
Emitter::Emitter(Display& display, Random& random, ImageSheet particles)
    : display_(&display), random_(&random), sheet_(std::move(particles)) {}

std::optional<Emitter> Emitter::create(Display& display, Random& random, ImageSheet particles,
                                       EmitterOptions options) {
    // Range, thickness and duration have no fallback; without any one of them there is no emitter.
    if (!options.maxRange || !options.thickness || !options.duration)
        return std::nullopt;
    Emitter emitter(display, random, std::move(particles));
    emitter.maxRange_ = *options.maxRange;
    emitter.minRange_ = options.minRange;
    emitter.thickness_ = *options.thickness;
    emitter.duration_ = *options.duration;
    emitter.setType(options.type, options.name);
    emitter.easing_ = options.easing ? options.easing : easing::linear;
    // Without a curve of its own, the spin follows the flight's curve as just resolved, so this
    // line must stay after the one that sets `easing_`.
    emitter.spinEasing_ = options.spinEasing ? options.spinEasing : emitter.easing_;
    emitter.initAlpha_ = options.initAlpha;
    emitter.endAlpha_ = options.endAlpha;
    emitter.initScale_ = options.initScale;
    emitter.endScale_ = options.endScale;
    emitter.rotation_ = options.rotation;
    // Written directly and not through `setSpin`, so a spin given here does not switch rotation
    // on; `rotation` in the options decides.
    emitter.spin_ = options.spin;
    // A period that is too short becomes 50 here, whereas `setPeriod` ignores it and keeps the
    // current one.
    emitter.period_ = options.period < SHORTEST_PERIOD ? DEFAULT_PERIOD : options.period;
    return emitter;
}

void Emitter::setRange(std::optional<double> least, std::optional<double> most) {
    if (least)
        minRange_ = *least;
    if (most)
        maxRange_ = *most;
}

void Emitter::setSpinRange(std::optional<double> least, std::optional<double> most) {
    if (least)
        spinMin_ = *least;
    if (most)
        spinMax_ = *most;
}

void Emitter::setDuration(Millis duration) {
    if (duration > 0)
        duration_ = duration;
}

void Emitter::setColor(ParticleColor color) {
    color_ = {channel(color.r), channel(color.g), channel(color.b)};
}

// A positive spin also turns rotation on, because `advance` ignores the spin total without it.
// Zero or less leaves the rotation switch as it was.
void Emitter::setSpin(double turns) {
    spin_ = turns;
    if (turns > 0)
        rotation_ = true;
}

void Emitter::setType(ParticleKind kind, std::string_view name) {
    if (kind == ParticleKind::mask || kind == ParticleKind::custom) {
        // Both kinds need a name to find their picture. Without one the call changes nothing and
        // the previous kind stays.
        if (name.empty() || name == "nil")
            return;
        type_ = kind;
        name_ = std::string(name);
        // Loaded once here, so that emitting only has to share the texture. A mask name is looked
        // up at each emission instead.
        if (kind == ParticleKind::custom)
            loadCustom();
        return;
    }
    type_ = kind;
}

void Emitter::loadCustom() {
    // The image serves just to reach its texture and source box, which are taken while the scratch
    // group still exists. Its 1 by 1 size does not matter, as `shape` sets the size.
    Group scratch;
    const Image& image = display_->newImageRect(scratch, name_, 1, 1);
    custom_ = image.texture();
    customSource_ = image.source();
}

void Emitter::setVariationColor(ParticleColor color, std::optional<double> share) {
    variation_ = {channel(color.r), channel(color.g), channel(color.b)};
    // A share outside 0 to 1 is ignored and the earlier one stays, but the colour above is taken
    // either way.
    if (share && *share >= 0 && *share <= 1)
        maxVariation_ = *share;
}

void Emitter::setEmissionAngle(std::optional<double> start, std::optional<double> end) {
    const auto raise = [](double angle) {
        while (angle < 0)
            angle += 360;
        return angle;
    };
    if (start)
        startAngle_ = raise(*start);
    if (end)
        endAngle_ = raise(*end);
    // Lets an arc run through 0: from -30 to 30 becomes 330 and 30, then 330 to 390, which is 60
    // degrees wide and not 300.
    if (startAngle_ > endAngle_)
        endAngle_ += 360;
}

void Emitter::setEmissionRange(std::optional<double> x, std::optional<double> y) {
    if (x)
        emissionX_ = *x;
    if (y)
        emissionY_ = *y;
}

void Emitter::setThicknessRange(double spread) {
    // Keeps the smallest size above zero: with thickness 10, a spread of 12 becomes 9, and sizes
    // run from 1 to 19.
    thicknessRange_ = spread < thickness_ ? spread : thickness_ - 1;
}

void Emitter::setAlpha(double start, double end) {
    // Both ends are checked together; if one is out of range, neither changes.
    if (start >= 0 && start <= 1 && end >= 0 && end <= 1) {
        initAlpha_ = start;
        endAlpha_ = end;
    }
}

void Emitter::setScale(double start, double end) {
    initScale_ = start;
    endScale_ = end;
}

void Emitter::setParticleEasing(EasingFunction easing) {
    if (easing)
        easing_ = easing;
}

void Emitter::setSpinEasing(EasingFunction easing) {
    if (easing)
        spinEasing_ = easing;
}

void Emitter::setMovementType(Movement movement, std::optional<MovementParams> params) {
    if (movement != Movement::straight)
        movement_ = movement;
    if (params)
        movementParams_ = *params;
}

void Emitter::setPeriod(Millis period) {
    if (period >= SHORTEST_PERIOD)
        period_ = period;
}

// Mask and custom emissions launch nothing after this, since `shape` fails without a sheet or
// texture; the plain shapes and text do not need either.
void Emitter::dispose() {
    sheet_.reset();
    custom_.reset();
}

// Fills in what the current kind needs to be drawn. False means there is no picture to show, and
// `emit` then drops the particle.
bool Emitter::shape(Particle& particle, double size, double thickness,
                    std::string_view text) const {
    particle.kind = type_;
    particle.size = {size, size};
    switch (type_) {
    case ParticleKind::square:
    case ParticleKind::circle:
    case ParticleKind::roundedSquare:
        return true;
    case ParticleKind::mask: {
        const auto frame = particleFrame(name_);
        if (!sheet_ || !frame)
            return false;
        const Box source = sheet_->frame(*frame);
        // An empty frame shows nothing, and a width of 0 would break the division below.
        if (source.width <= 0 || source.height <= 0)
            return false;
        particle.texture = sheet_->texture();
        particle.source = source;
        // The drawn size is the width and the height follows the frame's proportions: a 32 by 64
        // frame at size 10 becomes 10 by 20.
        particle.size = {size, size * source.height / source.width};
        return true;
    }
    case ParticleKind::custom:
        if (!custom_)
            return false;
        particle.texture = custom_;
        particle.source = customSource_;
        // Uses the plain thickness, so the random thickness spread does not affect custom
        // pictures.
        particle.size = {thickness, thickness};
        return true;
    case ParticleKind::text:
        particle.text = std::make_shared<const TextLayout>(
            display_->fonts().layout(text, font_, size, 0, 0, TextAlign::center));
        return true;
    }
    return false;
}

void Emitter::emit(ParticleLayer& layer, Vec2 at, std::string_view text) {
    Random& random = *random_;
    Particle particle;
    const double thickness = std::max(1.0, thickness_);
    particle.duration = duration_;
    particle.initAlpha = std::clamp(initAlpha_, 0.0, 1.0);
    particle.endAlpha = std::clamp(endAlpha_, 0.0, 1.0);
    particle.initScale = orNothing(initScale_);
    particle.endScale = orNothing(endScale_);
    particle.easing = easing_;
    particle.spinEasing = spinEasing_;
    particle.rotation = rotation_;
    particle.movement = movement_;
    particle.blend = blend_;

    // The setters do not promise that start is below end, so the pair is sorted before the draw.
    const double low = std::min(startAngle_, endAngle_);
    const double high = std::max(startAngle_, endAngle_);
    particle.direction = random.random(low, high);
    particle.heading = math::direction(particle.direction);
    particle.distance = random.random(minRange_, maxRange_);

    Vec2 origin = at;
    if (emissionX_ > 0)
        origin.x += random.random(-emissionX_, emissionX_);
    if (emissionY_ > 0)
        origin.y += random.random(-emissionY_, emissionY_);
    // Pushes the start outwards along the flight direction, so particles appear on a ring around
    // the point and not in its middle.
    if (emissionDistance_ > 0)
        origin = origin + particle.heading * emissionDistance_;
    particle.origin = origin;

    const double size = random.random(thickness - thicknessRange_, thickness + thicknessRange_);
    if (!shape(particle, size, thickness, text))
        return;

    // In degrees: whole turns plus a random extra, where each unit drawn is 36 degrees. With spin
    // 1 and a draw of 5 the total is 360 + 180 = 540.
    particle.spinTotal =
        360 * spin_ + 36 * random.random(SPIN_STEPS * spinMin_, SPIN_STEPS * spinMax_);

    const auto draw = [&](std::optional<double> value) {
        return value ? *value : static_cast<double>(random.random(0, 255));
    };
    Color color{draw(color_.r), draw(color_.g), draw(color_.b)};
    // One share serves all three channels, so the colour moves along the line towards the
    // variation. With a maximum of 0.5, a channel of 100 varying to 200 ends between 100 and 150.
    const double k = random.random(0, 100 * maxVariation_) * 0.01;
    const auto shift = [&](double& value, std::optional<double> given, std::optional<double> to) {
        // A channel drawn at random, or one without a variation, stays as it is.
        if (given && to)
            value += k * (*to - *given);
    };
    shift(color.r, color_.r, variation_.r);
    shift(color.g, color_.g, variation_.g);
    shift(color.b, color_.b, variation_.b);
    particle.color = color;

    const double aim = movementParams_.angle.value_or(particle.direction);
    // The side-wave swings at right angles to the aim, which is the flight direction unless the
    // parameters give an angle. For a straight flight the value is not used.
    const double sideAngle = movement_ == Movement::sinusoidal  ? aim - 90
                             : movement_ == Movement::parabolic ? aim - 180
                                                                : particle.direction;
    particle.side = math::direction(sideAngle);
    // Scales with the drawn distance: a flight of 200 at amplitude 1 swings 20 units, a flight of
    // 50 swings 5.
    particle.amplitude =
        AMPLITUDE_SHARE * movementParams_.amplitude.value_or(1) * particle.distance;
    particle.frequency = FREQUENCY * movementParams_.speed.value_or(1);

    layer.launch(std::move(particle));
}

} // namespace wobbletrek
