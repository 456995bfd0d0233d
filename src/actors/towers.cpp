/*
 * Builds missile and laser towers and runs their attacks. `TowerKit::newTower` checks the request,
 * has `towerData` work out the numbers for its power, and makes the tower, whose constructor must
 * call `build` before anything touches the clip or the fire layers. A missile tower launches from
 * its clip's events once the warm-up is over, while a laser tower adds a beam that times itself
 * with its own frame subscription. The `frozen` and `exploded` flags in `data_` are the common
 * state: the towers and their beams test them before acting. `emitter_` is shared too, and whoever
 * emits fills it in first.
 */
#include "actors/towers.h"

#include "engine/core/math.h"
#include "shell/utils.h"

#include <algorithm>
#include <cmath>

namespace wobbletrek {
namespace {

// This table and the ones below are indexed by power - 1, through `slot`.
constexpr std::array<Color, TOWER_POWERS> MISSILE_COLORS{
    {{255, 255, 255}, {150, 255, 200}, {255, 255, 0}}};
constexpr std::array<Color, TOWER_POWERS> LASER_COLORS{
    {{255, 255, 0}, {255, 150, 255}, {0, 150, 255}}};
constexpr std::array<double, TOWER_POWERS> MISSILE_DAMAGE{1.5, 1, 0.75};
constexpr std::array<double, TOWER_POWERS> LASER_DAMAGE{2.25, 2.5, 2.5};
constexpr std::array<Millis, TOWER_POWERS> LASER_WARMUP{1250, 937.5, 625};
constexpr std::array<Millis, TOWER_POWERS> LASER_DURATION{1500, 1875, 2250};
constexpr std::array<double, TOWER_POWERS> LASER_SPEED{5, 5, 10};
// Time per entry of the fire clip, so the clip's whole length is this times the number of entries
// in `towerFireFrames`.
constexpr std::array<Millis, TOWER_POWERS> LASER_FRAME_TIME{30, 22.5, 15};

constexpr Millis MISSILE_FRAME_TIME = 20;
constexpr Millis STANDBY_TIME = 5000;
/// The beam sound covers the longest warm-up and beam.
constexpr Millis LASER_SOUND_TIME = 2750;
constexpr Millis SMOKE_PERIOD = 300;
constexpr Color BURNT{255, 55, 0};
constexpr Color ICE{200, 200, 255};
constexpr std::string_view BEAM_GLOW = "media/images/universal/fx/laser/beam.png";
/// The glow and the core across the beam, as shares of its thickness.
constexpr double BEAM_GLOW_SHARE = 5;
constexpr double BEAM_CORE_SHARE = 0.7;
/// The core is white, warmed a little toward the glow.
constexpr Color BEAM_CORE{255, 252, 240};
/// The beam aims this far past its target, and sweeps into it.
constexpr double BEAM_LEAD = 15;
/// Below this distance from its line a sweeping beam holds still.
constexpr double BEAM_HOLD = HIT_RADIUS * 0.1;
constexpr int LAUNCH_PUFFS = 20;

// The power must be 1 or more: 0 would wrap round to a huge index. `towerData` checks the range
// before it calls this.
std::size_t slot(int power) {
    return static_cast<std::size_t>(power - 1);
}

} // namespace

// Fills in the numbers of both weapons whatever the type, which decides only the colour. A power
// outside the tables gives no data, and `newTower` then returns null. Fields not set here keep the
// defaults of `TowerData`.
std::optional<TowerData> towerData(TowerType type, int power, double scale) {
    if (power < 1 || power > TOWER_POWERS)
        return std::nullopt;
    const std::size_t at = slot(power);
    // Size grows by a tenth per power: 1, 1.1, 1.2.
    const double growth = 1 + 0.1 * (power - 1);
    TowerData data{.type = type, .power = power};
    data.color = type == TowerType::missile ? MISSILE_COLORS[at] : LASER_COLORS[at];

    data.distance = 1000 * scale;
    data.minSpeed = 0.1 * scale;
    data.maxSpeed = 1 * scale;
    data.maxTurn = power >= 2 ? 85 * 1.2 : 85;
    // Not a steady fall: power 1 gives 1000 * 0.65 = 650 ms, power 2 gives 800 and power 3 gives
    // 400.
    data.warmup = 1000 * (1 - 0.2 * (std::pow(2, power - 1) - 1)) * (power == 1 ? 0.65 : 1);
    data.scale = scale * growth;
    // Gives 2 for power 1, 1.25 * 1.75 = 2.1875 for power 2 and about 1.11 for power 3. The 1.0
    // keeps the division from being done in integers, where it would drop to 0 from power 2 on.
    data.speedRatio = (1.0 / (power * power) + 1) * (power == 2 ? 1.75 : 1);
    data.damage = MISSILE_DAMAGE[at];

    data.laserDistance = 1000 * scale;
    data.laserWarmup = LASER_WARMUP[at];
    data.laserDuration = LASER_DURATION[at];
    data.laserSpeed = LASER_SPEED[at];
    data.laserScale = scale * growth;
    data.animationTime = LASER_FRAME_TIME[at];
    data.laserDamage = LASER_DAMAGE[at];
    return data;
}

// The clip shows each entry for the same time, so speed is drawn by repeating or skipping frames:
// the repeats at the start are slow, the jumps in the middle fast, and the end slows down again.
// There are 125 entries, built on the first call. Adding or removing one changes the length of the
// fire clip of both towers.
const std::vector<int>& towerFireFrames() {
    static const std::vector<int> frames = [] {
        std::vector<int> all{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
                             4, 5, 5, 5, 6, 6, 6, 7, 7, 8, 8, 9, 9};
        for (int frame = 10; frame <= 19; ++frame)
            all.push_back(frame);
        all.insert(all.end(), {21, 23, 25, 27, 29});
        all.insert(all.end(), {1, 3, 5, 9, 11, 13, 15, 17, 20, 23, 26, 29, 3, 7});
        all.insert(all.end(), {12, 17, 22, 27, 3, 9, 15, 21, 27, 2, 6});
        all.insert(all.end(), {10, 13, 16, 19, 21, 23, 25, 27, 29, 1, 3, 5});
        for (int frame = 6; frame <= 21; ++frame)
            all.push_back(frame);
        all.insert(all.end(), {22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 26});
        all.insert(all.end(), {27, 27, 27, 28, 28, 28, 28});
        all.insert(all.end(), {29, 29, 29, 29});
        // Eight copies of frame 30, not the two values 8 and 30: this is the overload that takes a
        // count and a value.
        all.insert(all.end(), 8, 30);
        return all;
    }();
    return frames;
}

SheetOptions towerSheet(TowerType type) {
    const std::string number = type == TowerType::missile ? "1" : "2";
    return {.data = "app.sprites.towers." + number + ".sprite",
            .image = "media/images/universal/sprites/towers/" + number + "/sprite",
            .width = 256,
            .height = 512};
}

// The tower.

Tower::Tower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks)
    : data_(data), callbacks_(std::move(callbacks)),
      sounds_(std::make_shared<SoundMap>(kit.services().mixer)), services_(kit.services()),
      particles_(kit.particles()) {
    emitter_ = {.minRange = 1, .maxRange = 10, .thickness = 5, .duration = 500, .spin = 0.2};
    // Subscribed before `build` has run, which does no harm, since `mainLoop` has nothing to call
    // until a loop is added.
    frames_ = services().runtime.enterFrame.add(
        guarded([this](const FrameEvent& event) { mainLoop(event); }));
}

Tower::~Tower() = default;

// Has to run in the constructor of the concrete tower, which knows the sheet, the scale and the
// clip's length. The order of creation is the drawing order: missiles and beams in `fire_` lie
// behind the clip, smoke in `front_` before it.
void Tower::build(const SpriteSheet& sheet, double clipScale, Millis fireDuration) {
    fire_ = &add<FireLayer>(particles_);
    clip_ = &sheet.grabSprite(
        *this, "tower", true,
        {{.name = "standby", .frames = {1}, .duration = STANDBY_TIME, .loop = 0},
         {.name = "fire", .frames = towerFireFrames(), .duration = fireDuration, .loop = 1}});
    clip_->setScale(clipScale, clipScale);
    clip_->setColor(data_.color);
    front_ = &add<FireLayer>(particles_);
    clip_->playClip("standby");
}

void Tower::mainLoop(const FrameEvent& event) {
    // A loop may end others, or itself.
    const auto loops = loops_;
    // Walks the copy but asks the live map, so a loop removed earlier in the same frame is not
    // called any more, and one added during the walk waits for the next frame.
    for (const auto& [name, loop] : loops)
        if (loops_.contains(name))
            loop(event);
}

// A name already in use keeps its running loop, and the new one is dropped.
void Tower::subscribeToLoop(const std::string& name, std::function<void(const FrameEvent&)> loop) {
    loops_.try_emplace(name, std::move(loop));
}

void Tower::unsubscribeToLoop(const std::string& name) {
    loops_.erase(name);
}

void Tower::smoke(std::string particle, Color color, Color variation,
                  std::optional<BlendMode> blend, const FrameEvent& event, Millis& next) {
    if (event.time < next)
        return;
    next = event.time + SMOKE_PERIOD;
    const double width = clip_->getWidth();
    const double height = clip_->getHeight();
    // Assigning the whole struct resets the fields not named here, so nothing is left over from
    // the last user of the emitter.
    emitter_ = {.minRange = 0.25 * width,
                .maxRange = width,
                .thickness = width,
                .thicknessRange = 0.25 * width,
                .duration = 1500,
                .particle = std::move(particle),
                .initAlpha = 0,
                .endAlpha = 1,
                .color = color,
                .variation = variation,
                .startAngle = 260,
                .endAngle = 280,
                .spin = 0.35,
                .blend = blend};
    // Cut to a whole number: a clip 101 wide gives 35, and the puffs start between -35 and 35 from
    // the middle.
    const double reach = std::trunc(0.35 * width);
    for (int i = 0; i < 3; ++i)
        front_->emit(emitter_,
                     {static_cast<double>(services().random.random(-reach, reach)), height / 2});
}

void Tower::explode() {
    if (data_.exploded || disposed_)
        return;
    clip_->setColor(BURNT);
    // The hook for what a kind of tower does beyond burning. It runs while `exploded` is still
    // false.
    onExplode();
    clip_->pauseClip();
    subscribeToLoop("explode", [this, next = Millis{}](const FrameEvent& event) mutable {
        smoke("fading_sphere", {255, 150, 0}, {200, 55, 0}, std::nullopt, event, next);
    });
    // Beams read this flag on their next frame and remove themselves.
    data_.exploded = true;
}

void Tower::freeze() {
    if (data_.frozen || disposed_)
        return;
    subscribeToLoop("freeze", [this, next = Millis{}](const FrameEvent& event) mutable {
        // Frost glows over what is behind it.
        smoke("dust", ICE, {100, 100, 255}, BlendMode::add, event, next);
    });
    clip_->setColor(ICE);
    clip_->pauseClip();
    data_.frozen = true;
}

void Tower::unfreeze() {
    if (!data_.frozen)
        return;
    unsubscribeToLoop("freeze");
    // Cleared before `restoreClip`, which does nothing while the tower counts as frozen.
    data_.frozen = false;
    restoreClip();
}

/// A destroyed tower stays burnt and still, thawed or not.
void Tower::restoreClip() {
    if (data_.exploded || data_.frozen || pausedAt_)
        return;
    clip_->setColor(data_.color);
    clip_->resumeClip();
}

void Tower::pause() {
    if (pausedAt_ || disposed_)
        return;
    // Both the start of the pause and the mark that there is one, so a second call does not move
    // the start.
    pausedAt_ = services().runtime.now();
    clip_->pauseClip();
    sounds_->pause();
    fire_->pause();
    front_->pause();
}

void Tower::resume() {
    if (!pausedAt_)
        return;
    const Millis pausedFor = services().runtime.now() - *pausedAt_;
    pausedAt_.reset();
    // Passes on the length of the pause, so that a concrete tower can shift the times it has
    // stored.
    onResume(pausedFor);
    // A destroyed or frozen tower had its clip stopped for another reason than the pause, so it
    // stays stopped.
    if (!data_.exploded && !data_.frozen)
        clip_->resumeClip();
    sounds_->resume();
    fire_->resume();
    front_->resume();
}

void Tower::dispose() {
    if (disposed_)
        return;
    // Set first: from here on `explode`, `freeze` and `pause` return at once and leave the
    // released parts alone.
    disposed_ = true;
    // Cancelled before the parts are released, so that no frame loop reaches them afterwards.
    frames_.cancel();
    sounds_->dispose();
    fire_->dispose();
    front_->dispose();
    clip_->dispose();
    loops_.clear();
}

// The missile tower.

MissileTower::MissileTower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks)
    : Tower(kit, data, std::move(callbacks)) {
    // The sheet is dereferenced without a check, because `newTower` makes no tower without one.
    // The clip lasts 20 * 125 = 2500 ms.
    build(*kit.sheet(TowerType::missile), data_.scale,
          MISSILE_FRAME_TIME * static_cast<double>(towerFireFrames().size()));
    clip_->setListener(guarded([this](const SpriteEvent& event) { clipEvent(event); }));
}

// Works once. A call refused because the tower is frozen leaves `engaged_` unset, so the tower can
// still be engaged after it thaws.
void MissileTower::engage() {
    if (engaged_ || data_.frozen || data_.exploded)
        return;
    engaged_ = true;
    engagedAt_ = services().runtime.now();
    armed_ = true;
    clip_->playClip("fire");
    // The shorter the warm-up, the higher and quicker the sound: 650 ms gives a pitch of about
    // 1.54, 400 ms gives 2.5.
    sounds_->play(MISSILE_LAUNCH_SOUND, {.pitch = 1000 / data_.warmup});
}

// The launch hangs on the clip's events, not on a timer, so it comes with the first event after
// the warm-up. `armed_` stays set while the tower is frozen, which puts the shot off and does not
// lose it.
void MissileTower::clipEvent(const SpriteEvent& event) {
    if (!armed_ || data_.frozen || data_.exploded || !event.target ||
        event.target->sequence() != "fire")
        return;
    if (services().runtime.now() - engagedAt_ < data_.warmup)
        return;
    // Disarmed before firing, since the same clip goes on sending events that would launch again.
    armed_ = false;
    fire();
}

void MissileTower::launchMissile() {
    // Two coordinate systems meet here. Seeking and aiming use content coordinates, while the
    // missile and the puffs start from the local point, because they live in `fire_`, inside the
    // tower.
    const Vec2 launch = launchPoint();
    const Vec2 from = localToContent(launch);
    const Vec2 target = callbacks_.seek("missile", from, std::nullopt).target;
    const double aim = utils::getAngle(from.x, from.y, target.x, target.y);
    // Power 1 flies without seeking. From power 2 on the missile seeks and has the other engine
    // sound.
    const bool seeker = data_.power >= 2;
    Missile& missile = fire_->add<Missile>(
        Missile::Services{services().runtime, services().display, services().random},
        MissileDesign{.heading = 270,
                      .range = data_.distance,
                      .minSpeed = data_.minSpeed,
                      .maxSpeed = data_.maxSpeed,
                      .accelerationTime = data_.accelerationTime,
                      .speedRatio = data_.speedRatio,
                      .turnRate = data_.maxTurn,
                      .seeker = seeker,
                      .proximity = HIT_RADIUS,
                      .damage = data_.damage,
                      .color = data_.color,
                      .trailColor = data_.color,
                      .trailShade = 0.75,
                      .scale = data_.scale,
                      .engineSound =
                          std::string(seeker ? SEEKER_ENGINE_SOUND : MISSILE_ENGINE_SOUND),
                      .stopsEngine = true},
        callbacks_, sounds_);
    missile.launch(launch, target, aim);

    const double width = clip_->getWidth();
    emitter_ = {.minRange = width,
                .maxRange = 2 * width,
                .thickness = width / 4,
                .thicknessRange = width / 16,
                .duration = 750,
                .particle = "cloud",
                .initAlpha = 1,
                .endAlpha = 1,
                .color = WHITE,
                .variation = Color{150, 150, 150},
                .startAngle = 0,
                .endAngle = 360,
                .spin = 0.2};
    for (int i = 0; i < LAUNCH_PUFFS; ++i)
        fire_->emit(emitter_, launch);
}

// Missiles in flight go down with their tower.
void MissileTower::onExplode() {
    fire_->explodeMissiles();
}

// The laser tower and its beam.

LaserTower::LaserTower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks)
    : Tower(kit, data, std::move(callbacks)) {
    // At 125 entries the clip lasts 3750, 2812.5 or 1875 ms for powers 1 to 3.
    build(*kit.sheet(TowerType::laser), data_.laserScale,
          data_.animationTime * static_cast<double>(towerFireFrames().size()));
}

void LaserTower::engage() {
    if (engaged_ || data_.frozen || data_.exploded)
        return;
    engaged_ = true;
    // Sought without an angle, as no beam points anywhere yet. The beam keeps this target for its
    // first aim, even if the hero moves during the warm-up.
    const Vec2 target =
        callbacks_.seek("laser", localToContent(launchPoint()), std::nullopt).target;
    // `fire_` owns the beam and `beams_` only points to it, so the beam has to take itself off
    // that list before it goes.
    beams_.push_back(&fire_->add<LaserBeam>(*this, target));
    clip_->playClip("fire");
    sounds_->play(LASER_SOUND, {.duration = LASER_SOUND_TIME});
}

LaserBeam::LaserBeam(LaserTower& tower, Vec2 target) : tower_(tower), target_(target) {
    const double length = tower_.data_.laserDistance;
    // For a clip 200 wide this is 10, which makes the glow 50 across and the core 7.
    const double thickness = 0.05 * tower_.clip_->getWidth();
    Display& display = tower_.services().display;
    // A glow in the tower's colour round a white-hot core: it reads on a pale sky as on a dark one.
    Image& glow = display.newImageRect(*this, BEAM_GLOW, length, BEAM_GLOW_SHARE * thickness);
    glow.setColor(tower_.data_.color);
    // The picture is placed by its centre, so half the length puts its near end on the beam's
    // origin, and turning the beam swings it about the launch point.
    glow.setPosition(length / 2, 0);
    ray_ = &display.newRoundedRect(*this, 0, -BEAM_CORE_SHARE * thickness / 2, length,
                                   BEAM_CORE_SHARE * thickness, BEAM_CORE_SHARE * thickness / 2);
    ray_->setColor(BEAM_CORE);
    setPosition(tower_.launchPoint());
    // Unseen during the warm-up, when only the sparks show.
    setTransparency(0);
    start_ = tower_.services().runtime.now();
    listen();
}

// Called anew for each phase and after a pause. The handler picks the phase itself, so a resumed
// beam goes on where it stopped.
void LaserBeam::listen() {
    frames_ = tower_.services().runtime.enterFrame.add(guarded([this](const FrameEvent& event) {
        if (phase_ == Phase::warmup)
            warmupBeam(event);
        else
            updateBeam(event);
    }));
}

void LaserBeam::warmupBeam(const FrameEvent& event) {
    const TowerData& data = tower_.data_;
    const double progress = (event.time - start_) / data.laserWarmup;
    const double width = 0.75 * tower_.clip_->getWidth();
    EmitterSettings& gather = tower_.emitter_;
    gather = {.thickness = width,
              .thicknessRange = 0.24 * width,
              .duration = 500,
              .particle = "ninja",
              .initAlpha = 1,
              .endAlpha = 1,
              .color = data.color,
              .variation = scaled(data.color, 0.5),
              .emissionRange = {0.5 * width, 0.5 * width},
              .startAngle = 0,
              .endAngle = 360,
              .spin = 0.75};
    if (progress < 1) {
        // The sparks fly ever shorter as the warm-up ends.
        const double reach = std::round(data.laserDistance * 0.02 * (1 - progress));
        gather.minRange = reach;
        gather.maxRange = 1.5 * reach;
        for (int i = 0; i < 2; ++i)
            tower_.fire_->emit(gather, getPosition());
        return;
    }
    frames_.cancel();
    // Moved by the nominal warm-up and not set to the frame's time, so a late frame does not
    // lengthen the beam.
    start_ += data.laserWarmup;
    phase_ = Phase::fire;
    // The aim is taken only now, from where the beam's origin lies at the end of the warm-up.
    setAngle(firingAngle(localToContent()));
    if (data.frozen || data.exploded) {
        // A beam that never fires has nothing left to do.
        removeIt();
        return;
    }
    listen();
}

void LaserBeam::updateBeam(const FrameEvent& event) {
    const TowerData& data = tower_.data_;
    const double progress = (event.time - start_) / data.laserDuration;
    // Swells, holds and fades: flat around the middle, steep at both ends.
    const double envelope = std::pow(2 * progress - 1, 5) + 0.5;
    if (envelope >= 1 || data.frozen || data.exploded) {
        removeIt();
        return;
    }
    // Returns before the target is sought: a beam that is still swelling, or already fading,
    // neither hurts nor turns. The values below 0 at the very start are clamped to an invisible
    // beam.
    if (envelope < 0.2) {
        setTransparency(std::clamp(envelope * 5 * data.laserAlpha, 0.0, 1.0));
        setYScale(std::max(0.0, envelope * 5));
        return;
    }
    if (envelope > 0.8) {
        setTransparency(std::clamp(1 - (envelope - 0.8) * 5 * data.laserAlpha, 0.0, 1.0));
        setYScale(1 - (envelope - 0.8) * 5);
        return;
    }
    const Vec2 origin = localToContent();
    const SeekAnswer sought = tower_.callbacks_.seek("laser", origin, getAngle());
    const double dx = sought.target.x - origin.x;
    const double dy = sought.target.y - origin.y;
    // `off` is the signed distance of the target from the beam's line. At angle 0 a target at 100,
    // 8 is 8 off. At 45 degrees the tangent is -1 and a target at 100, 100 is 0 off.
    const double tangent = std::tan(math::rad(math::mod(360 - getAngle(), 360.0)));
    const double off = (dy + tangent * dx) / std::sqrt(1 + tangent * tangent);
    if (std::abs(off) <= HIT_RADIUS && sought.flag == Struck::hero && tower_.callbacks_.hit) {
        const double damage = 4 * data.laserDamage * std::abs(off / HIT_RADIUS / FRAMES_PER_SECOND);
        // The point reported is relative to the beam's origin: the target's offset plus a step of
        // length `off` in a random direction.
        const double spread = math::rad(tower_.services().random.random(0, 360));
        tower_.callbacks_.hit({dx + std::cos(spread) * off, dy + std::sin(spread) * off}, damage,
                              "laser_" + std::to_string(data.power), std::nullopt);
    }
    // Power 1 keeps its first angle. Power 2 turns by 0.5 degrees a frame and power 3 by 1, until
    // the line is close enough to the target.
    if (data.power >= 2 && std::abs(off) > BEAM_HOLD)
        setAngle(math::mod(getAngle() + data.laserSpeed * 0.1, 360.0));
    setTransparency(std::clamp(data.laserAlpha, 0.0, 1.0));
    setYScale(1);
}

// Milliseconds since the beam fired, negative before that: a new beam with a warm-up of 1250
// starts at -1250. `start_` means the start of the current phase, hence the two cases.
Millis LaserBeam::age() const {
    const Millis fired = phase_ == Phase::warmup ? start_ + tower_.data_.laserWarmup : start_;
    return tower_.services().runtime.now() - fired;
}

// The remainder keeps the result within a turn: 350 + 15 gives 5.
double LaserBeam::firingAngle(Vec2 origin) const {
    return math::mod(utils::getAngle(origin.x, origin.y, target_.x, target_.y) + BEAM_LEAD, 360.0);
}

const TowerData& LaserBeam::data() const {
    return tower_.data_;
}

void LaserBeam::removeIt() {
    if (removed_)
        return;
    removed_ = true;
    frames_.cancel();
    // Off the tower's list before `removeSelf`, after which the beam may no longer exist. Callers
    // return straight after this call for the same reason.
    std::erase(tower_.beams_, this);
    removeSelf();
}

void LaserBeam::pause() {
    if (pausedAt_ || removed_)
        return;
    pausedAt_ = tower_.services().runtime.now();
    frames_.cancel();
}

void LaserBeam::resume() {
    if (!pausedAt_)
        return;
    // A pause of 400 ms moves the start by 400, so the progress goes on from the same value.
    start_ += tower_.services().runtime.now() - *pausedAt_;
    pausedAt_.reset();
    if (!removed_)
        listen();
}

// The kit.

TowerKit::TowerKit(FigureServices services, ParticleSink& particles, double scale)
    : services_(services), particles_(particles), scale_(scale),
      missileSheet_(services_.sprites.grabSheet(towerSheet(TowerType::missile))),
      laserSheet_(services_.sprites.grabSheet(towerSheet(TowerType::laser))) {}

// Gives null, not a tower with parts lacking, if an option is missing, the type or power is
// unknown, or the sheet did not load. The constructors and `engage` rely on these checks.
std::unique_ptr<Tower> TowerKit::newTower(const TowerOptions& options) {
    if (!options.type || !options.power || !options.callbacks.seek)
        return nullptr;
    // Tested before the cast, so that only the two known types reach the enum.
    if (*options.type != 1 && *options.type != 2)
        return nullptr;
    const auto type = static_cast<TowerType>(*options.type);
    const auto data = towerData(type, *options.power, scale_);
    if (!data || !sheet(type) || !sheet(type)->sheet())
        return nullptr;
    if (type == TowerType::missile)
        return std::make_unique<MissileTower>(*this, *data, options.callbacks);
    return std::make_unique<LaserTower>(*this, *data, options.callbacks);
}

// The sheets belong to the kit and serve the towers it makes, so disposing of a single tower
// leaves them loaded.
void TowerKit::dispose() {
    if (missileSheet_)
        missileSheet_->dispose();
    if (laserSheet_)
        laserSheet_->dispose();
}

} // namespace wobbletrek
