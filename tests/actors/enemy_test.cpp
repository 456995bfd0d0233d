/*
 * Drives saucers and their missiles frame by frame on a stage whose game answers are set by the
 * test. A shot goes into the saucer's fire layer and comes back as a weak handle, which reads as
 * empty once the missile has gone. On the way the missile asks the check callback, whose answer
 * comes from the shared field `struck`, and a hit lands in `hits`. Tests that look for leftovers
 * compare the listener count with `baseline`, taken when the fixture was built.
 */
#include "foes_fixture.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

class EnemyTest : public FoesFixture {};

// Types 0, 1 and 12 all expect the same grey, so type 6 with its blue is the row that shows the
// number being looked up at all.
TEST_F(EnemyTest, TypesColourTheHullAndUnknownTypesAreGrey) {
    const struct {
        int type;
        Color body;
    } cases[] = {
        {1, {150, 150, 150}}, {6, {50, 100, 255}}, {12, {150, 150, 150}}, {0, {150, 150, 150}}};
    for (const auto& one : cases) {
        Enemy& enemy = saucer({.type = one.type});
        // An assertion rather than an expectation: it ends the test here, before layer 4 is
        // dereferenced below.
        ASSERT_NE(enemy.layer(3), nullptr) << "the saucer sheet is baked";
        EXPECT_EQ(enemy.colors().body, one.body) << one.type;
        // The rim behind is mirrored and faint; the window in front is black.
        EXPECT_LT(enemy.layer(4)->getXScale(), 0);
        EXPECT_DOUBLE_EQ(enemy.layer(4)->getTransparency(), 0.35);
        // Each pass takes its saucer off the stage, so the next type starts without the former
        // one. The reference is not used after this.
        enemy.dispose();
        enemy.removeSelf();
    }
}

TEST_F(EnemyTest, TurningLeftTwiceIsTurningOnceAndRightTurnsItBack) {
    Enemy& enemy = saucer();
    // Gathers the six numbers that a turn mirrors, so that two poses can be compared as one value.
    const auto pose = [&enemy] {
        return std::vector<double>{enemy.layer(4)->getX(),      enemy.layer(4)->getXScale(),
                                   enemy.layer(2)->getXScale(), enemy.eye().getX(),
                                   enemy.layer(1)->getX(),      enemy.layer(1)->getXScale()};
    };
    const auto right = pose();
    enemy.setDirection(Facing::left);
    const auto left = pose();
    // The repeat catches a turn that flips signs instead of setting them: an x of 5 would go to -5
    // and back to 5, and the pose would no longer equal `left`.
    enemy.setDirection(Facing::left);
    EXPECT_EQ(pose(), left);
    EXPECT_EQ(enemy.facing(), Facing::left);
    // Mirroring about the saucer's own middle negates every number. One that is 0 passes too,
    // because 0 and -0 compare equal.
    for (std::size_t i = 0; i < right.size(); ++i)
        EXPECT_DOUBLE_EQ(left[i], -right[i]) << i;
    enemy.setDirection(Facing::right);
    EXPECT_EQ(pose(), right);
}

// The target lies 800 units away, further than the missile gets. `struck` keeps its default,
// nothing, so no check ends the flight early.
TEST_F(EnemyTest, AMissileFlownOutOfRangeVanishesWithoutABlast) {
    Enemy& enemy = saucer();
    enemy.setPosition(400, 160);
    Weak<Missile> missile = enemy.shoot({-400, 160});
    ASSERT_TRUE(missile);
    EXPECT_DOUBLE_EQ(missile->speedAt(clock), 0.1);
    frames(1);
    EXPECT_LT(missile->getX(), 400);
    // Counts the frames after the one already run above, hence the `flown + 1` in the time below.
    int flown = framesUntil([&] { return !missile; }, 100);
    // 500 units at a speed that grows from 0.1 to 1 unit per ms take about 1.4 s.
    EXPECT_NEAR((flown + 1) * FRAME_TIME, 1400, 2 * FRAME_TIME);
    EXPECT_EQ(emitted("star"), 0);
    EXPECT_TRUE(hits.empty());
    // `flown + 1` frames have run but `flown` checks were made: one frame of the flight passes
    // without a question.
    EXPECT_EQ(checkKinds.size(), static_cast<std::size_t>(flown));
    EXPECT_TRUE(seekKinds.empty()) << "a saucer never seeks";
}

// A hero is struck with a blast and a hit, a wingman with a blast alone, and nothing lets the
// missile fly on.
TEST_F(EnemyTest, WhatTheCheckAnswersDecidesTheBlastAndTheHit) {
    const struct {
        Struck answer;
        bool bursts;
        std::size_t hitsCalled;
    } cases[] = {{Struck::nothing, false, 0}, {Struck::hero, true, 1}, {Struck::wingman, true, 0}};
    for (const auto& one : cases) {
        // `hits` and `struck` belong to the fixture and last through the loop, so each pass clears
        // the one and sets the other before it fires.
        hits.clear();
        struck = one.answer;
        Enemy& enemy = saucer();
        enemy.setPosition(400, 160);
        Weak<Missile> missile = enemy.shoot({0, 160});
        frames(2);
        EXPECT_EQ(!missile, one.bursts);
        EXPECT_EQ(hits.size(), one.hitsCalled);
        if (!hits.empty()) {
            EXPECT_EQ(hits[0].damage, 1);
            EXPECT_EQ(hits[0].kind, "missile");
            // `angle` is optional, and an empty one does not equal 0.0, so this also demands that
            // an angle was passed.
            EXPECT_EQ(hits[0].angle, 0.0);
        }
        // After the answer nothing the missile is still in flight. It is disposed here so that it
        // takes no part in the next pass.
        if (missile)
            missile->dispose();
        enemy.dispose();
        enemy.removeSelf();
    }
}

// `struck` is set to the hero, so a check would burst the missile if one were made. The saucer is
// built by hand because `saucer()` replaces the callbacks with a full set.
TEST_F(EnemyTest, WithoutACheckAMissileNeverBursts) {
    struck = Struck::hero;
    Enemy& enemy = stage().add<Enemy>(
        services(), EnemyOptions{.particleLayer = &layer, .callbacks = callbacks(false)});
    enemy.setPosition(400, 160);
    Weak<Missile> missile = enemy.shoot({0, 160});
    // Ten times the two frames within which a struck missile bursts in the test above.
    frames(20);
    EXPECT_TRUE(missile);
    EXPECT_TRUE(hits.empty());
}

TEST_F(EnemyTest, APausedMissileHoldsStillAndResumesAtItsSpeed) {
    Enemy& enemy = saucer();
    enemy.setPosition(400, 160);
    Weak<Missile> missile = enemy.shoot({-400, 160});
    // Lets the missile gather speed first, so that a restart from the launch speed would show.
    frames(15);
    const double before = missile->speedAt(clock);
    const Vec2 where = missile->getPosition();
    layer.pause();
    enemy.pause();
    // Nothing may listen while both are paused: the count is back where it was before the saucer
    // was made.
    EXPECT_EQ(runtime.listenerCount(), baseline);
    frames(90);
    EXPECT_EQ(missile->getPosition(), where);
    layer.resume();
    enemy.resume();
    // The clock is now 90 frames further on, yet the speed for it is the one from before. Time
    // spent paused must not count as time in flight, or the missile would leap ahead.
    EXPECT_DOUBLE_EQ(missile->speedAt(clock), before);
    frames(1);
    EXPECT_LT(missile->getX(), where.x);
}

// Both saucers share one fire layer. The first one's explosion therefore ends the second one's
// missile as well, while the second saucer stays visible and no hit is reported.
TEST_F(EnemyTest, ASaucerThatExplodesSetsOffEveryMissileInItsLayer) {
    Enemy& first = saucer({.type = 2});
    Enemy& second = saucer({.type = 3});
    first.setPosition(400, 100);
    second.setPosition(400, 220);
    Weak<Missile> mine = first.shoot({0, 100});
    Weak<Missile> theirs = second.shoot({0, 220});
    frames(3);
    first.explode();
    EXPECT_FALSE(mine);
    EXPECT_FALSE(theirs);
    EXPECT_EQ(first.getTransparency(), 0);
    EXPECT_EQ(second.getTransparency(), 1);
    EXPECT_EQ(emitted("cloud") + emitted("star") > 40, true);
    EXPECT_TRUE(hits.empty());
}

TEST_F(EnemyTest, DisposingInMidFlightLeavesNothingBehind) {
    Enemy& enemy = saucer();
    enemy.setPosition(400, 160);
    // The handles are dropped on purpose: the layer holds the missiles, so they fly on without
    // them.
    enemy.shoot({0, 160});
    enemy.shoot({0, 100});
    frames(5);
    // These two assertions make the zero checks at the end mean something: there must be listeners
    // and sounds to clear away.
    ASSERT_GT(runtime.listenerCount(), baseline);
    ASSERT_GT(soundsPlaying(), 0);
    // The owner's part: the saucer, then the missiles of its layer.
    enemy.dispose();
    enemy.removeSelf();
    layer.dispose();
    runtime.settle();
    EXPECT_EQ(runtime.listenerCount(), baseline);
    EXPECT_TRUE(missilesIn(layer).empty());
    EXPECT_EQ(soundsPlaying(), 0);
}

TEST_F(EnemyTest, ASaucerWhoseLayerIsGoneNeitherFiresNorExplodes) {
    Enemy& enemy = saucer();
    // From here on the fixture's `layer` must not be touched. The saucer was given a pointer to it
    // and has to notice by itself that it has gone.
    layer.removeSelf();
    EXPECT_FALSE(enemy.shoot({0, 0}));
    enemy.explode();
    EXPECT_EQ(enemy.getTransparency(), 1);
    EXPECT_EQ(runtime.listenerCount(), baseline);
}

// Unlike a saucer, whose layer 4 has a negative x scale, the mothership keeps that layer
// unmirrored. The second argument is the scale its body must show.
TEST_F(EnemyTest, TheMothershipIsARedSaucerThatPassesEachFaceOnce) {
    Mothership& ship = stage().add<Mothership>(services(), 0.5);
    ASSERT_NE(ship.layer(3), nullptr);
    EXPECT_GT(ship.layer(4)->getXScale(), 0) << "nothing of it is mirrored";
    EXPECT_DOUBLE_EQ(ship.body().getXScale(), 0.5);
    ship.setExpression(Expression::angry);
    ship.setExpression(Expression::angry);
    ship.lookAt({0, 0}, 10);
    ship.dispose();
    EXPECT_EQ(runtime.listenerCount(), baseline);
}

} // namespace
} // namespace wobbletrek::testing
