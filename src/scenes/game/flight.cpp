/*
 * Computes flight, speeds and the chase from values that the caller passes in; the time is always
 * an argument, so no clock is read here. Pilot stats are first turned into physics, speed and
 * energy, which the per-frame steps then use. In a frame, the speed step sets the speeds of hero
 * and mothership, the caller moves both, and the chase corrects the result. Some steps write the
 * run records directly, while others return a new state that the caller must store. Timed effects
 * clear their own timestamp when they run out, so their end is reported once.
 */
#include "scenes/game/flight.h"

#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wobbletrek::game {

namespace p = parameters;

// Gravity comes first because everything else derives from it. Agility 0 gives gravity 18.5 and
// impulse 18.5 * 2.35 = 43.475; agility 2 gives 23.5 and 23.5 * 2.65 = 62.275. A negative agility
// leaves gravity at 18.5 and only weakens the push.
PhysicsVars physicsFor(int agility) {
    PhysicsVars physics;
    physics.gravity = 18.5 + std::max(0.0, 2.5 * agility);
    physics.acceleration = physics.gravity * physics.scale;
    physics.impulse = physics.gravity * (2.35 + 0.15 * agility);
    physics.real_impulse = physics.impulse * physics.scale;
    return physics;
}

double baseSpeedFor(int speedStat) {
    // A stat of 3 gives 1.3 times the start speed; from -9 down the floor of 0.1 holds.
    return p::CHARACTER_START_SPEED * std::max(0.1, 1 + 0.1 * speedStat);
}

double startEnergyFor(int energyStat) {
    // Each point weighs twice as much as a speed point, so the floor is already reached at -5.
    return characterArea.base_energy * std::max(0.1, 1 + 0.2 * energyStat);
}

double mothershipAccelerationFor(int selectedLevel) {
    // Level 1 gives exactly 1, level 5 gives 1.2.
    return p::MOTHERSHIP_ACCELERATION * std::min(1.5, 0.05 * selectedLevel + 0.95);
}

double initialBoostDistanceFor(int starLevel) {
    const auto star = itemTier(ItemType::star, starLevel);
    const auto first = itemTier(ItemType::star, 1);
    // Scales by the ratio to the first star, so tier 1 yields the plain unit, as does a level
    // without a tier. Tier 1 itself must exist, since it is dereferenced unchecked.
    return initialBoostUnit * (star ? star->speedratio : first->speedratio) / first->speedratio;
}

namespace {

/// How long the red crystal's blast lights the sky.
constexpr Millis EXPLOSION_LIGHT_TIME = 2500;

/// Keeps a body inside the band of flight; touching its edge stops it.
Body clampToBand(Body body) {
    // Heights count upwards, so the floor is the smaller value. Zeroing the speed lets the body
    // leave the edge at the next opposite pull instead of first working off the speed it arrived
    // with.
    if (body.y < characterArea.floor())
        return {characterArea.floor(), 0};
    if (body.y > characterArea.ceiling())
        return {characterArea.ceiling(), 0};
    return body;
}

/// The integration runs in hundredths of a second.
double hundredths(Millis dt) {
    // A step of 16 ms becomes 0.16, so one unit of the integration is 100 ms.
    return dt * 0.01;
}

} // namespace

Body flyHero(const PhysicsVars& physics, Body body, bool pushing, Millis dt) {
    const double k = hundredths(dt);
    const double a = physics.acceleration - (pushing ? physics.real_impulse : 0);
    // The speed is updated before the height, so this step's push already moves the body. The
    // height subtracts it because a positive speed points down.
    body.yVelocity += a * k;
    body.y -= body.yVelocity * k;
    return clampToBand(body);
}

bool replayImpulses(std::vector<Impulse>& queue, Millis replayTime) {
    // Also protects the size() - 1 below from wrapping around on an empty queue.
    if (queue.empty())
        return false;
    std::size_t stoppedAt = queue.size() - 1;
    bool pushing = false;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const Impulse& impulse = queue[i];
        // A touch still in the future ends the search unpushed, but stays queued along with those
        // after it.
        if (impulse.start >= replayTime) {
            stoppedAt = i;
            break;
        }
        // A touch without a stop counts as held only when it is the newest. With touches 100 to
        // 200 and 300 to open, time 250 drops the first and does not push; time 350 pushes.
        const bool held = impulse.stop ? replayTime < *impulse.stop : i + 1 == queue.size();
        if (held) {
            pushing = true;
            stoppedAt = i;
            break;
        }
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(stoppedAt));
    return pushing;
}

void flyWingman(const PhysicsVars& physics, FriendPilot& wingman, bool pushing, Vec2 hero,
                Millis dt) {
    // Formation hold: too low always pushes, too high never does.
    if (wingman.y < hero.y + wingman.yOffset * 1.5)
        pushing = true;
    else if (wingman.y > hero.y + wingman.yOffset * 2.2)
        pushing = false;

    const double k = hundredths(dt);
    const double a = physics.acceleration - (pushing ? physics.real_impulse : 0);
    const double damping = std::abs(wingman.y - hero.y + wingman.yOffset) * 0.00015;
    // The new speed is damped first and the height moves by that same damped speed. Both
    // expressions read the old yVelocity, so the wingman is written only after the clamp.
    const Body body = clampToBand({wingman.y - (wingman.yVelocity + a * k) * (0.75 + damping) * k,
                                   (wingman.yVelocity + a * k) * (0.75 + damping)});
    wingman.y = body.y;
    wingman.yVelocity = body.yVelocity;

    // The follow is per frame, not per millisecond.
    const double target = hero.x + wingman.xOffset;
    // Measured to the hero, not to the wingman's own place. A wingman behind its place and 100
    // from the hero closes in by 25 plus 400 / GAME_FPS in one frame.
    const double gap = std::abs(hero.x - wingman.x);
    if (wingman.x < target)
        wingman.x = std::min(target, wingman.x + 400.0 / p::GAME_FPS + gap * 0.25);
    else
        wingman.x = std::max(target, wingman.x + 1200.0 / p::GAME_FPS - gap * 0.00025);
}

// The step must not be negative. From 0.9 towards 1 by 0.2 gives 1, and a value already on the
// target stays there.
double stepTowards(double value, double target, double step) {
    if (value < target)
        return std::min(target, value + step);
    return std::max(target, value - step);
}

namespace {

/// A speed burst that fades from `ratio` times the cruising speed to nothing over `duration`.
struct Burst {
    double speed;
    double intensity;
};

// Halfway through a burst of ratio 3 the speed is 1.5 times the base and the intensity 0.5. The
// duration must not be 0.
Burst fading(double ratio, double baseSpeed, Millis start, Millis duration, Millis now) {
    const double f = (now - start) / duration;
    return {ratio * baseSpeed * (1 - f), 1 - f};
}

/// The order in which the timed pickups are looked at; it decides only which burst sets the glow
/// last.
constexpr std::array<ItemType, 6> BURST_TYPES{ItemType::coin,  ItemType::flower, ItemType::shield,
                                              ItemType::cloak, ItemType::magnet, ItemType::life};

// Several tiers of one type can run out in the same frame and would otherwise list their power
// twice.
void switchOffOnce(SpeedReport& report, PowerFlag flag) {
    if (std::ranges::find(report.switchOff, flag) == report.switchOff.end())
        report.switchOff.push_back(flag);
}

/// The power a pickup type runs while its time lasts, when it is on.
std::optional<PowerFlag> runningPower(const GameVars& vars, ItemType type) {
    if (type == ItemType::shield && vars.onShield)
        return PowerFlag::shield;
    if (type == ItemType::cloak && vars.onCloak)
        return PowerFlag::cloak;
    if (type == ItemType::magnet && vars.onMagnet)
        return PowerFlag::magnet;
    return std::nullopt;
}

// Spreads the share over the tier's duration, so the total does not hang on the frame rate. At
// level 4, with a duration of 10000 ms, a 16 ms frame restores 0.0016 * 0.5 = 0.0008 of the full
// energy.
void restoreWithShield(GameVars& vars, const ItemTier& tier, Millis dt, SpeedReport& report) {
    const int level = vars.power_levels ? vars.power_levels->shield : 1;
    const double share = level >= 5 ? 1.0 : level == 4 ? 0.5 : 0.0;
    if (share <= 0)
        return;
    vars.pilot_energy =
        std::min(vars.pilotStartEnergy,
                 vars.pilot_energy + (dt / tier.duration) * share * vars.pilotStartEnergy);
    report.energyChanged = true;
}

// Fog is tested before the cloak and so outranks it, unless a boost runs. In fog a low hero leaves
// the speed unchanged and a high one raises the gain by half.
double mothershipSpeed(const GameVars& vars, const SpeedContext& context) {
    const double speed = vars.mothership_speed;
    const double gain = vars.mothership_acceleration * context.dt;
    const int cloakLevel = vars.power_levels ? vars.power_levels->cloak : 1;
    double next = 0;
    if (!vars.onBoost && context.fog)
        next = context.heroHigh ? std::min(speed + gain * 1.5, p::MOTHERSHIP_MAX_SPEED) : speed;
    else if (vars.onCloak && cloakLevel >= 5)
        next = std::min(speed - gain * 2.5, p::MOTHERSHIP_MAX_SPEED);
    else
        next = std::min(speed + gain, p::MOTHERSHIP_MAX_SPEED);
    // Applied last so that a strong cloak can slow the mothership only down to its starting speed.
    return std::max(next, p::MOTHERSHIP_START_SPEED);
}

} // namespace

SpeedReport updateSpeedAndPowers(GameVars& vars, const SpeedContext& context) {
    SpeedReport report;
    const Millis now = context.now;
    double speed = context.baseSpeed;
    const auto take = [&](const Burst& burst) {
        report.boostIntensity = burst.intensity;
        // Bursts do not add up: the fastest wins, and the base speed is the lower limit. A burst
        // of ratio 3 thus stops mattering after two thirds of its time, while its glow fades on.
        speed = std::max(speed, burst.speed);
    };

    // The star is not in this list, because its burst runs from boostStartTimestamp below.
    for (const ItemType type : BURST_TYPES) {
        for (int t = 1; t <= ITEM_TIERS; ++t) {
            const auto tier = itemTier(type, t);
            Pickup& pickup = vars.collected_objects.at(type, t);
            if (!tier || !pickup.timestamp)
                continue;
            // A start bonus stamps a time ahead: the burst runs above its ratio until then.
            if (now < *pickup.timestamp + tier->duration) {
                take(fading(tier->speedratio, context.baseSpeed, *pickup.timestamp, tier->duration,
                            now));
                if (type == ItemType::shield && vars.onShield)
                    restoreWithShield(vars, *tier, context.dt, report);
                continue;
            }
            pickup.timestamp.reset();
            if (const auto power = runningPower(vars, type))
                switchOffOnce(report, *power);
        }
    }

    if (vars.boostStartTimestamp) {
        const int level = vars.power_levels ? vars.power_levels->star : 1;
        const ItemTier star =
            itemTier(ItemType::star, level).value_or(*itemTier(ItemType::star, 1));
        if (now < *vars.boostStartTimestamp + star.duration) {
            take(fading(star.speedratio, context.baseSpeed, *vars.boostStartTimestamp,
                        star.duration, now));
        } else {
            switchOffOnce(report, PowerFlag::boost);
            vars.boostStartTimestamp.reset();
            report.boostEnded = true;
        }
    }

    if (vars.comboStartTimestamp) {
        if (now < *vars.comboStartTimestamp + p::COMBO_DURATION) {
            take(fading(p::COMBO_SPEED, context.baseSpeed, *vars.comboStartTimestamp,
                        p::COMBO_DURATION, now));
        } else {
            switchOffOnce(report, PowerFlag::combo);
            vars.comboStartTimestamp.reset();
        }
    }

    vars.character_speed = std::min(speed, p::CHARACTER_MAX_SPEED);
    // The power flags are still set here, since the caller clears them from the report; a boost or
    // cloak that ran out this frame still shapes this speed.
    vars.mothership_speed = mothershipSpeed(vars, context);
    return report;
}

double leadFraction(double heroX, double mothershipX) {
    return (heroX + mothershipArea.xoffset - mothershipX) / mothershipArea.max_distance;
}

// Leaves the records alone: the caller must take over the returned position. The lead and the
// capture are worked out from the corrected position, so a mothership pulled up to the limit has a
// lead of 1.
ChaseStep chase(double heroX, double mothershipX, const GameVars& vars) {
    ChaseStep step{.mothershipX = mothershipX};
    const int cloakLevel = vars.power_levels ? vars.power_levels->cloak : 1;
    if (heroX + mothershipArea.xoffset - mothershipX > mothershipArea.max_distance) {
        step.mothershipX = heroX + mothershipArea.xoffset - mothershipArea.max_distance;
        step.farfaraway = true;
    } else if (vars.onCloak && cloakLevel >= 5 && heroX - mothershipX < 1) {
        step.mothershipX = heroX - 1;
    }
    step.lead = leadFraction(heroX, step.mothershipX);
    step.captured = step.mothershipX > heroX + mothershipArea.xoffset && !vars.onBoost;
    return step;
}

double fillStarMeter(double progress, Millis dt) {
    return std::min(1.0, progress + 0.00001 * dt);
}

RegenerationStep regenerate(GameVars& vars, Millis now) {
    RegenerationStep step;
    auto& end = vars.crystalPowers.regenerationEndTime;
    if (!end)
        return step;
    // Clearing the end time makes later calls return at once, so the stop is reported a single
    // time.
    if (now > *end) {
        end.reset();
        step.stopped = true;
        return step;
    }
    vars.pilot_energy = std::min(vars.pilotStartEnergy,
                                 vars.pilot_energy + vars.pilotStartEnergy *
                                                         crystalPowerSettings.regeneration_ratio);
    step.energyChanged = true;
    // The test for a positive full energy avoids dividing by 0; such a pilot regenerates until the
    // time is up.
    if (vars.pilotStartEnergy > 0 && vars.pilot_energy / vars.pilotStartEnergy >= 1) {
        end.reset();
        step.stopped = true;
    }
    return step;
}

CrystalSky crystalSky(CrystalPowers& powers, Millis now) {
    CrystalSky sky;
    // A freeze holds the blast back without stopping its clock, so a blast older than 2500 ms when
    // the freeze is over goes straight to the kept value.
    if (powers.explodeStartTime && !powers.freezeEndTime) {
        const double f = (now - *powers.explodeStartTime) / EXPLOSION_LIGHT_TIME;
        const double kept = powers.lightIntensity.value_or(1);
        if (f < 1) {
            // With a kept light of 0.4, halfway through the blast gives 1 - 0.5 * 0.6 = 0.7.
            sky.lightIntensity = 1 - f * (1 - kept);
        } else {
            sky.lightIntensity = kept;
            powers.explodeStartTime.reset();
        }
    }
    if (powers.freezeEndTime) {
        const double kept = powers.airDensity.value_or(0);
        if (now < *powers.freezeEndTime) {
            const Millis start = powers.freezeStartTime.value_or(now);
            const double length = *powers.freezeEndTime - start;
            // Without a start time, start equals now, so the fraction stays 0 and the density 1
            // until the freeze ends.
            const double f = length > 0 ? (now - start) / length : 1;
            sky.airDensity = 1 - f * (1 - kept);
            sky.freezing = true;
        } else {
            sky.airDensity = kept;
            powers.freezeEndTime.reset();
        }
    }
    return sky;
}

std::optional<Millis> nextWaveAfter(int level, Millis nextWave, Millis now, Random& random) {
    // Levels beyond the last share its row.
    const WaveDescriptor& row = waveDescriptor(std::min(level, p::TOTAL_LEVELS));
    if (!row.hasWaves() || !(nextWave < now))
        return std::nullopt;
    // Counted from now rather than from the missed time, so a long delay brings one wave and not a
    // string of overdue ones.
    return now + random.random(row.min_delay, row.max_delay);
}

} // namespace wobbletrek::game
