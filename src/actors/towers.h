/// The ground towers that shoot at the hero: the missile tower launches one homing missile, the
/// laser tower warms up and sweeps one beam, each in three powers.
#pragma once

#include "actors/character.h"
#include "actors/weapons.h"
#include "shell/sprites.h"
#include "world/populator.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

inline constexpr int TOWER_POWERS = 3;

/// The settings of one tower, by kind and power, for a tower scale.
struct TowerData {
    TowerType type = TowerType::missile;
    int power = 1;
    Color color = WHITE;

    // The missile tower's.
    double distance = 1000;
    Millis accelerationTime = 1500;
    double minSpeed = 0.1;
    double maxSpeed = 1;
    double maxTurn = 85;
    Millis warmup = 650;
    double scale = 1;
    double speedRatio = 2;
    double damage = 1.5;

    // The laser tower's.
    double laserDistance = 1000;
    Millis laserWarmup = 1250;
    Millis laserDuration = 1500;
    double laserAlpha = 1;
    /// Tenths of a degree a frame.
    double laserSpeed = 5;
    double laserScale = 1;
    /// Of one frame of the fire clip.
    Millis animationTime = 30;
    double laserDamage = 2.25;

    bool frozen = false;
    bool exploded = false;
};
/// Nothing for a power outside 1..3.
std::optional<TowerData> towerData(TowerType type, int power, double scale);

/// The 125 frames of the fire clip, in play order.
const std::vector<int>& towerFireFrames();
SheetOptions towerSheet(TowerType type);

/// Within this distance a missile bursts and a beam burns.
inline constexpr double HIT_RADIUS = 32;

class TowerKit;

/// A tower never moves or decides by itself: its owner engages it, freezes and thaws it, blows it
/// up, pauses and resumes it, and disposes of it before taking it off the display.
class Tower : public Group {
public:
    ~Tower() override;

    const TowerData& data() const { return data_; }
    bool engaged() const { return engaged_; }
    bool paused() const { return pausedAt_.has_value(); }

    /// Fires once in its life; refused while frozen or destroyed.
    virtual void engage() = 0;
    /// Burns at its foot from then on; final.
    void explode();
    void freeze();
    void unfreeze();
    /// A tower keeps its power's colour.
    void setColor(const Paint&) override {}
    void pause() override;
    void resume() override;
    /// Ends its weapons, sounds, smoke and listeners; the owner then removes it.
    void dispose() override;

    /// Runs `loop` every frame under that name until it is unsubscribed; a name already taken
    /// keeps its first loop.
    void subscribeToLoop(const std::string& name, std::function<void(const FrameEvent&)> loop);
    void unsubscribeToLoop(const std::string& name);
    bool hasLoop(const std::string& name) const { return loops_.contains(name); }

    SpriteClip& clip() { return *clip_; }
    FireLayer& fireLayer() { return *fire_; }
    FireLayer& frontLayer() { return *front_; }
    const SoundMap& sounds() const { return *sounds_; }
    /// The top centre of the tower, where its weapons leave, in its own coordinates.
    Vec2 launchPoint() const { return {0, -clip_->getHeight() / 2}; }

protected:
    Tower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks);
    /// Builds the layers around the clip; called once by each kind.
    void build(const SpriteSheet& sheet, double clipScale, Millis fireDuration);
    virtual void onExplode() {}
    virtual void onResume(Millis pausedFor) { (void)pausedFor; }
    /// The smoke that a destroyed or frozen tower gives off at its foot.
    void smoke(std::string particle, Color color, Color variation, std::optional<BlendMode> blend,
               const FrameEvent& event, Millis& next);

    FigureServices& services() { return services_; }
    TowerData data_;
    WeaponCallbacks callbacks_;
    std::shared_ptr<SoundMap> sounds_;
    /// Reset in full before each use.
    EmitterSettings emitter_;
    FireLayer* fire_ = nullptr;
    SpriteClip* clip_ = nullptr;
    FireLayer* front_ = nullptr;
    bool engaged_ = false;
    std::optional<Millis> pausedAt_;

private:
    void mainLoop(const FrameEvent& event);
    void restoreClip();

    FigureServices services_;
    ParticleSink& particles_;
    std::map<std::string, std::function<void(const FrameEvent&)>> loops_;
    Listener frames_;
    bool disposed_ = false;
};

class MissileTower : public Tower {
public:
    MissileTower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks);
    void engage() override;
    /// Launches the missile now.
    void fire() { launchMissile(); }
    void launchMissile();
    bool armed() const { return armed_; }

private:
    void onExplode() override;
    void onResume(Millis pausedFor) override { engagedAt_ += pausedFor; }
    void clipEvent(const SpriteEvent& event);

    Millis engagedAt_ = 0;
    bool armed_ = false;
};

class LaserTower;

/// The beam of a laser tower: particles gather at its mouth while it warms up, then it swells,
/// sweeps and fades on its own frame listener.
class LaserBeam : public Group {
public:
    enum class Phase { warmup, fire };
    LaserBeam(LaserTower& tower, Vec2 target);

    void warmupBeam(const FrameEvent& event);
    void updateBeam(const FrameEvent& event);
    /// Ends the beam and takes it away.
    void removeIt();
    void dispose() override { removeIt(); }
    void pause() override;
    void resume() override;

    Phase phase() const { return phase_; }
    /// Milliseconds since the warm-up ended; below 0 while it runs.
    Millis age() const;
    /// The angle at which a beam whose warm-up ends with its origin at `origin` starts to burn.
    double firingAngle(Vec2 origin) const;
    const TowerData& data() const;
    bool paused() const { return pausedAt_.has_value(); }
    bool removed() const { return removed_; }
    Rect& ray() { return *ray_; }

private:
    void listen();

    LaserTower& tower_;
    Rect* ray_ = nullptr;
    Vec2 target_;
    Millis start_ = 0;
    Phase phase_ = Phase::warmup;
    Listener frames_;
    std::optional<Millis> pausedAt_;
    bool removed_ = false;
};

class LaserTower : public Tower {
public:
    LaserTower(TowerKit& kit, TowerData data, WeaponCallbacks callbacks);
    void engage() override;
    int beamCount() const { return static_cast<int>(beams_.size()); }
    LaserBeam* beam() const { return beams_.empty() ? nullptr : beams_.back(); }

private:
    friend class LaserBeam;
    std::vector<LaserBeam*> beams_;
};

struct TowerOptions {
    std::optional<int> type;
    std::optional<int> power;
    /// Seek is required; check and hit may be empty.
    WeaponCallbacks callbacks;
};

/// Holds both towers' sheets for a scene; the towers it made keep their pictures after it.
class TowerKit {
public:
    TowerKit(FigureServices services, ParticleSink& particles, double scale = 1);

    /// Nothing without a type of 1 or 2, a power of 1..3, a seek callback, or the kind's sheet.
    /// The tower stands by until it is engaged or frozen.
    std::unique_ptr<Tower> newTower(const TowerOptions& options);
    void dispose();

    double scale() const { return scale_; }
    FigureServices& services() { return services_; }
    ParticleSink& particles() { return particles_; }
    const std::optional<SpriteSheet>& sheet(TowerType type) const {
        return type == TowerType::missile ? missileSheet_ : laserSheet_;
    }

private:
    FigureServices services_;
    ParticleSink& particles_;
    double scale_;
    std::optional<SpriteSheet> missileSheet_;
    std::optional<SpriteSheet> laserSheet_;
};

} // namespace wobbletrek
