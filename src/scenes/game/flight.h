/// The rules of flight, speed and chase: how the hero and the wingmen rise and fall, how fast the
/// hero and the mothership go, when the mothership is held back or catches the hero, and the
/// meters that fill as the run goes on.
#pragma once

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "scenes/game/run_records.h"

#include <optional>
#include <vector>

namespace wobbletrek::game {

// What a pilot's stats make of it.
PhysicsVars physicsFor(int agility);
/// The cruising speed of a pilot, never below a tenth of the hero's.
double baseSpeedFor(int speedStat);
/// The full energy of a pilot, never below a tenth of the base.
double startEnergyFor(int energyStat);
/// The mothership gains speed faster on later levels, up to half as fast again from level 11.
double mothershipAccelerationFor(int selectedLevel);
/// The escape covers more ground the stronger the star.
double initialBoostDistanceFor(int starLevel);

/// A height and a vertical speed; a positive speed moves down.
struct Body {
    double y = 0;
    double yVelocity = 0;
};

/// One step of the leader's flight: gravity, and lift while the finger is down. The band's floor
/// and ceiling stop it dead.
Body flyHero(const PhysicsVars& physics, Body body, bool pushing, Millis dt);

/// Whether a wingman replaying the leader's touches `delay` late pushes at time `replayTime`;
/// the touches it has passed are dropped from the queue.
bool replayImpulses(std::vector<Impulse>& queue, Millis replayTime);

/// One step of a wingman towards its place in the formation behind the hero (whose position is
/// after its own step). Its height follows the replayed touches, damped, unless it strays too
/// far from the formation; its x closes in by fixed amounts per frame.
void flyWingman(const PhysicsVars& physics, FriendPilot& wingman, bool pushing, Vec2 hero,
                Millis dt);

/// Moves a value towards a target by at most `step`, without passing it.
double stepTowards(double value, double target, double step);

/// What the frame's speed step needs besides the records.
struct SpeedContext {
    double baseSpeed = 0;
    Millis now = 0;
    Millis dt = 0;
    /// The weather mode shows fog and the hero has a figure.
    bool fog = false;
    /// The hero flies in the upper three quarters of the screen.
    bool heroHigh = false;
};

/// What the speed step asks of the figures and the powers.
struct SpeedReport {
    /// The last intensity the hero's burst glow was set to this frame, if any.
    std::optional<double> boostIntensity;
    /// Each power whose time ran out, once; the caller switches it off.
    std::vector<PowerFlag> switchOff;
    /// The star boost ended this frame: the mothership gets angry.
    bool boostEnded = false;
    /// A shield at level 4 or 5 restored energy.
    bool energyChanged = false;
};

/// The hero's speed from its bursts, boost and combo, the powers that ran out, and the
/// mothership's speed. Writes character_speed, mothership_speed, pilot_energy and clears the
/// times that ran out.
SpeedReport updateSpeedAndPowers(GameVars& vars, const SpeedContext& context);

/// The lead of the hero over the mothership as a fraction of the largest lead: below 0 the hero
/// is caught.
double leadFraction(double heroX, double mothershipX);

struct ChaseStep {
    double mothershipX = 0;
    double lead = 0;
    /// The hero holds the largest lead; the mothership was pulled up.
    bool farfaraway = false;
    /// The mothership passed the capture line and no boost saves the hero.
    bool captured = false;
};

/// The chase after both have moved: the lead is clamped, a strong cloak keeps the mothership
/// behind, and without a boost a mothership past the line captures.
ChaseStep chase(double heroX, double mothershipX, const GameVars& vars);

/// The star meter fills in 100 s of play by itself.
double fillStarMeter(double progress, Millis dt);

struct RegenerationStep {
    bool energyChanged = false;
    /// The regeneration is over: full energy, or its time is up.
    bool stopped = false;
};

/// A share of the full energy per frame while the green crystal's power runs.
RegenerationStep regenerate(GameVars& vars, Millis now);

/// What the blue and red crystals do to the sky this frame.
struct CrystalSky {
    std::optional<double> lightIntensity;
    std::optional<double> airDensity;
    /// The freeze still runs: its dust falls this frame.
    bool freezing = false;
};

/// The red crystal's blast lights the sky and lets it fade back over 2500 ms, unless a freeze runs;
/// a freeze clears the air and lets it thicken back over its length. Each ends by giving the sky
/// its kept value and forgetting its time.
CrystalSky crystalSky(CrystalPowers& powers, Millis now);

/// When a wave is due on the level, the time of the one after it; none otherwise. A level without
/// waves leaves the schedule alone, so a wave is due at once on reaching a level with waves when
/// the scheduled time has passed.
std::optional<Millis> nextWaveAfter(int level, Millis nextWave, Millis now, Random& random);

} // namespace wobbletrek::game
