/*
 * Checks what a hit costs, who takes over when the leader falls, and how missiles and beams find
 * whom they strike. All tests but the last build a Flight and act on it through the weapon
 * answers: seek names a target, check says who is touched, and hit takes energy from the leader.
 * For a wingman, check lowers the energy itself; for the hero it only reports, and the damage
 * follows with hit. Results are read from the shared records and from what the recording figures
 * and stage noted.
 */
#include "crew_fixture.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::game {
namespace {

using testing::Flight;

// Each case starts a new Flight and takes one hit of 1, so energy 3 stays 3 when absorbed and
// drops to 2 when not. At star level 3 a missile gets through, at 4 it is absorbed but a beam is
// not, and at 5 a beam is too.
TEST(Damage, ProtectionsAbsorbHitsByKindAndLevel) {
    struct Case {
        const char* name;
        std::function<void(Flight&)> setup;
        std::string_view kind;
        bool absorbed;
    };
    const Case cases[] = {
        {"combo", [](Flight& f) { f.vars().onCombo = true; }, "laser_3", true},
        {"star 4, missile",
         [](Flight& f) {
             f.vars().onBoost = true;
             f.vars().power_levels->star = 4;
         },
         "missile", true},
        {"star 4, beam",
         [](Flight& f) {
             f.vars().onBoost = true;
             f.vars().power_levels->star = 4;
         },
         "laser_1", false},
        {"star 5, beam",
         [](Flight& f) {
             f.vars().onBoost = true;
             f.vars().power_levels->star = 5;
         },
         "laser_2", true},
        {"star 3, missile",
         [](Flight& f) {
             f.vars().onBoost = true;
             f.vars().power_levels->star = 3;
         },
         "missile", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flight flight;
        c.setup(flight);
        flight.weapons.hit({}, 1, c.kind, std::nullopt);
        EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, c.absorbed ? 3 : 2);
        EXPECT_EQ(flight.hero.protectedHits, c.absorbed ? 1 : 0);
        EXPECT_EQ(flight.records.achievementVars.neverDamaged, c.absorbed);
        EXPECT_EQ(flight.stage.flashes, c.absorbed ? 0 : 1);
    }
}

TEST(Damage, TheShieldBreaksAtItsLimit) {
    // Level 2 and a shield stat of 0: 1 × the full energy; each stat point adds a quarter.
    for (const auto& [stat, limit] : {std::pair(0, 3.0), std::pair(2, 4.5)}) {
        Flight flight;
        flight.purse.stats[{1, "shield"}] = stat;
        flight.vars().power_levels->shield = 2;
        flight.vars().onShield = true;
        // Set by hand because the shield was not started through Powers; finding it emptied later
        // proves that stopShield was called.
        flight.hero.shieldFor = 5000;
        // Stays 0.5 short of the limit. The next hit brings the sum to exactly 3 or 4.5, which is
        // already enough to break the shield, yet that hit is still absorbed in full and the
        // energy stays 3.
        flight.weapons.hit({}, limit - 0.5, "missile", std::nullopt);
        EXPECT_TRUE(flight.vars().onShield);
        flight.weapons.hit({}, 0.5, "missile", std::nullopt);
        EXPECT_FALSE(flight.vars().onShield);
        EXPECT_FALSE(flight.hero.shieldFor);
        EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 3);
    }
}

TEST(Damage, AHitIsLoggedWithItsIntensityAsTheGameWritesNumbers) {
    Flight flight;
    flight.weapons.hit({}, 1.5, "laser_2", std::nullopt);
    ASSERT_FALSE(flight.stage.logged.empty());
    EXPECT_EQ(flight.stage.logged.back(), "COLPITO CON intensity=1.5 DA actor=laser_2");
}

TEST(Damage, HitsCountOnlyInPlayAndEndARegeneration) {
    Flight flight;

    for (GamePhase phase : {GamePhase::escaping, GamePhase::captured, GamePhase::paused,
                            GamePhase::gameover, GamePhase::destroyed}) {
        flight.vars().game_phase = phase;
        flight.weapons.hit({}, 1, "missile", std::nullopt);
    }
    EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 3);

    flight.vars().game_phase = GamePhase::tutorial;
    flight.vars().crystalPowers.regenerationEndTime = flight.stage.clock + 5000;
    flight.weapons.hit({}, 1, "missile", std::nullopt);
    EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 2);
    EXPECT_EQ(flight.hero.hits, 1);
    EXPECT_EQ(flight.hero.regenerationStops, 1);
    EXPECT_FALSE(flight.vars().crystalPowers.regenerationEndTime);
    EXPECT_EQ(flight.records.animationVars.start_damage_animation, flight.stage.clock);
    EXPECT_DOUBLE_EQ(*flight.stage.energy, 2.0 / 3);
}

TEST(Damage, AtNoEnergyAWingmanTakesTheLead) {
    Flight flight;
    flight.vars().character_speed = 9;
    // Zeroed so that the 23.5 below can only come from the change of leader.
    flight.records.physicsVars.gravity = 0;
    flight.crew.hero.record.yVelocity = -4;
    // First in the list but already dying, so it has to be passed over.
    auto& dying = flight.addWingman(2, {250, 100});
    flight.wingman(2).record.isAlive = false;
    auto& next = flight.addWingman(3, {300, 200}, 1.5);
    // Stats of the coming leader. A speed of 2 gives a base speed 1.2 times the starting one, and
    // an energy of 1 gives a full energy of 3.6.
    flight.purse.stats[{3, "agility"}] = 2;
    flight.purse.stats[{3, "energy"}] = 1;
    flight.purse.stats[{3, "speed"}] = 2;
    flight.vars().onShield = false;
    flight.vars().onMagnet = true;
    flight.vars().onCombo = false;
    flight.vars().onCrystal = true;
    flight.vars().crystals_status.at(1, 2).collected = true;
    next.crystal = WHITE;

    // Takes exactly the hero's 3: reaching 0 is enough to lose the lead.
    flight.weapons.hit({}, 3, "laser_2", std::nullopt);

    EXPECT_EQ(flight.crew.hero.figure, &next);
    EXPECT_EQ(flight.crew.hero.record.pilot, 3);
    EXPECT_EQ(flight.records.leaderPilot, 3);
    EXPECT_EQ(next.at, (Vec2{400, 160}));
    EXPECT_EQ(next.speed, 9);
    EXPECT_DOUBLE_EQ(flight.crew.hero.record.yVelocity, -4);
    ASSERT_EQ(flight.crew.wingmen.size(), 1U);
    EXPECT_EQ(&*flight.crew.wingmen[0].figure, &dying);
    // Its own flight and energy.
    EXPECT_DOUBLE_EQ(flight.records.physicsVars.gravity, 23.5);
    EXPECT_DOUBLE_EQ(flight.records.physicsVars.real_impulse, 23.5 * 2.65 * 3.5);
    EXPECT_DOUBLE_EQ(flight.vars().pilotStartEnergy, 3.6);
    // The wingman keeps the 1.5 it had; taking the lead does not refill it to 3.6.
    EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 1.5);
    EXPECT_DOUBLE_EQ(flight.records.baseSpeed, parameters::CHARACTER_START_SPEED * 1.2);
    EXPECT_DOUBLE_EQ(flight.vars().character_speed, flight.records.baseSpeed);
    EXPECT_FALSE(flight.vars().onMagnet);
    // The unspent crystal's glow goes out; the crystal stays.
    EXPECT_FALSE(flight.vars().onCrystal);
    EXPECT_FALSE(next.crystal);
    EXPECT_FALSE(flight.stage.breathing[2]);
    EXPECT_FALSE(flight.vars().crystals_status.at(1, 2).used);
    // The old leader spins out and leaves.
    EXPECT_TRUE(flight.hero.isDestroyed);
    EXPECT_EQ(flight.stage.lost, 0);
    flight.stage.endSpinOuts();
    EXPECT_EQ(flight.stage.removed, std::vector<Figure*>{&flight.hero});
}

// A wingman whose isAlive is false cannot take over even while it is still in the crew, so the
// hero's figure keeps its place and the loss is reported once.
TEST(Damage, WithOnlyADyingWingmanTheRunIsLost) {
    Flight flight;
    flight.addWingman(2, {250, 100});
    flight.wingman(2).record.isAlive = false;
    flight.weapons.hit({}, 3, "missile", std::nullopt);
    EXPECT_EQ(flight.vars().deathCause, DeathCause::destroyed);
    EXPECT_EQ(flight.stage.lost, 1);
    EXPECT_EQ(flight.stage.mothership, "happy");
    EXPECT_EQ(flight.crew.hero.figure, &flight.hero);
}

// The touch limit lies between 32.5 and 32.6. The hero is tested first, and a wingman counts only
// when the hero is missed.
TEST(WeaponAnswers, CheckTouchesTheHeroFirstAndDamagesAWingmanItself) {
    Flight flight;
    auto& wingman = flight.addWingman(2, {420, 160});
    // 32.5 from the hero touches it, and the wingman nearby is spared.
    EXPECT_EQ(flight.weapons.check({400, 192.5}, "missile", std::nullopt), Struck::hero);
    EXPECT_DOUBLE_EQ(flight.wingman(2).record.friendEnergy, 3);
    // 32.6 from the hero but near the wingman: the wingman takes 1 at once.
    EXPECT_EQ(flight.weapons.check({432.6, 160}, "missile", 0.0), Struck::wingman);
    EXPECT_DOUBLE_EQ(flight.wingman(2).record.friendEnergy, 2);
    EXPECT_EQ(flight.weapons.check({400, 300}, "missile", std::nullopt), Struck::nothing);
    // A beam measures from its whole line: far along it, yet on it.
    EXPECT_EQ(flight.weapons.check({-5000, 160}, "laser_1", 0.0), Struck::hero);
    EXPECT_EQ(flight.weapons.check({400, 160}, "other", 0.0), Struck::nothing);
    // Without a hero figure the wingmen are still tested; beams take a frame's share.
    flight.crew.hero.figure = nullptr;
    // At 90 degrees the beam is the line x = 420, so the wingman is on it although the given point
    // is 1060 units away. One call costs 1 / GAME_FPS, so a second of beam costs 1.
    EXPECT_EQ(flight.weapons.check({420, -900}, "laser", 90.0), Struck::wingman);
    EXPECT_DOUBLE_EQ(flight.wingman(2).record.friendEnergy, 2 - 1.0 / parameters::GAME_FPS);
    EXPECT_EQ(wingman.hits, 0);
    // One line per strike, in order: hero, wingman, hero, wingman. The two misses log nothing.
    EXPECT_EQ(flight.stage.logged, (std::vector<std::string>{"CHAR COLPITO!", "PILOTA COLPITO!",
                                                             "CHAR COLPITO!", "PILOTA COLPITO!"}));
}

TEST(WeaponAnswers, SeekAimsAtTheHeroOrTheFirstNearerWingman) {
    Flight flight;
    flight.addWingman(2, {200, 160});
    flight.addWingman(3, {350, 160});
    flight.addWingman(4, {500, 160});
    // From (1000, 160) the hero is 600 away: 2 and 3 are farther, 4 is nearer.
    SeekAnswer answer = flight.weapons.seek("missile", {1000, 160}, std::nullopt);
    EXPECT_EQ(answer.flag, Struck::wingman);
    EXPECT_EQ(answer.target, (Vec2{500, 160}));
    // From (0, 160) both 2 and 3 are nearer than the hero; the first in order wins, not the
    // nearest.
    answer = flight.weapons.seek("missile", {0, 160}, std::nullopt);
    EXPECT_EQ(answer.target, (Vec2{200, 160}));
    // From the hero's side the hero is the target.
    answer = flight.weapons.seek("missile", {400, 170}, std::nullopt);
    EXPECT_EQ(answer.flag, Struck::hero);
    EXPECT_EQ(answer.target, (Vec2{400, 160}));
    // A beam always aims at the hero.
    EXPECT_EQ(flight.weapons.seek("laser", {0, 160}, std::nullopt).flag, Struck::hero);
    flight.crew.hero.figure = nullptr;
    // Without a hero figure there is no target at all, though three wingmen are alive. The point
    // is then (0, 0), which could be a real place, so callers have to look at the flag.
    answer = flight.weapons.seek("missile", {0, 160}, std::nullopt);
    EXPECT_EQ(answer.flag, Struck::nothing);
    EXPECT_EQ(answer.target, (Vec2{0, 0}));
}

// The beam lies along y = 160. Wingmen 2 and 3 are 25 and 20 off it and burn; 4, at 90 off, does
// not. Each seek stands for one frame, so three calls cost 3 / GAME_FPS, while the answer stays
// the hero.
TEST(WeaponAnswers, AFullBeamScorchesEveryWingmanNearItsLine) {
    Flight flight;
    flight.addWingman(2, {200, 185});
    flight.addWingman(3, {300, 140});
    flight.addWingman(4, {350, 250});
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(flight.weapons.seek("laser", {0, 160}, 0.0).flag, Struck::hero);
    const double frameShare = 1.0 / parameters::GAME_FPS;
    EXPECT_DOUBLE_EQ(flight.wingman(2).record.friendEnergy, 3 - 3 * frameShare);
    EXPECT_DOUBLE_EQ(flight.wingman(3).record.friendEnergy, 3 - 3 * frameShare);
    EXPECT_DOUBLE_EQ(flight.wingman(4).record.friendEnergy, 3);
    // The hero is hurt only through the beam's own hit.
    EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 3);
}

// The shield does not save a wingman's energy, only its life: 1.5 goes to 0.5 and then stops at 0
// instead of falling to -0.5.
TEST(WeaponAnswers, AShieldedWingmanSurvivesAtNoEnergyAndFallsAtTheNextHit) {
    Flight flight;
    auto& wingman = flight.addWingman(2, {200, 160}, 1.5);
    flight.vars().onShield = true;
    for (int hit = 0; hit < 3; ++hit)
        EXPECT_EQ(flight.weapons.check({200, 170}, "missile", std::nullopt), Struck::wingman);
    EXPECT_DOUBLE_EQ(flight.wingman(2).record.friendEnergy, 0);
    EXPECT_TRUE(flight.wingman(2).record.isAlive);
    EXPECT_EQ(wingman.protectedHits, 3);

    flight.vars().onShield = false;
    flight.weapons.check({200, 170}, "missile", std::nullopt);
    EXPECT_TRUE(wingman.isDestroyed);
    EXPECT_FALSE(flight.wingman(2).record.isAlive);
    EXPECT_EQ(flight.wingmen.getFriendPilotsAmount(), 0);
    // Dying, it is no longer a target, and it leaves when its spin-out ends.
    EXPECT_EQ(flight.weapons.check({200, 170}, "missile", std::nullopt), Struck::nothing);
    flight.stage.endSpinOuts();
    EXPECT_TRUE(flight.crew.wingmen.empty());
    EXPECT_EQ(flight.stage.removed, std::vector<Figure*>{&wingman});
}

TEST(WeaponAnswers, TheCallbacksAnswerUntilTheirOwnerEnds) {
    WeaponCallbacks callbacks;
    {
        Flight flight;
        callbacks = flight.weapons.callbacks();
        EXPECT_EQ(callbacks.seek("missile", {0, 0}, std::nullopt).flag, Struck::hero);
        EXPECT_EQ(callbacks.check({400, 160}, "missile", std::nullopt), Struck::hero);
        // Energy goes from 3 to 1.5 by this hit alone, which shows that the check before it took
        // nothing.
        callbacks.hit({400, 160}, 1.5, "missile", std::nullopt);
        EXPECT_DOUBLE_EQ(flight.vars().pilot_energy, 1.5);
    }
    // The same point struck the hero inside the block. With the Flight gone, the callback has to
    // answer nothing rather than reach into a dead object.
    EXPECT_EQ(callbacks.check({400, 160}, "missile", std::nullopt), Struck::nothing);
}

TEST(WeaponAnswers, BeamDistanceIsMeasuredFromTheWholeLine) {
    EXPECT_NEAR(beamDistance({100, 10}, {0, 0}, 0), 10, 1e-9);
    EXPECT_NEAR(beamDistance({-100, 10}, {0, 0}, 0), 10, 1e-9);
    // Only the size is compared, leaving the sign open. The angle is in degrees: at 90 the line is
    // x = 0, so the point is 3 away whatever its height.
    EXPECT_NEAR(std::abs(beamDistance({3, 50}, {0, 0}, 90)), 3, 1e-9);
    EXPECT_NEAR(std::abs(beamDistance({10, 0}, {0, 0}, 45)), 10 / std::sqrt(2.0), 1e-9);
}

} // namespace
} // namespace wobbletrek::game
