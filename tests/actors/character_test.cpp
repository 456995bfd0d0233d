/*
 * Builds figures through the shared fixture, drives them by direct calls and by running frames,
 * and reads the outcome from recorders instead of pictures. The pilot and ship logs, the particle
 * sink and the mixer belong to the fixture, so figures built in one test write to the same logs.
 * Timed behaviour such as loops, voices, alarms and trails moves on only when a test runs frames,
 * which makes the order of calls and frames part of what is checked.
 */
#include "actors/character.h"
#include "hero_fixture.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

using Figure = HeroFixture;

TEST_F(Figure, PilotAndHullNumbersAreHeldToTheFourAndAPilotNamesItsHull) {
    struct Case {
        CharacterOptions options;
        int pilot;
        int hull;
    };
    // The first two rows go past either end of the range: 7 is held to 4 and -2 to 1. In the
    // third, ship 3 is asked for beside pilot 2, and the hull still comes out as 2.
    const Case cases[] = {
        {{.identifier = 7}, 4, 4},
        {{.identifier = -2}, 1, 1},
        {{.identifier = 2, .ship = 3}, 2, 2},
    };
    for (const auto& c : cases) {
        // Without the reset, the last expression read below could be one left by the previous
        // case.
        pilotLog = {};
        Character& made = figure(c.options);
        EXPECT_EQ(pilotLog.identifier, c.pilot);
        EXPECT_EQ(shipLog.identifier, c.hull);
        EXPECT_EQ(made.getTransparency(), 1);
        EXPECT_EQ(pilotLog.expressions.back(), Expression::calm);
        EXPECT_TRUE(made.hasLoop("animationLoop"));
    }
}

TEST_F(Figure, AShipWithoutAPilotIsWhiteAndStandsStill) {
    Character& made = figure({.ship = 3, .customColor = Color{255, 0, 0}, .noPilot = true});
    EXPECT_EQ(pilotLog.built, 0) << "the custom colour reaches only a pilot builder";
    EXPECT_EQ(shipLog.identifier, 3);
    EXPECT_EQ(shipLog.scheme.primary, WHITE);
    EXPECT_EQ(shipLog.scheme.secondary, WHITE);
    EXPECT_FALSE(made.hasLoop("animationLoop"));
    made.speak(Voice::voiceA);
    EXPECT_FALSE(made.hasLoop("speakLoop")) << "a bare seat has no voice";
    EXPECT_EQ(made.soundCount(), 0);
}

TEST_F(Figure, TheRegistryRunsFromOneListenerThatPauseAndResumeTakeAndGiveBack) {
    // Counts are compared with this start value, so listeners that the fixture already holds don't
    // matter.
    const int before = runtime.listenerCount();
    Character& made = figure();
    EXPECT_EQ(runtime.listenerCount(), before + 1);
    int first = 0;
    int second = 0;
    made.subscribeToLoop("x", [&](const FrameEvent&) { ++first; });
    made.subscribeToLoop("x", [&](const FrameEvent&) { ++second; });
    // A loop that drops itself, and the other one, while the registry runs.
    made.subscribeToLoop("once", [&](const FrameEvent&) {
        made.unsubscribeToLoop("once");
        made.unsubscribeToLoop("x");
    });
    frames(2);
    // The order of loops within a frame is left open: "x" may run once before "once" drops it, or
    // not at all. By the second frame it is gone either way.
    EXPECT_LE(first, 1);
    EXPECT_EQ(second, 0) << "a name already taken keeps its first function";
    EXPECT_FALSE(made.hasLoop("x"));
    EXPECT_EQ(runtime.listenerCount(), before + 1) << "dropping loops keeps the listener";

    made.pause();
    EXPECT_EQ(runtime.listenerCount(), before);
    const int standing = shipLog.standing;
    frames(3);
    EXPECT_EQ(shipLog.standing, standing);
    made.subscribeToLoop("late", [](const FrameEvent&) {});
    EXPECT_EQ(runtime.listenerCount(), before + 1) << "a loop started while paused runs at once";
    // The late loop has already brought the listener back, so resuming must not add a second one,
    // which would run each loop twice a frame.
    made.resume();
    EXPECT_EQ(runtime.listenerCount(), before + 1);
    frames(1);
    EXPECT_EQ(pilotLog.standing, shipLog.standing);

    made.stop();
    const int still = shipLog.standing;
    frames(3);
    EXPECT_EQ(shipLog.standing, still) << "a stopped portrait neither blinks nor hums";
}

TEST_F(Figure, AVoiceRunsItsMouthUntilTheNextAndTheGreetingIsPitchedUp) {
    Character& hero = figure({.identifier = 1});
    hero.speak(Voice::voiceE);
    EXPECT_TRUE(hero.hasLoop("speakLoop"));
    EXPECT_EQ(mixer.currentSound("character"), "CHARACTER_HI_SOUND_INDEX");
    frames(3);
    EXPECT_EQ(pilotLog.voiceFrames[Voice::voiceE], 3);
    EXPECT_TRUE(hero.context().voiceTimestamp);
    EXPECT_DOUBLE_EQ(hero.context().voiceRatio, 1);

    Character& lower = figure({.identifier = 3});
    lower.speak("voiceB");
    EXPECT_NEAR(lower.context().voiceRatio, 1.05, 1e-12);
    EXPECT_FALSE(lower.context().voiceTimestamp);
    lower.speak("mumble");
    EXPECT_FALSE(lower.hasLoop("speakLoop")) << "an unknown voice silences the one in progress";
}

TEST_F(Figure, TwoHitsPlayOneAlarmAndTheReactionEndsWithIt) {
    Character& hero = figure();
    // Low enough that the face after the alarm is worried; the capture test below, which leaves
    // the energy alone, ends on calm.
    hero.energy = 0.2;
    hero.onHit();
    hero.onHit();
    EXPECT_EQ(shipLog.alarmOn, 1);
    EXPECT_TRUE(hero.isHit());
    EXPECT_EQ(pilotLog.expressions.back(), Expression::wow);
    // The limit keeps an alarm that never ends from hanging the test, and the assertion is fatal
    // because the checks after it only make sense once the reaction is over.
    ASSERT_LT(framesUntil([&] { return !hero.isHit(); }), 300) << "the alarm ends the reaction";
    EXPECT_EQ(shipLog.alarmOff, 1);
    EXPECT_EQ(pilotLog.expressions.back(), Expression::worried) << "low on energy";
    hero.onHit();
    EXPECT_EQ(shipLog.alarmOn, 2) << "a hit after the alarm starts a new reaction";
}

TEST_F(Figure, ACaptureDuringAHitKeepsTheSadFaceAndALaterHitIsNotCutShort) {
    Character& hero = figure();
    hero.onHit();
    hero.captured();
    EXPECT_EQ(pilotLog.expressions.back(), Expression::sad);
    // The captured pilot looks at x = 0.15 * 480 = 72 and y = 320; once saved, the look's y is
    // back at 0.
    EXPECT_NEAR(pilotLog.looks.back().x, 0.15 * 480, 1e-9);
    EXPECT_NEAR(pilotLog.looks.back().y, 320, 1e-9);
    // A new reaction replaces the cut-short alarm, whose end must not end it.
    hero.onHit();
    // Gives a leftover end of the first alarm the frames in which it would wrongly close the
    // second reaction.
    frames(2);
    EXPECT_TRUE(hero.isHit());
    EXPECT_EQ(shipLog.alarmOff, 0);
    hero.saved(Character::Rescue::destroyed);
    EXPECT_EQ(shipLog.alarmOff, 1);
    EXPECT_EQ(pilotLog.expressions.back(), Expression::calm);
    EXPECT_NEAR(pilotLog.looks.back().y, 0, 1e-9);
}

TEST_F(Figure, PropulsionPuffsGreyWithLowEnergyAndFollowTheSpeed) {
    Character& hero = figure();
    hero.setScale(0.5);
    hero.energy = 0.4;
    hero.speed = 14;
    hero.propulsion(2);
    ASSERT_EQ(sink.emitted.size(), 2u);
    const auto& puff = sink.emitted[0].settings;
    EXPECT_EQ(puff.particle, "heart") << "the pilot names its exhaust";
    // Each channel is 0.4 * 255 = 102, the grey that goes with the energy set above.
    EXPECT_EQ(puff.variation, (Color{102, 102, 102}));
    EXPECT_DOUBLE_EQ(puff.thickness, 0.5 * 100 * 0.5);
    // k is 0.25 * 4 * 0.5 = 0.5, so the start angle is 90.55 and the least range 50 + 1 = 51. The
    // last factor in these sums is the figure's scale.
    const double k = 0.25 * 4 * 0.5;
    EXPECT_DOUBLE_EQ(puff.startAngle, 90 + 1.1 * k);
    EXPECT_DOUBLE_EQ(puff.minRange, 100 * 0.5 + 2 * k);
    EXPECT_DOUBLE_EQ(sink.emitted[0].at.y, 0.1 * 80 * 0.5);
    EXPECT_EQ(hero.ship().getXScale(), 0.5);
}

TEST_F(Figure, PauseAndResumeReachTheParticlesAndTheSounds) {
    RecordingLayer& trails = stage().add<RecordingLayer>();
    Character& hero = figure({.particleLayer = &trails});
    hero.startBoost();
    frames(5);
    // Proves that there are trails to lose; otherwise the final check would pass on a layer that
    // never held a particle.
    EXPECT_FALSE(trails.flying.empty());
    hero.pause();
    EXPECT_TRUE(trails.paused);
    hero.resume();
    EXPECT_FALSE(trails.paused);
    // No frame runs after this call, so the trails have to be gone by the time it returns.
    hero.captured();
    EXPECT_TRUE(trails.flying.empty()) << "the trails vanish with a capture";
}

} // namespace
} // namespace wobbletrek::testing
