/*
 * Drives three visual effects frame by frame and checks the angles, scales and listener counts
 * they leave behind. Each test puts an object on the fixture's stage, starts the effect and moves
 * the clock with runUntil, so effects advance by simulated time and not by waiting. Stopping or
 * resetting must bring back the exact resting values, hence the plain equality there, while values
 * caught in motion get a tolerance or a range.
 */
#include "engine/display/shapes.h"
#include "fixture.h"
#include "world/animations.h"
#include "world/effects.h"

#include <gmock/gmock.h>

namespace wobbletrek {
namespace {

using EffectsTest = testing::VisualTest;

TEST_F(EffectsTest, RaylightsTurnAtTheirOwnPacesAndReset) {
    auto& rays = display.getCurrentStage().add<Raylights>(display, random, 64);
    EXPECT_DOUBLE_EQ(rays.getXScale(), 0.5);
    EXPECT_EQ(rays.ray(2).getAngle(), 15);

    const int quiet = runtime.listenerCount();
    // A second start while running adds no listener; two of them would turn the rays twice in each
    // frame.
    rays.start();
    rays.start();
    EXPECT_EQ(runtime.listenerCount(), quiet + 1);
    runUntil(1000);
    EXPECT_NEAR(rays.ray(1).getAngle(), 10, 1e-9);
    EXPECT_NEAR(rays.ray(2).getAngle(), 15 - 4.3, 1e-9);
    EXPECT_NEAR(rays.ray(3).getAngle(), 25 + 3.1, 1e-9);

    // A pause loses no time and turns nothing.
    rays.pause();
    runUntil(5000);
    rays.resume();
    runUntil(6000);
    // Two seconds of turning at 10 degrees a second give 20; counting the pause would give 60.
    EXPECT_NEAR(rays.ray(1).getAngle(), 20, 1e-9);

    rays.reset();
    EXPECT_FALSE(rays.started());
    EXPECT_EQ(runtime.listenerCount(), quiet);
    EXPECT_EQ(rays.ray(1).getAngle(), 0);
    EXPECT_EQ(rays.ray(3).getAngle(), 25);
}

TEST_F(EffectsTest, ShakeWobblesEveryThreeSecondsAroundItsRest) {
    auto& icon = display.getCurrentStage().add<Rect>(Size{10, 10});
    icon.setAngle(10);
    Shake shake(runtime, icon);
    shake.start();
    EXPECT_TRUE(shake.onAnimation());
    double widest = 0;
    while (runtime.now() < 990) {
        runUntil(runtime.now() + FRAME_TIME);
        widest = std::max(widest, std::abs(icon.getAngle() - 10));
    }
    // Frames sample the wobble about every 33 ms and can miss its peak, so the widest swing is
    // held to a range.
    EXPECT_GT(widest, 15);
    EXPECT_LE(widest, 20);
    runUntil(1010);
    EXPECT_EQ(icon.getAngle(), 10);
    runUntil(2990);
    EXPECT_EQ(icon.getAngle(), 10);
    runUntil(3100);
    EXPECT_NE(icon.getAngle(), 10);

    shake.stop();
    EXPECT_EQ(icon.getAngle(), 10);
    EXPECT_FALSE(shake.onAnimation());
    runUntil(8000);
    EXPECT_EQ(icon.getAngle(), 10);
}

TEST_F(EffectsTest, BreatheSwingsTheScalesAndStopsAtRest) {
    auto& icon = display.getCurrentStage().add<Rect>(Size{10, 10});
    icon.scale(2);
    Breathe breathe(runtime, icon);
    breathe.start();
    double lowX = 2, highX = 2, lowY = 2, highY = 2;
    while (runtime.now() < 2000) {
        runUntil(runtime.now() + FRAME_TIME);
        lowX = std::min(lowX, icon.getXScale()), highX = std::max(highX, icon.getXScale());
        lowY = std::min(lowY, icon.getYScale()), highY = std::max(highY, icon.getYScale());
    }
    // Around the rest of 2, the width swings by 4 percent (0.08) and the height by 5 percent
    // (0.1).
    EXPECT_NEAR(lowX, 1.92, 0.005);
    EXPECT_NEAR(highX, 2.08, 0.005);
    EXPECT_NEAR(lowY, 1.9, 0.005);
    EXPECT_NEAR(highY, 2.1, 0.005);

    breathe.stop();
    EXPECT_EQ(icon.getXScale(), 2);
    EXPECT_EQ(icon.getYScale(), 2);
    // What goes away with its object leaves nothing running.
    icon.removeSelf();
    breathe.start();
    EXPECT_FALSE(breathe.onAnimation());
}

} // namespace
} // namespace wobbletrek
