/*
 * Drives towers on a stage with a frame-stepped clock and checks their timing, damage, sounds and
 * clean-up. Type 1 towers warm up and then launch a missile; type 2 towers open a beam on
 * engaging, which warms up, fires and ends. A typical test places a tower, engages it, steps
 * frames until a condition holds, then compares elapsed time or recorded hits with a table. What a
 * shot meets is set through fixture state such as sought, struck, flag and offLine, which outlives
 * a single tower, so loops set what varies again for each case. They also dispose and remove each
 * tower so that the next one starts alone.
 */
#include "foes_fixture.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

class TowersTest : public FoesFixture {
protected:
    Tower& tower(int type, int power, WeaponCallbacks with = {}) {
        // An unset seek replaces the whole set with the fixture's callbacks, so a caller who wants
        // its own must supply seek as well.
        if (!with.seek)
            with = callbacks();
        auto made = kit.newTower({.type = type, .power = power, .callbacks = with});
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(made) << "the tower sheets are baked";
        Tower& placed = stage().adopt(std::move(made));
        placed.setPosition(100, 300);
        return placed;
    }
    // Looks into the fire layer afresh on each call, so polling lambdas notice a launch. The raw
    // pointers say nothing about a missile's end; tests that wait for one keep a Weak instead.
    std::vector<Missile*> missiles(Tower& from) { return missilesIn(from.fireLayer()); }

    TowerKit kit{services(), sink};
};

// Each row breaks one condition and leaves the others valid, so a refusal has a single cause:
// types 0 and 3 and power 4 lie just outside the accepted ranges.
TEST_F(TowersTest, ATowerIsRefusedWithoutItsKindPowerOrSeek) {
    const struct {
        std::optional<int> type;
        std::optional<int> power;
        bool seek;
    } refused[] = {{std::nullopt, 1, true},
                   {1, std::nullopt, true},
                   {1, 1, false},
                   {3, 1, true},
                   {0, 2, true},
                   {2, 4, true}};
    for (const auto& one : refused) {
        WeaponCallbacks with = callbacks();
        if (!one.seek)
            with.seek = {};
        EXPECT_FALSE(kit.newTower({.type = one.type, .power = one.power, .callbacks = with}));
    }
    EXPECT_EQ(runtime.listenerCount(), baseline) << "nothing was made";
}

TEST_F(TowersTest, ATowerFiresOnAfterItsKitIsGone) {
    // Held on the heap so that the kit can be destroyed while its tower lives on.
    auto local = std::make_unique<TowerKit>(services(), sink);
    Tower& made = stage().adopt(local->newTower({.type = 1, .power = 2, .callbacks = callbacks()}));
    local->dispose();
    local.reset();
    made.engage();
    // At power 2 the warm-up is 800 ms, which has to fit into these 30 frames.
    EXPECT_LE(framesUntil([&] { return !missiles(made).empty(); }), 30);
}

TEST_F(TowersTest, AMissileLeavesAtTheFirstFrameChangeAfterItsWarmUp) {
    // Indexed by power - 1. The times do not fall steadily with power: power 2 waits longest and
    // power 3 least.
    const Millis warmups[] = {650, 800, 400};
    for (int power = 1; power <= 3; ++power) {
        Tower& made = tower(1, power);
        const Millis start = clock;
        made.engage();
        const int waited = framesUntil([&] { return !missiles(made).empty(); });
        const Millis out = clock - start;
        EXPECT_GE(out, warmups[power - 1]) << power;
        // The launch waits for a frame change, so it may come late but never early: at power 1 it
        // falls from 650 ms up to, but not including, two frames later.
        EXPECT_LT(out, warmups[power - 1] + 2 * FRAME_TIME) << power;
        EXPECT_LE(waited, 30);
        Missile& missile = *missiles(made).front();
        EXPECT_EQ(missile.design().seeker, power >= 2);
        // A second engage fires nothing more.
        made.engage();
        frames(60);
        // At most one, not exactly one, since the first missile may have ended its flight during
        // the 60 frames.
        EXPECT_LE(missiles(made).size(), 1u);
        made.dispose();
        made.removeSelf();
    }
}

TEST_F(TowersTest, AMissileBurstsNearItsTargetOrOnACheckAndHurtsByPower) {
    const struct {
        int power;
        Struck answer;
        bool near;
        std::size_t hitsCalled;
        double damage;
    } cases[] = {{1, Struck::hero, false, 1, 1.5},
                 {2, Struck::hero, false, 1, 1},
                 {3, Struck::hero, false, 1, 0.75},
                 {1, Struck::wingman, false, 0, 0},
                 {1, Struck::nothing, true, 0, 0}};
    for (const auto& one : cases) {
        hits.clear();
        // Nothing may be struck yet, or the missile could burst before the test takes hold of it.
        // The row's answer is set once it is in flight.
        struck = Struck::nothing;
        // Straight above the tower: the missile climbs into it.
        sought = one.near ? Vec2{100, 150} : Vec2{100, -2000};
        Tower& made = tower(1, one.power);
        made.engage();
        framesUntil([&] { return !missiles(made).empty(); });
        ASSERT_FALSE(missiles(made).empty());
        // The Weak turns false when the missile is destroyed, which is how the end of the flight
        // is seen.
        Weak<Missile> missile = missiles(made).front();
        struck = one.answer;
        const int flown = framesUntil([&] { return !missile; }, 120);
        EXPECT_LE(flown, 120) << "it burst";
        // A wingman or a near target still ends the flight, but no hit is reported; the explosion
        // sound below is expected in all five cases.
        EXPECT_EQ(hits.size(), one.hitsCalled);
        if (!hits.empty()) {
            EXPECT_DOUBLE_EQ(hits[0].damage, one.damage);
            EXPECT_EQ(hits[0].kind, "missile");
            EXPECT_FALSE(hits[0].angle) << "towers pass no angle";
        }
        EXPECT_TRUE(made.sounds().has(MISSILE_EXPLOSION_SOUND));
        made.dispose();
        made.removeSelf();
    }
}

TEST_F(TowersTest, AMissileOutOfRangeVanishesWithItsEngineStopped) {
    // Far off to the side, so the missile runs out of range before it gets near.
    sought = {5000, 300};
    Tower& made = tower(1, 1);
    made.engage();
    framesUntil([&] { return !missiles(made).empty(); });
    Weak<Missile> missile = missiles(made).front();
    // Checked while in flight, so that its absence later proves the engine was stopped and not
    // that it never sounded.
    EXPECT_TRUE(made.sounds().has(MISSILE_ENGINE_SOUND));
    framesUntil([&] { return !missile; });
    EXPECT_FALSE(missile);
    EXPECT_FALSE(made.sounds().has(MISSILE_ENGINE_SOUND));
    EXPECT_FALSE(made.sounds().has(MISSILE_EXPLOSION_SOUND));
    EXPECT_EQ(emitted("star"), 0);
}

TEST_F(TowersTest, APauseDuringTheWarmUpDelaysTheLaunchByItsSpan) {
    Tower& made = tower(1, 1);
    made.engage();
    frames(6);
    made.pause();
    // The second pause must change nothing: the single resume below has to be enough to restart
    // the tower.
    made.pause();
    frames(30);
    made.resume();
    const int more = framesUntil([&] { return !missiles(made).empty(); });
    // The 30 paused frames are left out of the sum. Only the 6 before and those after the resume
    // count towards the 650 ms.
    EXPECT_NEAR((6 + more) * FRAME_TIME, 650, 2 * FRAME_TIME);
}

TEST_F(TowersTest, ExplodingSetsOffTheMissileAndFreezingLetsItFly) {
    sought = {5000, 300};
    Tower& burnt = tower(1, 1);
    Tower& frozen = tower(1, 1);
    burnt.engage();
    frozen.engage();
    framesUntil([&] { return !missiles(burnt).empty() && !missiles(frozen).empty(); });
    Weak<Missile> first = missiles(burnt).front();
    Weak<Missile> second = missiles(frozen).front();
    burnt.explode();
    frozen.freeze();
    // No frame has run since the explosion, so the missile must go within the call itself.
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    // Counted after the explosion, so any growth comes from the smoke that follows and not from
    // the blast.
    const int smoke = emitted("fading_sphere");
    frames(10);
    EXPECT_GT(emitted("fading_sphere"), smoke) << "a burnt tower smokes every 300 ms";
    EXPECT_GT(emitted("dust"), 0);
    EXPECT_TRUE(second);
}

TEST_F(TowersTest, AFrozenOrBurntTowerRefusesToEngageUntilThawed) {
    Tower& made = tower(2, 1);
    made.freeze();
    made.engage();
    EXPECT_FALSE(made.engaged());
    made.unfreeze();
    EXPECT_FALSE(made.hasLoop("freeze"));
    made.engage();
    EXPECT_TRUE(made.engaged());

    Tower& burnt = tower(1, 2);
    burnt.explode();
    burnt.engage();
    // Freezing and thawing a destroyed tower must not bring it back to a state in which it can
    // engage.
    burnt.freeze();
    burnt.unfreeze();
    burnt.engage();
    EXPECT_FALSE(burnt.engaged()) << "destroyed is final";
}

// Unlike a pause, a freeze does not stretch the warm-up: it runs out during the 60 frozen frames,
// and the launch is merely held back until the thaw.
TEST_F(TowersTest, ATowerFrozenWhileArmedLaunchesOnceThawed) {
    Tower& made = tower(1, 1);
    made.engage();
    frames(5);
    made.freeze();
    frames(60);
    EXPECT_TRUE(missiles(made).empty());
    made.unfreeze();
    EXPECT_LE(framesUntil([&] { return !missiles(made).empty(); }), 2);
}

TEST_F(TowersTest, ABeamWarmsUpThenLastsItsShareOfItsDuration) {
    const struct {
        int power;
        Millis warmup;
        Millis beam;
    } cases[] = {{1, 1250, 1403}, {2, 937.5, 1754}, {3, 625, 2104}};
    flag = Struck::nothing;
    for (const auto& one : cases) {
        // A cast to a reference throws if the kit made another kind of tower, so the test fails
        // here instead of using a wrong object.
        auto& made = dynamic_cast<LaserTower&>(tower(2, one.power));
        const Millis start = clock;
        made.engage();
        ASSERT_EQ(made.beamCount(), 1);
        framesUntil([&] { return made.beam()->phase() == LaserBeam::Phase::fire; });
        EXPECT_NEAR(clock - start, one.warmup, FRAME_TIME) << one.power;
        EXPECT_GT(emitted("ninja"), 0);
        framesUntil([&] { return made.beamCount() == 0; });
        // Measured from engaging, so both spans add up: at power 1 the beam is gone after 1250 +
        // 1403 = 2653 ms.
        EXPECT_NEAR(clock - start, one.warmup + one.beam, 2 * FRAME_TIME) << one.power;
        EXPECT_TRUE(missilesIn(made.fireLayer()).empty());
        made.dispose();
        made.removeSelf();
    }
}

TEST_F(TowersTest, BeamDamageGrowsWithTheDistanceFromItsLine) {
    alongBeam = true;
    const struct {
        double off;
        std::size_t hitsCalled;
        double damage;
    } cases[] = {{0, 1, 0}, {32, 1, 4 * 2.25 / 30}, {-16, 1, 2 * 2.25 / 30}, {40, 0, 0}};
    for (const auto& one : cases) {
        hits.clear();
        offLine = one.off;
        auto& made = dynamic_cast<LaserTower&>(tower(2, 1));
        made.engage();
        // Into the full beam: past the warm-up and the swell.
        framesUntil([&] { return !hits.empty(); }, 60);
        frames(1);
        // Compares only whether there were hits, because the extra frame may add another.
        EXPECT_EQ(hits.size() > 0, one.hitsCalled > 0) << one.off;
        if (!hits.empty()) {
            // Takes the last hit, since the first may date from the swell, before the beam has its
            // full width.
            EXPECT_NEAR(hits.back().damage, one.damage, 1e-9);
            EXPECT_EQ(hits.back().kind, "laser_1");
        }
        made.dispose();
        made.removeSelf();
    }
}

TEST_F(TowersTest, ABeamWithNoHeroToHurtKeepsSweepingAtPowersTwoAndThree) {
    alongBeam = true;
    // Close enough to be hurt by the beam, so the empty hits below are due to flag and not to
    // distance.
    offLine = 20;
    flag = Struck::nothing;
    const struct {
        int power;
        double turn;
    } cases[] = {{1, 0}, {2, 0.5}, {3, 1}};
    for (const auto& one : cases) {
        auto& made = dynamic_cast<LaserTower&>(tower(2, one.power));
        made.engage();
        framesUntil([&] { return made.beam()->getTransparency() == 1; });
        const double angle = made.beam()->getAngle();
        frames(1);
        // The turn of a single frame, in degrees. It is taken modulo 360 because the angle may
        // wrap between the two readings.
        EXPECT_NEAR(math::mod(made.beam()->getAngle() - angle, 360.0), one.turn, 1e-9);
        EXPECT_TRUE(hits.empty());
        made.dispose();
        made.removeSelf();
    }
}

TEST_F(TowersTest, APauseDuringTheBeamDelaysItsEnd) {
    flag = Struck::nothing;
    auto& made = dynamic_cast<LaserTower&>(tower(2, 1));
    const Millis start = clock;
    made.engage();
    frames(50);
    made.pause();
    EXPECT_TRUE(made.beam()->paused());
    frames(60);
    made.resume();
    framesUntil([&] { return made.beamCount() == 0; });
    // The clock runs on during the pause, so the end moves back by exactly the 60 paused frames.
    EXPECT_NEAR(clock - start, 1250 + 1403 + 60 * FRAME_TIME, 2 * FRAME_TIME);
}

TEST_F(TowersTest, DisposingAnyTowerInMidEffectLeavesNothingBehind) {
    sought = {5000, 300};
    Tower& flying = tower(1, 3);
    Tower& warming = tower(2, 2);
    Tower& beaming = tower(2, 3);
    Tower& burning = tower(1, 1);
    Tower& frozen = tower(2, 1);
    flying.engage();
    beaming.engage();
    frames(30);
    // Engaged 30 frames after the others, so that it is still warming up when it is disposed of.
    warming.engage();
    burning.explode();
    frozen.freeze();
    frames(5);
    // Makes sure there are effects to clean up; otherwise the zero counts below would prove
    // nothing.
    ASSERT_FALSE(missiles(flying).empty());
    ASSERT_GT(soundsPlaying(), 0);
    for (Tower* each : {&flying, &warming, &beaming, &burning, &frozen}) {
        // Disposing has to release everything from a paused tower too, without a resume first.
        each->pause();
        each->dispose();
        each->removeSelf();
    }
    runtime.settle();
    EXPECT_EQ(runtime.listenerCount(), baseline);
    EXPECT_EQ(soundsPlaying(), 0);
    EXPECT_EQ(stage().numChildren(), 1) << "the fire layer alone";
    kit.dispose();
    EXPECT_FALSE(kit.newTower({.type = 1, .power = 1, .callbacks = callbacks()}));
}

} // namespace
} // namespace wobbletrek::testing
