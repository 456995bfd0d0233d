/*
 * Tests the hero's power effects, from shield and magnet to boost and combo, and how a reset or
 * disposal ends them. A test builds a hero with figure(), starts an effect, steps frames with
 * frames or framesUntil, and then looks at what was recorded: the sink holds emitted particles,
 * shipLog and pilotLog what reached ship and pilot. The sink keeps adding up, so it is cleared
 * before a second effect is counted. Entries in powerLevels are set before an effect starts, as
 * they decide its colour.
 */
#include "actors/powers.h"
#include "hero_fixture.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing {
namespace {

using Powers = HeroFixture;

TEST_F(Powers, AShieldPopsUntilItsTicksAreUpAndAShortOneEndsAtOnce) {
    Character& hero = figure();
    powerLevels["shield"] = 2;
    hero.startShield(5000);
    EXPECT_TRUE(hero.onShield());
    EXPECT_EQ(shipLog.shield, levelPowerColor(2));
    EXPECT_EQ(mixer.currentSound("effects"), "SHIELDACTIVATED_SOUND_INDEX");
    EXPECT_TRUE(sounding("effects"));
    const int ran = framesUntil([&] { return !hero.onShield(); });
    // The twelfth tick ends the shield and emits nothing, which leaves eleven pops.
    EXPECT_EQ(sink.count("fading_sphere"), 11);
    // Twelve ticks, each a little more than a period after the last.
    EXPECT_GE(ran, 1 + 11 * 12);
    // The first tick falls in frame 1 and eleven gaps of 12 to 13 frames follow, so the shield
    // lasts 133 to 144 frames.
    EXPECT_LE(ran, 1 + 11 * 13);
    EXPECT_FALSE(shipLog.shieldShown);
    // The sound may outlast the shield until the next frame, so one more runs before the channel
    // is checked.
    frames(1);
    EXPECT_FALSE(sounding("effects"));

    sink.emitted.clear();
    // The next shield waits for the last tick's period before its own first tick.
    hero.startShield(700);
    // The first tick already finds 700 ms used up, so the shield ends there without a single pop.
    EXPECT_GE(framesUntil([&] { return !hero.onShield(); }), 11);
    EXPECT_EQ(sink.emitted.size(), 0u);
    frames(1);
    EXPECT_FALSE(sounding("effects"));
}

TEST_F(Powers, AVisualThatIsOnIgnoresAnotherStartAndAPauseDoesNotShortenIt) {
    Character& hero = figure();
    hero.startMagnet(1000);
    // If this start counted, the magnet would run a hundred times as long and break the bound of
    // 40 frames below.
    hero.startMagnet(100000);
    frames(8);
    hero.pause();
    // These paused frames far exceed what the magnet has left. If they used up its time, rings
    // would be missing from the three counted below.
    frames(100);
    hero.resume();
    const int ran = framesUntil([&] { return !hero.onMagnet(); });
    EXPECT_LT(ran, 40) << "the first duration stands";
    EXPECT_EQ(sink.count("ring"), 3);
    hero.startMagnet(std::nullopt);
    EXPECT_FALSE(hero.onMagnet()) << "no duration, no magnet";
}

TEST_F(Powers, TheCloakHalvesTheShipAndGivesItBack) {
    Character& hero = figure();
    hero.startCloak(2000);
    EXPECT_EQ(hero.ship().getTransparency(), 0.5);
    frames(1);
    ASSERT_EQ(sink.emitted.size(), 6u);
    // Rings and glints, never a solid sphere over the pilot.
    EXPECT_EQ(sink.count("ring"), 3);
    EXPECT_EQ(sink.count("spark"), 3);
    // The cloak's 255, 255, 0 plus 100 on each channel, capped at 255, gives 255, 255, 100.
    EXPECT_EQ(sink.emitted[1].settings.color, (Color{255, 255, 100})) << "cloak + 100";
    EXPECT_DOUBLE_EQ(sink.emitted[1].settings.emissionDistance, 0.75 * 40);
    hero.stopCloak();
    // The ship is opaque again as soon as the call returns; the sound is given one more frame.
    EXPECT_EQ(hero.ship().getTransparency(), 1);
    frames(1);
    EXPECT_FALSE(sounding("effects"));
}

TEST_F(Powers, ALifeSendsTenHeartsRoundInTheLevelColour) {
    Character& hero = figure();
    powerLevels["life"] = 3;
    hero.lifeCollected();
    // The hearts go out within the call itself, with no frame run in between.
    ASSERT_EQ(sink.emitted.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        const auto& heart = sink.emitted[static_cast<std::size_t>(i - 1)].settings;
        EXPECT_EQ(heart.particle, "heart");
        EXPECT_EQ(heart.color, (Color{0, 255, 0}));
        // Equal start and end angles give each heart a single direction. Counting from 1 puts them
        // at 36, 72 and so on up to 360 degrees.
        EXPECT_EQ(heart.startAngle, 36.0 * i);
        EXPECT_EQ(heart.endAngle, 36.0 * i);
    }
}

TEST_F(Powers, TheBoostTrailTakesTheStarColoursAndFadesWithTheIntensity) {
    RecordingLayer& trails = stage().add<RecordingLayer>();
    Character& hero = figure({.particleLayer = &trails});
    powerLevels["star"] = 4;
    // The hit comes first so that there is an alarm for the boost to switch off.
    hero.onHit();
    hero.startBoost();
    EXPECT_EQ(shipLog.alarmOff, 1) << "a boost switches the alarm off";
    EXPECT_EQ(hero.emitter("boostEngine1").color, (Color{0, 0, 200}));
    EXPECT_EQ(hero.emitter("boostEngine2").particle, "heart");
    EXPECT_DOUBLE_EQ(hero.streakOpacity(), 1) << "the comet tail shows with the boost";
    hero.startCombo();
    frames(1);
    EXPECT_EQ(sink.emitted.size(), 2u) << "a combo cannot start during a boost";

    hero.setBoostIntensity(0.4);
    // A value out of range is dropped, not capped: after 7 the intensity is still 0.4 rather than
    // 1.
    hero.setBoostIntensity(7);
    EXPECT_DOUBLE_EQ(hero.boostIntensity(), 0.4);
    EXPECT_NEAR(hero.streakOpacity(), 0.6, 1e-9) << "and fades as the boost runs out";
    sink.emitted.clear();
    frames(10);
    EXPECT_TRUE(sink.emitted.empty()) << "below one half the trail stops";
    // The loop goes on though it emits nothing, as the boost lasts until stopBoost.
    EXPECT_TRUE(hero.hasLoop("updateBoost"));

    hero.energy = 0.9;
    hero.stopBoost();
    EXPECT_EQ(pilotLog.expressions.back(), Expression::calm);
    EXPECT_DOUBLE_EQ(hero.streakOpacity(), 0);
    // The sink has stayed empty since its last clear, so the counts below belong to this combo.
    hero.startCombo();
    hero.setBoostIntensity(0.4);
    frames(1);
    EXPECT_EQ(sink.count("heart"), 10) << "five pairs, in the particle that the boost left";
    EXPECT_EQ(sink.count("empty_star"), 1);
    EXPECT_DOUBLE_EQ(hero.streakOpacity(), 0) << "the combo has its own look";

    // Before any boost the second engine keeps its star.
    Character& fresh = figure({.particleLayer = &trails});
    sink.emitted.clear();
    fresh.startCombo();
    frames(1);
    // Without a boost the two engines differ, so six pairs come out as six hearts and six stars;
    // the hero above gave hearts from both.
    EXPECT_EQ(sink.count("heart"), 6);
    EXPECT_EQ(sink.count("star"), 6);
}

TEST_F(Powers, CrystalsShowTheirColourWithMissingChannelsFull) {
    Character& hero = figure();
    // Red alone is given; the missing green and blue become 255, not 0.
    hero.startCrystal({.r = 200});
    frames(1);
    ASSERT_EQ(sink.count("spark"), 3);
    EXPECT_EQ(sink.emitted[0].settings.color, (Color{200, 255, 255}));
    hero.stopCrystal();
    sink.emitted.clear();
    // With no colour at all, all three channels are missing, which gives white by the same rule.
    hero.startCrystal();
    frames(5);
    EXPECT_EQ(sink.emitted[0].settings.color, WHITE);
}

TEST_F(Powers, AResetEndsEveryVisualAndItsSound) {
    Character& hero = figure();
    hero.startShield(9000);
    hero.startMagnet(9000);
    hero.startCrystal();
    hero.startRegeneration();
    hero.startBoost();
    // The colour is changed so that the reset has something to undo.
    hero.setPowerColor(PowerKind::cloak, {1, 2, 3});
    frames(3);
    hero.reset();
    for (bool on : {hero.onShield(), hero.onMagnet(), hero.onCrystal(), hero.onRegeneration(),
                    hero.onBoost()})
        EXPECT_FALSE(on);
    EXPECT_EQ(hero.powerColor(PowerKind::cloak), (Color{255, 255, 0}));
    // After a reset the sound must be gone at once, with no further frame run, unlike after a
    // single effect ends.
    EXPECT_FALSE(sounding("effects"));
    EXPECT_EQ(hero.loopCount(), 1) << "only the idle loop";
    EXPECT_EQ(pilotLog.resets, 1);
}

TEST_F(Powers, DisposingInMidEffectLeavesNothingBehind) {
    // Both counts are taken before the layer and the hero exist, so whatever those add must be
    // given back.
    const int listeners = runtime.listenerCount();
    const int timers = runtime.timers.count();
    RecordingLayer& trails = stage().add<RecordingLayer>();
    Character& hero = figure({.particleLayer = &trails});
    hero.startShield(9000);
    hero.startCloak(9000);
    hero.startRegeneration();
    hero.startBoost();
    hero.onHit();
    hero.speak(Voice::voiceD);
    frames(4);
    // Both channels must be playing here, or the silence checked at the end would prove nothing.
    ASSERT_TRUE(sounding("character"));
    ASSERT_TRUE(sounding("effects"));
    hero.dispose();
    // A second dispose must do nothing more: pilot and ship are each disposed once.
    hero.dispose();
    EXPECT_EQ(pilotLog.disposed, 1);
    EXPECT_EQ(shipLog.disposed, 1);
    hero.removeSelf();
    runtime.settle();
    frames(2);
    EXPECT_EQ(runtime.listenerCount(), listeners);
    EXPECT_EQ(runtime.timers.count(), timers);
    for (const auto& channel : CHANNELS)
        EXPECT_FALSE(sounding(channel.name)) << channel.name;
    // The one child left is the trail layer; the hero is gone.
    EXPECT_EQ(stage().numChildren(), 1);
}

} // namespace
} // namespace wobbletrek::testing
