#include "scenes/game/flight.h"
#include "scenes/game/tuning.h"

#include <gtest/gtest.h>

namespace wobbletrek::game {
namespace {

constexpr Millis FRAME = 1000.0 / 30;

TEST(Physics, FollowsTheLeadersAgility) {
    struct Row {
        int agility;
        double gravity, acceleration, impulse, realImpulse;
    };
    // gravity = 18.5 + max(0, 2.5 a); acceleration = gravity × 3.5;
    // impulse = gravity × (2.35 + 0.15 a); real impulse = impulse × 3.5.
    const Row rows[] = {
        {0, 18.5, 64.75, 43.475, 152.1625},
        // 23.5 × 2.65 = 62.275
        {2, 23.5, 82.25, 62.275, 217.9625},
        // A clumsy pilot keeps the hero's gravity but lifts less: 18.5 × 2.2 = 40.7.
        {-1, 18.5, 64.75, 40.7, 142.45},
    };
    for (const Row& row : rows) {
        const PhysicsVars physics = physicsFor(row.agility);
        EXPECT_DOUBLE_EQ(physics.gravity, row.gravity) << row.agility;
        EXPECT_DOUBLE_EQ(physics.acceleration, row.acceleration) << row.agility;
        EXPECT_NEAR(physics.impulse, row.impulse, 1e-9) << row.agility;
        EXPECT_NEAR(physics.real_impulse, row.realImpulse, 1e-9) << row.agility;
    }
}

TEST(Physics, PilotStatsNeverDropBelowATenth) {
    struct Row {
        int stat;
        double speed, energy;
    };
    // speed = 5 × max(0.1, 1 + 0.1 s); energy = 3 × max(0.1, 1 + 0.2 s)
    const Row rows[] = {{0, 5, 3}, {2, 6, 4.2}, {-1, 4.5, 2.4}, {-10, 0.5, 0.3}, {-20, 0.5, 0.3}};
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(baseSpeedFor(row.stat), row.speed) << row.stat;
        EXPECT_NEAR(startEnergyFor(row.stat), row.energy, 1e-12) << row.stat;
    }
}

TEST(Physics, MothershipAccelerationGrowsWithTheLevelUpToHalfAgain) {
    // 0.00015 × min(1.5, 0.05 L + 0.95)
    const std::pair<int, double> rows[] = {
        {1, 0.00015}, {5, 0.00018}, {10, 0.0002175}, {11, 0.000225}, {15, 0.000225}};
    for (const auto& [level, acceleration] : rows)
        EXPECT_NEAR(mothershipAccelerationFor(level), acceleration, 1e-15) << level;
}

TEST(Physics, EscapeLengthFollowsTheStarsSpeed) {
    // 27500 × star ratio / 10
    const std::pair<int, double> rows[] = {
        {1, 27500}, {2, 31625}, {3, 37125}, {4, 41250}, {5, 49500}};
    for (const auto& [level, distance] : rows)
        EXPECT_DOUBLE_EQ(initialBoostDistanceFor(level), distance) << level;
}

TEST(HeroFlight, FallsUnderGravityFrameByFrame) {
    // At 30 fps k = 1/3. Falling from rest, after n frames v = 64.75 k n and
    // y = 1500 − 64.75 k² n (n + 1) / 2: after 10 frames 1500 − 64.75 × 55 / 9 = 1104.3056.
    Body body{.y = 1500, .yVelocity = 0};
    for (int n = 0; n < 10; ++n)
        body = flyHero(physicsFor(0), body, false, FRAME);
    EXPECT_NEAR(body.yVelocity, 64.75 * 10 / 3, 1e-9);
    EXPECT_NEAR(body.y, 1500 - 64.75 * 55 / 9, 1e-9);
}

TEST(HeroFlight, TheBandsEdgesStopTheHeroDead) {
    const PhysicsVars physics = physicsFor(0);
    // Lifting from the floor for 100 ms (k = 1): v = 64.75 − 152.1625 = −87.4125, y = 587.4125.
    Body body = flyHero(physics, {.y = 500, .yVelocity = 0}, true, 100);
    EXPECT_NEAR(body.y, 587.4125, 1e-9);

    // Holding on at the ceiling keeps the hero there at rest.
    body = {.y = 3000, .yVelocity = 0};
    for (int n = 0; n < 5; ++n) {
        body = flyHero(physics, body, true, FRAME);
        EXPECT_EQ(body.y, 3000);
        EXPECT_EQ(body.yVelocity, 0);
    }
    // Letting go, it falls from rest: 3000 − 64.75 / 9.
    body = flyHero(physics, body, false, FRAME);
    EXPECT_NEAR(body.y, 3000 - 64.75 / 9, 1e-9);

    // Falling through the floor lands on it.
    body = flyHero(physics, {.y = 505, .yVelocity = 100}, false, FRAME);
    EXPECT_EQ(body.y, 500);
    EXPECT_EQ(body.yVelocity, 0);
}

TEST(Wingmen, ReplayTheLeadersTouchesAndForgetThosePassed) {
    std::vector<Impulse> queue{{.start = 100, .stop = 200}, {.start = 300, .stop = std::nullopt}};
    EXPECT_TRUE(replayImpulses(queue, 150));
    EXPECT_EQ(queue.size(), 2u);

    EXPECT_FALSE(replayImpulses(queue, 250)); // between the touches
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].start, 300);

    EXPECT_TRUE(replayImpulses(queue, 350)); // the finger is still down
    EXPECT_EQ(queue.size(), 1u);

    std::vector<Impulse> finished{{.start = 100, .stop = 200}, {.start = 250, .stop = 260}};
    EXPECT_FALSE(replayImpulses(finished, 500));
    ASSERT_EQ(finished.size(), 1u) << "the last touch stays";
    EXPECT_EQ(finished[0].start, 250);

    std::vector<Impulse> none;
    EXPECT_FALSE(replayImpulses(none, 500));
}

TEST(Wingmen, HoldTheFormationAndCloseInPerFrame) {
    const PhysicsVars physics = physicsFor(0);
    const Vec2 hero{10000, 1500};
    // Below 1500 + 1.5 × 100 it pushes whatever the replay says. With k = 1:
    // damping = |1600 − 1500 + 100| × 0.00015 = 0.03; v = (0 − 87.4125) × 0.78 = −68.18175;
    // y = 1600 + 68.18175. Behind its place (9500): x = min(9500, 9000 + 13.333 + 1000 / 4).
    FriendPilot wingman{.x = 9000, .y = 1600, .xOffset = -500, .yOffset = 100};
    flyWingman(physics, wingman, false, hero, 100);
    EXPECT_NEAR(wingman.yVelocity, -68.18175, 1e-9);
    EXPECT_NEAR(wingman.y, 1668.18175, 1e-9);
    EXPECT_NEAR(wingman.x, 9000 + 400.0 / 30 + 250, 1e-9);

    // Above 1500 + 2.2 × 100 it never pushes: damping |1800 − 1500 + 100| × 0.00015 = 0.06,
    // v = 64.75 × 0.81 = 52.4475. Ahead of its place it still drifts on:
    // x = max(9500, 9600 + 40 − 400 × 0.00025).
    wingman = {.x = 9600, .y = 1800, .xOffset = -500, .yOffset = 100};
    flyWingman(physics, wingman, true, hero, 100);
    EXPECT_NEAR(wingman.y, 1800 - 52.4475, 1e-9);
    EXPECT_NEAR(wingman.x, 9639.9, 1e-9);

    // Risen past the ceiling, it is put back there at rest.
    wingman = {.x = 9500, .y = 2990, .xOffset = -500, .yOffset = 2000, .yVelocity = -200};
    flyWingman(physics, wingman, true, {10000, 2000}, 100);
    EXPECT_EQ(wingman.y, 3000);
    EXPECT_EQ(wingman.yVelocity, 0);
}

TEST(Wingmen, TheFormationCameraStepsWithoutOvershooting) {
    EXPECT_DOUBLE_EQ(stepTowards(0, -225, 2.25), -2.25);
    EXPECT_DOUBLE_EQ(stepTowards(-224, -225, 2.25), -225);
    EXPECT_DOUBLE_EQ(stepTowards(-225, 0, 2.25), -222.75);
}

class SpeedTest : public testing::Test {
protected:
    SpeedTest() {
        vars.power_levels = PowerLevels{};
        vars.pilotStartEnergy = 3;
        vars.pilot_energy = 3;
    }

    SpeedReport step(Millis at, Millis dt = FRAME) {
        now = at;
        return updateSpeedAndPowers(vars, {.baseSpeed = 5, .now = now, .dt = dt});
    }

    GameVars vars;
    Millis now = 0;
};

TEST_F(SpeedTest, TheMothershipGainsItsAccelerationEachMillisecond) {
    // Level 1: 4 + 0.00015 × 1000 ms after 30 frames.
    for (int n = 1; n <= 30; ++n)
        step(n * FRAME);
    EXPECT_NEAR(vars.mothership_speed, 4.15, 1e-12);

    // From level 11 half again as fast: 4 + 0.000225 × 1000.
    vars.mothership_speed = 4;
    vars.mothership_acceleration = mothershipAccelerationFor(11);
    step(0, 1000);
    EXPECT_NEAR(vars.mothership_speed, 4.225, 1e-12);

    vars.mothership_speed = 19.99;
    step(0, 1000);
    EXPECT_EQ(vars.mothership_speed, 20) << "capped";
}

TEST_F(SpeedTest, AStrongCloakAndTheFogChangeTheMothershipsPace) {
    vars.onCloak = true;
    vars.power_levels->cloak = 5;
    vars.mothership_speed = 4.5;
    step(0, 1000); // 4.5 − 0.00015 × 2.5 × 1000
    EXPECT_NEAR(vars.mothership_speed, 4.125, 1e-12);
    vars.mothership_speed = 4.01;
    step(0, 1000);
    EXPECT_EQ(vars.mothership_speed, 4) << "never below its start";

    vars.onCloak = false;
    vars.mothership_speed = 5;
    updateSpeedAndPowers(vars,
                         {.baseSpeed = 5, .now = 0, .dt = 1000, .fog = true, .heroHigh = false});
    EXPECT_EQ(vars.mothership_speed, 5) << "lost in the fog low down";
    updateSpeedAndPowers(vars,
                         {.baseSpeed = 5, .now = 0, .dt = 1000, .fog = true, .heroHigh = true});
    EXPECT_NEAR(vars.mothership_speed, 5.225, 1e-12); // 5 + 0.00015 × 1.5 × 1000
}

TEST_F(SpeedTest, PickupsThrowTheHeroForwardFadingOverTheirDuration) {
    // Coin tier 1 (1000 ms, ×2) taken at 10000; at 10250 f = 0.25: 2 × 5 × 0.75 = 7.5.
    vars.collected_objects.at(ItemType::coin, 1).timestamp = 10000;
    SpeedReport report = step(10250);
    EXPECT_DOUBLE_EQ(vars.character_speed, 7.5);
    EXPECT_DOUBLE_EQ(report.boostIntensity.value(), 0.75);

    // A flower of tier 3 (1500 ms, ×5) at the same time: at 10750 f = 0.5: 5 × 5 × 0.5 = 12.5,
    // more than the coin's 2 × 5 × 0.25.
    vars.collected_objects.at(ItemType::flower, 3).timestamp = 10000;
    step(10750);
    EXPECT_DOUBLE_EQ(vars.character_speed, 12.5);

    // Both over: back to cruising, and their times are gone.
    step(12000);
    EXPECT_DOUBLE_EQ(vars.character_speed, 5);
    EXPECT_FALSE(vars.collected_objects.at(ItemType::coin, 1).timestamp);
    EXPECT_FALSE(vars.collected_objects.at(ItemType::flower, 3).timestamp);
}

TEST_F(SpeedTest, TheStarBoostRunsByTheStarsLevelThenEnds) {
    // Star level 3 (6000 ms, ×13.5) fired at 20000; at 21500 f = 0.25: 13.5 × 5 × 0.75.
    vars.power_levels->star = 3;
    vars.onBoost = true;
    vars.boostStartTimestamp = 20000;
    step(21500);
    EXPECT_DOUBLE_EQ(vars.character_speed, 50.625);

    const SpeedReport report = step(26000);
    EXPECT_TRUE(report.boostEnded);
    EXPECT_EQ(report.switchOff, std::vector<PowerFlag>{PowerFlag::boost});
    EXPECT_FALSE(vars.boostStartTimestamp);
    EXPECT_DOUBLE_EQ(vars.character_speed, 5);
}

TEST_F(SpeedTest, AFreshAttemptOnAYoungClockHasNoCombo) {
    // No combo yet: 100 ms after start the hero cruises at 5, not at 12 × 5 × (1 − 100 / 6000).
    const SpeedReport report = step(100);
    EXPECT_DOUBLE_EQ(vars.character_speed, 5);
    EXPECT_TRUE(report.switchOff.empty());

    // A real combo at 100: at 1600 f = 0.25: 12 × 5 × 0.75 = 45; gone after 6000 ms.
    vars.comboStartTimestamp = 100;
    step(1600);
    EXPECT_DOUBLE_EQ(vars.character_speed, 45);
    EXPECT_EQ(step(6100).switchOff, std::vector<PowerFlag>{PowerFlag::combo});
    EXPECT_FALSE(vars.comboStartTimestamp);
}

TEST_F(SpeedTest, PowersRunOutOnceAndAStrongShieldRestoresEnergy) {
    // Two shield tiers ending in the same frame switch the shield off once.
    vars.onShield = true;
    vars.collected_objects.at(ItemType::shield, 1).timestamp = 1000;  // 5000 ms
    vars.collected_objects.at(ItemType::shield, 2).timestamp = -2000; // 8000 ms
    EXPECT_EQ(step(6001).switchOff, std::vector<PowerFlag>{PowerFlag::shield});

    // A shield at level 4 restores half the full energy over its duration: a 1200 ms frame of a
    // 12000 ms tier-3 shield gives 1200 / 12000 × 0.5 × 3 = 0.15.
    vars.power_levels->shield = 4;
    vars.pilot_energy = 1;
    vars.collected_objects.at(ItemType::shield, 3).timestamp = 10000;
    EXPECT_TRUE(step(11200, 1200).energyChanged);
    EXPECT_NEAR(vars.pilot_energy, 1.15, 1e-12);
}

TEST_F(SpeedTest, AStartBonusStampedAheadRunsAboveItsRatio) {
    // Stamped 5000 ms ahead, a 5000 ms shield is at f = −1: 1 × 5 × 2 = 10.
    vars.collected_objects.at(ItemType::shield, 1).timestamp = 5000;
    step(0);
    EXPECT_DOUBLE_EQ(vars.character_speed, 10);
}

TEST(Chase, TheLeadIsClampedAndTheCloakHoldsTheMothershipBack) {
    GameVars vars;
    vars.power_levels = PowerLevels{};
    const double hero = 1'000'000;
    // Lead (1e6 + 12500 − 800000) / 110000 is too much: the mothership comes up to
    // 1e6 + 12500 − 110000, a lead of exactly 1.
    ChaseStep step = chase(hero, 800'000, vars);
    EXPECT_DOUBLE_EQ(step.mothershipX, 902'500);
    EXPECT_TRUE(step.farfaraway);
    EXPECT_DOUBLE_EQ(step.lead, 1);

    step = chase(hero, 957'500, vars); // (1012500 − 957500) / 110000
    EXPECT_DOUBLE_EQ(step.lead, 0.5);
    EXPECT_FALSE(step.farfaraway || step.captured);

    vars.onCloak = true;
    vars.power_levels->cloak = 5;
    step = chase(hero, 1'005'000, vars);
    EXPECT_DOUBLE_EQ(step.mothershipX, hero - 1);
    EXPECT_FALSE(step.captured);
}

TEST(Chase, TheBoostSavesFromCaptureUntilItEnds) {
    GameVars vars;
    const double hero = 1'000'000;
    vars.onBoost = true;
    EXPECT_FALSE(chase(hero, hero + 12'501, vars).captured);
    EXPECT_LT(chase(hero, hero + 12'501, vars).lead, 0);
    vars.onBoost = false;
    EXPECT_TRUE(chase(hero, hero + 12'501, vars).captured);
    EXPECT_FALSE(chase(hero, hero + 12'500, vars).captured) << "on the line is not past it";
}

TEST(Meters, TheStarMeterFillsInAHundredSeconds) {
    double meter = 0;
    for (int n = 0; n < 1500; ++n)
        meter = fillStarMeter(meter, FRAME);
    EXPECT_NEAR(meter, 0.5, 1e-9);
    for (int n = 0; n < 1600; ++n)
        meter = fillStarMeter(meter, FRAME);
    EXPECT_EQ(meter, 1);
}

TEST(Meters, RegenerationAddsAShareAFrameUntilFullOrOver) {
    GameVars vars;
    vars.pilotStartEnergy = 3;
    vars.pilot_energy = 1;
    vars.crystalPowers.regenerationEndTime = 5000;
    // 0.3 % of 3 a frame.
    EXPECT_FALSE(regenerate(vars, 4000).stopped);
    EXPECT_NEAR(vars.pilot_energy, 1.009, 1e-12);

    vars.pilot_energy = 2.995;
    EXPECT_TRUE(regenerate(vars, 4000).stopped);
    EXPECT_EQ(vars.pilot_energy, 3);
    EXPECT_FALSE(vars.crystalPowers.regenerationEndTime);

    vars.pilot_energy = 1;
    vars.crystalPowers.regenerationEndTime = 5000;
    EXPECT_TRUE(regenerate(vars, 5001).stopped);
    EXPECT_EQ(vars.pilot_energy, 1);
}

TEST(Meters, TheBlastAndTheFreezeEaseTheSkyBackAndThenEnd) {
    CrystalPowers kept{.airDensity = 0.2, .lightIntensity = 0.6};

    CrystalPowers blast = kept;
    blast.explodeStartTime = 1000;
    // Halfway through its 2500 ms the light is halfway back from full to the kept 0.6.
    EXPECT_DOUBLE_EQ(crystalSky(blast, 2250).lightIntensity.value(), 0.8);
    EXPECT_FALSE(crystalSky(blast, 2250).airDensity);
    EXPECT_DOUBLE_EQ(crystalSky(blast, 3500).lightIntensity.value(), 0.6);
    EXPECT_FALSE(blast.explodeStartTime) << "the blast is over and forgotten";
    EXPECT_FALSE(crystalSky(blast, 3600).lightIntensity);

    CrystalPowers freeze = kept;
    freeze.freezeStartTime = 1000;
    freeze.freezeEndTime = 11000;
    freeze.explodeStartTime = 1000;
    const CrystalSky frozen = crystalSky(freeze, 3500);
    EXPECT_TRUE(frozen.freezing);
    // A quarter through: 1 - 0.25 × (1 - 0.2).
    EXPECT_DOUBLE_EQ(frozen.airDensity.value(), 0.8);
    EXPECT_FALSE(frozen.lightIntensity) << "a freeze holds the blast's light";
    const CrystalSky thawed = crystalSky(freeze, 11000);
    EXPECT_FALSE(thawed.freezing);
    EXPECT_DOUBLE_EQ(thawed.airDensity.value(), 0.2);
    EXPECT_FALSE(freeze.freezeEndTime);
    EXPECT_TRUE(freeze.explodeStartTime) << "the blast's light comes back with the next frame";
    EXPECT_DOUBLE_EQ(crystalSky(freeze, 11000).lightIntensity.value(), 0.6);
}

TEST(Waves, AreDueOnlyOnLevelsWithWavesOnceTheirTimeHasPassed) {
    Random random(7);
    EXPECT_FALSE(nextWaveAfter(1, 0, 1000, random)) << "level 1 has no waves";
    EXPECT_FALSE(nextWaveAfter(2, 5000, 1000, random)) << "not yet";

    const Millis next = nextWaveAfter(2, 0, 1000, random).value();
    EXPECT_GE(next, 1000 + 10000);
    EXPECT_LE(next, 1000 + 20000);

    // Past the last level the last row's 2000 to 6000 ms apply.
    const Millis later = nextWaveAfter(16, 0, 1000, random).value();
    EXPECT_GE(later, 3000);
    EXPECT_LE(later, 7000);
}

} // namespace
} // namespace wobbletrek::game
