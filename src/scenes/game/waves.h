/// The enemy waves: carriers that drift through the far background and, once they have been seen
/// and gone, each send one small saucer that flies into a row of the screen, fires once and leaves.
#pragma once

#include "actors/enemy.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/run_records.h"
#include "scenes/game/tuning.h"
#include "world/parallax.h"

#include <functional>
#include <optional>
#include <vector>

namespace wobbletrek::game {

enum class CarrierPhase { flying = 1, gone = 2, waiting = 3, done = 4 };

/// A carrier of a wave; its world record lives while the world holds it.
struct Carrier {
    int power = 1;
    CarrierPhase phase = CarrierPhase::flying;
    /// When a waiting carrier may send.
    Millis spawnAt = 0;
    /// The row given to its shooting enemy, 1 to 6; 0 before.
    int position = 0;
    /// Set by the red crystal's explosion.
    bool removed = false;
    Weak<WorldObject> object;
    /// Where it is, kept here too once the world has let it go.
    double x = 0;
    double y = 0;
};

enum class ShooterStatus { approaching, waiting, shooting, quitting, removing, removed };

/// A shooting enemy in the shooting layer, in content units.
struct Shooter {
    Weak<Enemy> figure;
    int power = 1;
    int position = 1;
    ShooterStatus status = ShooterStatus::approaching;
    double x = 0;
    double y = 0;
    double startX = 0;
    double startY = 0;
    Millis startT = 0;
    Millis waitPeriod = 0;
    Millis startWait = 0;
    Millis startShoot = 0;
};

/// The shooters' rows: the screen's band from 0.075 H to 0.9 H in six.
double rowCentre(int row, double contentHeight);
/// How long a shooting enemy hovers before it fires, for a draw n from 1 to 40.
Millis waitPeriodFor(int draw);

/// What the waves stand on and ask about; all references outlive the waves.
struct WaveParts {
    RunRecords& records;
    ParallaxWorld& world;
    /// The shooting enemies and their missiles, in content coordinates.
    FireLayer& layer;
    FigureServices figures;
    WeaponCallbacks callbacks;
    Random& random;
    /// The hero's content position, while it has a figure.
    std::function<std::optional<Vec2>()> hero;
};

/// Owns the carriers and the shooting enemies. The scene runs the wave clock, calls
/// `enemiesLoop` in play and `moveCarriers` every frame.
class Waves : public WavesPart {
public:
    static constexpr const char* GROUP = "enemies";

    explicit Waves(WaveParts parts);
    ~Waves() override;

    /// Also while shooting enemies are still on screen with no carrier left.
    bool hasSpawns() const override;
    void enemiesLoop(const FrameEvent& event) override;
    void createEnemiesWave() override;
    void moveCarriers(const FrameEvent& event, Millis dt) override;

    /// The red crystal's blast: every carrier and shooting enemy goes.
    void explodeAll();
    /// The reset of an attempt.
    void reset() override;
    void pause();
    void resume();

    const std::vector<Carrier>& carriers() const { return carriers_; }
    const std::vector<Shooter>& shooters() const { return shooters_; }

private:
    /// Half the size of a carrier in world units, so that it looks as large at its depth.
    double carrierHalfSize() const;
    void addCarrier(int power, double x);
    void stepCarriers(Millis now);
    void stepShooters(Millis now, Millis dt);
    std::optional<int> freeRow();
    void send(Carrier& carrier, int row, Millis now);
    /// Whether a carrier that was never shown can no longer be: it has fallen far behind the
    /// camera or run far ahead of it, or the world has let its record go.
    bool outOfReach(const Carrier& carrier) const;
    void dropFinished();
    void removeShooter(Shooter& shooter);

    WaveParts parts_;
    Size content_;
    std::vector<Carrier> carriers_;
    std::vector<Shooter> shooters_;
    Millis lastLoop_ = 0;
    Owner owner_;
};

} // namespace wobbletrek::game
