/*
 * Runs a foe's weapon from launch to blast, along with the layer it flies in and the sounds it
 * keeps. Once launched, a missile is driven by a frame listener: each frame it steers, moves,
 * sheds a trail particle into its FireLayer, and then asks the callbacks whether it has arrived or
 * struck something. A burst, a spent range, a dispose or the loss of its layer all end in the same
 * removal, which cancels the listener. Launch has to come first, since it stamps the clock and
 * builds the trail that the blast is made from.
 */
#include "actors/weapons.h"

#include "engine/core/math.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

/// Of the trail's particles, in content heights.
constexpr double TRAIL_MIN_RANGE = 1.0 / 5;
constexpr double TRAIL_MAX_RANGE = 1.0 / 4;
/// The trail's puffs grow with the speed, from this share of the content height.
constexpr double TRAIL_GROWTH = 0.02;
constexpr int BLAST_PARTICLES = 20;

} // namespace

// With a factor of 1.5, (200, 100, 0) becomes (255, 150, 0): 300 is cut to 255.
Color scaled(Color color, double factor) {
    const auto channel = [factor](double value) { return std::clamp(value * factor, 0.0, 255.0); };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

// The earlier play is stopped even when the mixer then returns no handle, in which case the id is
// left with no entry.
void SoundMap::play(std::string_view id, SoundOptions options) {
    stop(id);
    if (auto handle = mixer_.play(id, std::move(options)))
        handles_.insert_or_assign(std::string(id), *handle);
}

void SoundMap::stop(std::string_view id) {
    if (const auto found = handles_.find(id); found != handles_.end()) {
        found->second.dispose();
        handles_.erase(found);
    }
}

void SoundMap::pause() {
    for (auto& [id, handle] : handles_)
        handle.pause();
}

void SoundMap::resume() {
    for (auto& [id, handle] : handles_)
        handle.resume();
}

void SoundMap::dispose() {
    for (auto& [id, handle] : handles_)
        handle.dispose();
    handles_.clear();
}

FireLayer::FireLayer(ParticleSink& sink) : sink_(sink), particles_(adopt(sink.makeLayer())) {}

// The list is taken before the walk because each explosion removes its missile from the layer.
// Children of other types, such as the particle layer, are passed over.
void FireLayer::explodeMissiles() {
    const auto held = children();
    for (auto child = held.rbegin(); child != held.rend(); ++child)
        if (auto* missile = dynamic_cast<Missile*>(*child))
            missile->explodeIt();
}

void FireLayer::pause() {
    const auto held = children();
    for (auto child = held.rbegin(); child != held.rend(); ++child)
        (*child)->pause();
}

void FireLayer::resume() {
    const auto held = children();
    for (auto child = held.rbegin(); child != held.rend(); ++child)
        (*child)->resume();
}

void FireLayer::dispose() {
    const auto held = children();
    for (auto child = held.rbegin(); child != held.rend(); ++child)
        (*child)->dispose();
}

Missile::Missile(Services services, MissileDesign design, WeaponCallbacks callbacks,
                 std::shared_ptr<SoundMap> sounds)
    : services_(services), design_(std::move(design)), callbacks_(std::move(callbacks)),
      sounds_(std::move(sounds)) {
    Image& image = services_.display.newImageRect(*this, MISSILE_IMAGE, MISSILE_SIDE, MISSILE_SIDE);
    image.setColor(design_.color);
    scale(design_.scale);
}

void Missile::launch(Vec2 at, Vec2 target, double aim) {
    const Millis now = services_.runtime.now();
    launched_ = now;
    lastUpdate_ = now;
    target_ = target;
    shootAngle_ = design_.heading;
    // The picture is turned 45 degrees past the heading, while shootAngle_ stays the true
    // direction of flight that the steering works with.
    setAngle(shootAngle_ + 45);
    setPosition(at);
    delta_ = 0;
    if (sounds_)
        sounds_->play(design_.engineSound);

    // At a scale of 0.75 the missile shows 12 units wide, so its puffs are 9 thick. They leave in
    // a 10 degree fan centred opposite `aim`.
    const double size = shownWidth() * 0.75;
    const double height = services_.display.contentHeight();
    trail_ = EmitterSettings{.minRange = height * TRAIL_MIN_RANGE,
                             .maxRange = height * TRAIL_MAX_RANGE,
                             .thickness = size,
                             .thicknessRange = 0.25 * size,
                             .duration = 500,
                             .particle = "cloud",
                             .initAlpha = 1,
                             .endAlpha = 1,
                             .color = design_.trailColor,
                             .variation = scaled(design_.trailColor, design_.trailShade),
                             .emissionRange = {0.5 * size, 0.5 * size},
                             .startAngle = aim - 185,
                             .endAngle = aim - 175,
                             .spin = 8};
    listen();
}

// Speed rises with the square of the age until it meets the cap. With speeds 0.1 to 1, a ratio of
// 1 and 1500 ms, it is 0.325 at 750 ms and 1 at 1500 ms; a ratio of 2 reaches the cap at about
// 1061 ms.
double Missile::speedAt(Millis time) const {
    const double growth = std::pow((time - launched_) / design_.accelerationTime, 2);
    return std::min(design_.maxSpeed, design_.minSpeed + (design_.maxSpeed - design_.minSpeed) *
                                                             design_.speedRatio * growth);
}

void Missile::listen() {
    frames_ = services_.runtime.enterFrame.add(
        guarded([this](const FrameEvent& event) { update(event); }));
}

FireLayer* Missile::layer() const {
    return dynamic_cast<FireLayer*>(parent());
}

bool Missile::onStage() const {
    for (const Group* group = parent(); group; group = group->parent())
        if (dynamic_cast<const Stage*>(group))
            return true;
    return false;
}

void Missile::update(const FrameEvent& event) {
    if (removed_) {
        frames_.cancel();
        return;
    }
    // The steps below use the layer unchecked, so a missile whose layer is gone or off the stage
    // ends here.
    if (!onStage() || !layer()) {
        removeIt();
        return;
    }
    Vec2 here = localToContent();
    // Seek is called without a test, unlike check and hit, so a design with `seeker` or
    // `proximity` must come with one.
    if (design_.seeker)
        target_ = callbacks_.seek("missile", here, std::nullopt).target;

    const double growth = std::pow((event.time - launched_) / design_.accelerationTime, 2);
    const Millis elapsed = event.time - lastUpdate_;
    const double step = speedAt(event.time) * elapsed;

    const double bearing = utils::getAngle(here.x, here.y, target_.x, target_.y);
    // The difference picks the shorter way round: heading 80 and bearing 350 give 270, so the
    // missile turns back through 0. The size of the turn depends only on the elapsed time.
    const double off = math::mod(bearing - shootAngle_, 360.0);
    const double turn = design_.turnRate * elapsed / 1000;
    if (off < 180)
        shootAngle_ += turn;
    else if (off > 180)
        shootAngle_ -= turn;
    shootAngle_ = math::mod(shootAngle_, 360.0);

    const Vec2 heading = math::direction(shootAngle_);
    setPosition(getPosition() + heading * step);
    setAngle(shootAngle_ + 45);

    if (trail_) {
        // Growth has no cap here, unlike the speed: at twice the acceleration time it is 4, and
        // the puff is 8.2% of the content height.
        const double puff =
            std::round(services_.display.contentHeight() * TRAIL_GROWTH * (0.1 + growth));
        trail_->minRange = puff;
        trail_->maxRange = 1.5 * puff;
        layer()->emit(*trail_, getPosition() - heading * (shownWidth() / 2));
    }
    lastUpdate_ = event.time;
    delta_ += step;
    // Range is tested before any contact, so a missile that uses it up on this step vanishes
    // without striking.
    if (delta_ >= design_.range) {
        removeIt();
        return;
    }

    // Read again because the missile has moved; contact is judged at the new position.
    here = localToContent();
    bool close = false;
    if (design_.proximity) {
        const Vec2 sought = callbacks_.seek("missile", here, std::nullopt).target;
        close = utils::getDistance(here.x, here.y, sought.x, sought.y) <= *design_.proximity;
    }
    const Struck struck =
        callbacks_.check ? callbacks_.check(here, "missile", design_.angle) : Struck::nothing;
    if (!close && struck == Struck::nothing)
        return;
    // The hit handler may end the game's run: the missile is gone before the game hears of it.
    HitFunction hit = callbacks_.hit;
    // Copied now so that nothing after explodeIt reads members of a missile that has left its
    // layer.
    const std::optional<double> angle = design_.angle;
    const double damage = design_.damage;
    explodeIt();
    if (struck == Struck::hero && hit)
        hit(here, damage, "missile", angle);
}

void Missile::explodeIt() {
    // Before launch there is no trail, so the call does nothing and the missile stays.
    if (!trail_ || removed_)
        return;
    if (FireLayer* into = layer()) {
        // A copy keeps the trail's colours and thickness for the blast, and the fan is opened to a
        // full circle.
        EmitterSettings blast = *trail_;
        const double size = blast.thickness;
        blast.minRange = 3 * size;
        blast.maxRange = 10 * size;
        blast.duration = 1000;
        blast.initAlpha = 1;
        blast.endAlpha = 0;
        blast.initScale = 1;
        blast.endScale = 0;
        blast.spin = 3;
        blast.startAngle = 0;
        blast.endAngle = 360;
        blast.easing = easing::linear;
        blast.spinEasing = easing::linear;
        for (int i = 0; i < BLAST_PARTICLES; ++i) {
            blast.particle = services_.random.random() > 0.5 ? "cloud" : "star";
            into->emit(blast, getPosition());
        }
    }
    if (sounds_)
        sounds_->play(MISSILE_EXPLOSION_SOUND);
    removeIt();
}

void Missile::removeIt() {
    if (removed_)
        return;
    // Set first, so a repeated call returns at once.
    removed_ = true;
    frames_.cancel();
    trail_.reset();
    // Only the engine's id is stopped, so an explosion sound just started plays on.
    if (design_.stopsEngine && sounds_)
        sounds_->stop(design_.engineSound);
    setVisibility(false);
    // Nothing finished stays in the layer.
    if (parent())
        removeSelf();
}

void Missile::pause() {
    if (pausedAt_ || removed_)
        return;
    pausedAt_ = services_.runtime.now();
    frames_.cancel();
}

void Missile::resume() {
    if (!pausedAt_)
        return;
    const Millis now = services_.runtime.now();
    // Moving the launch time keeps the age: launched at 1000, paused at 1400 and resumed at 2400,
    // it becomes 2000 and the age is still 400. Resetting lastUpdate_ keeps the first step from
    // covering the pause.
    launched_ += now - *pausedAt_;
    lastUpdate_ = now;
    pausedAt_.reset();
    if (!removed_)
        listen();
}

} // namespace wobbletrek
