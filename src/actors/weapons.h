/// The foes' weapons: the three questions they put to the game, the layer they fly in, the sounds
/// they keep, and the homing missile that saucers and missile towers launch.
#pragma once

#include "actors/character.h"
#include "engine/core/callback.h"
#include "engine/core/color.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "shell/mixer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// What a check answers, and the flag of a seek: whom a point touches.
enum class Struck { nothing = 0, hero = 1, wingman = 2 };

/// Where to aim: the hero, a wingman, or (0, 0) and `nothing` while the hero has no figure.
struct SeekAnswer {
    Vec2 target;
    Struck flag = Struck::nothing;
};

/// The game answers these; a weapon never decides whom it hurts. Positions are in content units.
/// A check deals a wingman's damage itself; a hit damages the hero. The kinds are "missile",
/// "laser" and "laser_" followed by the tower's power.
using SeekFunction =
    Callback<SeekAnswer(std::string_view kind, Vec2 at, std::optional<double> angle)>;
using CheckFunction = Callback<Struck(Vec2 at, std::string_view kind, std::optional<double> angle)>;
using HitFunction =
    Callback<void(Vec2 at, double damage, std::string_view kind, std::optional<double> angle)>;

struct WeaponCallbacks {
    SeekFunction seek;
    /// Without one, nothing is ever struck.
    CheckFunction check;
    /// Without one, no damage is reported.
    HitFunction hit;
};

inline constexpr std::string_view MISSILE_ENGINE_SOUND = "MISSILEENGINE01_SOUND_INDEX";
inline constexpr std::string_view SEEKER_ENGINE_SOUND = "MISSILEENGINE02_SOUND_INDEX";
inline constexpr std::string_view MISSILE_EXPLOSION_SOUND = "MISSILEEXPLOSION01_SOUND_INDEX";
inline constexpr std::string_view MISSILE_LAUNCH_SOUND = "MISSILELAUNCH_SOUND_INDEX";
inline constexpr std::string_view LASER_SOUND = "LASERBEAM_SOUND_INDEX";
inline constexpr std::string_view MISSILE_IMAGE =
    "media/images/universal/sprites/towers/1/missile/missile.png";
/// The missile picture's side, in content units.
inline constexpr double MISSILE_SIDE = 16;

/// The plays of one foe, one per sound id: a new play of an id first stops the one before.
class SoundMap {
public:
    explicit SoundMap(Mixer& mixer) : mixer_(mixer) {}

    void play(std::string_view id, SoundOptions options = {});
    /// Stops and forgets the play of that id.
    void stop(std::string_view id);
    void pause();
    void resume();
    /// Stops and forgets every play.
    void dispose();

    bool has(std::string_view id) const { return handles_.contains(id); }
    int count() const { return static_cast<int>(handles_.size()); }

private:
    Mixer& mixer_;
    std::map<std::string, SoundHandle, std::less<>> handles_;
};

/// Where weapons fly: a particle layer at the bottom for trails and blasts, the missiles and beams
/// above it. The owner places it in content coordinates when saucers fire into it.
class FireLayer : public Group {
public:
    explicit FireLayer(ParticleSink& sink);

    ParticleSink& sink() { return sink_; }
    DisplayObject& particles() { return particles_; }
    /// Sends one particle from a point of this layer.
    void emit(const EmitterSettings& settings, Vec2 at) { sink_.emit(settings, particles_, at); }

    /// Explodes every missile in flight here, the newest first, whoever fired it.
    void explodeMissiles();
    /// Each walks the children, the newest first.
    void pause() override;
    void resume() override;
    void dispose() override;

private:
    ParticleSink& sink_;
    DisplayObject& particles_;
};

/// How one kind of missile flies, looks and hurts. Saucers and the three tower powers differ only
/// in these.
struct MissileDesign {
    /// Degrees: 0 points right, and angles grow clockwise since y grows downward.
    double heading = 180;
    /// How far it flies before it vanishes.
    double range = 500;
    /// Units per ms.
    double minSpeed = 0.1;
    double maxSpeed = 1;
    Millis accelerationTime = 1500;
    double speedRatio = 1;
    /// Degrees per second.
    double turnRate = 85;
    /// Asks where its target is every frame, rather than keeping the point it was launched at.
    bool seeker = false;
    /// Within this distance of the seek point it explodes; none asks no seek after a step.
    std::optional<double> proximity;
    double damage = 1;
    Color color{0, 255, 0};
    /// The colour of its trail and blast; the variation is this times `trailShade`.
    Color trailColor = WHITE;
    double trailShade = 1.5;
    double scale = 0.75;
    std::string engineSound{MISSILE_ENGINE_SOUND};
    /// A saucer's engine plays on to its end; a tower's stops with the missile.
    bool stopsEngine = false;
    /// Passed to check and hit: saucers pass 0, towers nothing.
    std::optional<double> angle;
};

/// A missile steers toward its target on its own frame listener, reports through the callbacks,
/// and takes itself off the display when it explodes, runs out of range or is disposed.
class Missile : public Group {
public:
    struct Services {
        Runtime& runtime;
        Display& display;
        Random& random;
    };
    Missile(Services services, MissileDesign design, WeaponCallbacks callbacks,
            std::shared_ptr<SoundMap> sounds);

    /// Starts the flight from `at`, in the layer's coordinates, toward a point of the content area;
    /// `aim` is the direction its trail streams away from, fixed for the flight. The missile must
    /// already stand in a `FireLayer`.
    void launch(Vec2 at, Vec2 target, double aim);

    /// One step of the flight, at the frame's time.
    void update(const FrameEvent& event);
    /// Bursts into a blast where it is, then goes; nothing once it has gone.
    void explodeIt();
    /// Goes without a blast.
    void removeIt();
    void dispose() override { removeIt(); }
    /// Stops the flight; `resume` goes on as if no time had passed.
    void pause() override;
    void resume() override;

    double shootAngle() const { return shootAngle_; }
    double delta() const { return delta_; }
    bool removed() const { return removed_; }
    bool paused() const { return pausedAt_.has_value(); }
    Vec2 target() const { return target_; }
    /// Units per ms at that time.
    double speedAt(Millis time) const;
    const MissileDesign& design() const { return design_; }

private:
    FireLayer* layer() const;
    bool onStage() const;
    double shownWidth() const { return MISSILE_SIDE * design_.scale; }
    void listen();

    Services services_;
    MissileDesign design_;
    WeaponCallbacks callbacks_;
    std::shared_ptr<SoundMap> sounds_;
    std::optional<EmitterSettings> trail_;
    Listener frames_;
    Vec2 target_;
    Millis launched_ = 0;
    Millis lastUpdate_ = 0;
    std::optional<Millis> pausedAt_;
    double shootAngle_ = 0;
    double delta_ = 0;
    bool removed_ = false;
};

/// Each channel times the factor, held to 0..255.
Color scaled(Color color, double factor);

} // namespace wobbletrek
