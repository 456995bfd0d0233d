/*
 * Particles are emitted into a layer on the stage, time is advanced, and the layer's particles are
 * read back. Time moves in two ways: `runUntil` and `runFrame` drive the runtime that the layer
 * listens to, while `layer.step` hands the layer an absolute time directly. Particles are numbered
 * from 1 in the layer, so a test that reuses it calls `dispose` first, or counts on from what is
 * already there.
 */
#include "engine/display/texture.h"
#include "fixture.h"
#include "world/particle.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <iostream>

namespace wobbletrek {
namespace {

struct ParticleTest : testing::VisualTest {
    ParticleLayer& layer = display.getCurrentStage().add<ParticleLayer>(runtime);

    // The options must hold a range, a thickness and a duration, since the result is dereferenced
    // even after a failed expectation.
    Emitter make(EmitterOptions options = {.maxRange = 100, .thickness = 10, .duration = 1000}) {
        auto emitter = Emitter::create(display, random, sheet, std::move(options));
        EXPECT_TRUE(emitter);
        return *emitter;
    }

    /// A sheet whose frames follow the particle names, each twice as high as wide.
    ImageSheet sheet = [] {
        std::vector<Box> frames;
        for (std::size_t i = 0; i < PARTICLE_FRAMES.size(); ++i)
            frames.push_back({static_cast<double>(i) * 8, 0, 8, 16});
        // 256 / 8 leaves room for 32 frames side by side. Every byte is 255, so each frame is
        // opaque white.
        Pixels pixels{.width = 256, .height = 16};
        pixels.rgba.assign(256 * 16 * 4, 255);
        return std::make_shared<SheetData>(std::make_shared<Texture>(std::move(pixels)), frames);
    }();
};

TEST_F(ParticleTest, WantsItsRangeThicknessAndDuration) {
    // The first set of options lacks a duration and the second a range; either gap is enough to
    // get no emitter.
    EXPECT_FALSE(Emitter::create(display, random, sheet, {.maxRange = 10, .thickness = 5}));
    EXPECT_FALSE(Emitter::create(display, random, sheet, {.thickness = 5, .duration = 100}));
    EXPECT_EQ(make({.maxRange = 1, .thickness = 1, .duration = 1, .period = 20}).period(), 50);
}

TEST_F(ParticleTest, FadesAndShrinksThenLeavesItsLayer) {
    Emitter emitter = make();
    // Taken before the first particle, so that the checks below count only the listener that the
    // layer itself adds and drops.
    const int quiet = runtime.listenerCount();
    emitter.emit(layer, {100, 100});
    ASSERT_EQ(layer.count(), 1);
    EXPECT_EQ(layer.particle(1).alpha, 1);
    EXPECT_EQ(layer.particle(1).scale, 1);
    EXPECT_EQ(runtime.listenerCount(), quiet + 1);

    // At exactly the full duration the particle is still listed: alpha is 1 - 1 = 0 and scale is 1
    // - 0.9999 = 0.0001. Only a later frame removes it.
    runUntil(1000);
    ASSERT_EQ(layer.count(), 1);
    EXPECT_DOUBLE_EQ(layer.particle(1).alpha, 0);
    EXPECT_NEAR(layer.particle(1).scale, 0.0001, 1e-12);

    // Finished, it is gone from the layer at once, and the layer stops listening.
    runUntil(1050);
    EXPECT_EQ(layer.count(), 0);
    EXPECT_EQ(runtime.listenerCount(), quiet);
    EXPECT_EQ(layer.localBounds(), Box{});
}

TEST_F(ParticleTest, ReadsItsShareFromTheCurveWhenItFliesNowhere) {
    struct Case {
        EasingFunction easing;
        double share;
    };
    // Halfway through, outQuad gives 1 - (1 - 0.5)^2 = 0.75, so alpha is 0.25 and scale 0.250075.
    // With a range of 0 the share cannot come from the distance flown.
    for (const auto& [curve, expected] : {Case{easing::linear, 0.5}, Case{easing::outQuad, 0.75}}) {
        Emitter emitter = make({.maxRange = 0, .thickness = 4, .duration = 1000, .easing = curve});
        layer.dispose();
        emitter.emit(layer, {10, 10});
        layer.step(runtime.now() + 500);
        const Particle& particle = layer.particle(1);
        EXPECT_DOUBLE_EQ(particle.alpha, 1 - expected);
        // An end scale of 0 is kept just above it.
        EXPECT_NEAR(particle.scale, 1 - 0.9999 * expected, 1e-12);
        EXPECT_EQ(particle.position, (Vec2{10, 10}));
    }
}

TEST_F(ParticleTest, NeverPilesUpWhileEmittingForAWholeRun) {
    Emitter emitter = make({.maxRange = 50, .thickness = 4, .duration = 400});
    // 3000 frames at 30 a second last 100 s, or 250 flights of 400 ms, so particles that were
    // never removed would stand at 3000.
    for (int frame = 0; frame < 3000; ++frame) {
        emitter.emit(layer, {0, 0});
        runtime.runFrame(runtime.now() + FRAME_TIME);
    }
    // 400 ms of frames at 30 a second: thirteen in flight at most.
    EXPECT_LE(layer.count(), 13);
}

TEST_F(ParticleTest, FliesInItsEmissionAngle) {
    Emitter emitter = make();
    // Equal ends leave one possible direction, and -90 is stored as 270. With y pointing down that
    // is straight up, so half the time gives x = 0 and y = -distance / 2.
    emitter.setEmissionAngle(-90, -90);
    EXPECT_EQ(emitter.emissionAngle(), std::pair(270.0, 270.0));
    emitter.emit(layer, {0, 0});
    layer.step(runtime.now() + 500);
    const Particle& particle = layer.particle(1);
    EXPECT_NEAR(particle.position.x, 0, 1e-9);
    EXPECT_NEAR(particle.position.y, -particle.distance / 2, 1e-9);
    EXPECT_DOUBLE_EQ(particle.angle, 270 + 180);

    // The end lies below the start, so a full turn is added: 60 + 360 = 420, a span of 120 degrees
    // across zero.
    emitter.setEmissionAngle(300, 60);
    EXPECT_EQ(emitter.emissionAngle(), std::pair(300.0, 420.0));
}

TEST_F(ParticleTest, SizesAndShapesAsSet) {
    Emitter emitter =
        make({.maxRange = 10, .thickness = 5, .duration = 100, .type = ParticleKind::mask});
    // A mask without a name falls back to a square.
    EXPECT_EQ(emitter.type(), ParticleKind::square);
    // With a thickness of 5, a range of 10 is cut to 4, one less than the thickness.
    emitter.setThicknessRange(10);
    EXPECT_EQ(emitter.thicknessRange(), 4);

    // A range of 0 takes chance out of the size, and the fraction of 37.5 is dropped.
    emitter.setThickness(37.5);
    emitter.setThicknessRange(0);
    emitter.emit(layer, {});
    EXPECT_EQ(layer.particle(1).size, (Size{37, 37}));

    // A mask is the named frame, as wide as the size.
    emitter.setType(ParticleKind::mask, "star");
    // Leaving out the name keeps the one set before.
    emitter.setType(ParticleKind::mask);
    EXPECT_EQ(emitter.name(), "star");
    emitter.emit(layer, {});
    const Particle& star = layer.particle(2);
    EXPECT_EQ(star.source, sheet->frame(*particleFrame("star")));
    EXPECT_EQ(star.size, (Size{37, 74}));

    // Without a sheet the emitter can still be made, but its mask emits nothing, so the count
    // stays at the two particles from above.
    Emitter bare = *Emitter::create(display, random, nullptr,
                                    {.maxRange = 1,
                                     .thickness = 1,
                                     .duration = 100,
                                     .type = ParticleKind::mask,
                                     .name = "star"});
    bare.emit(layer, {});
    EXPECT_EQ(layer.count(), 2);
}

TEST_F(ParticleTest, ShiftsColoursTowardsTheVariation) {
    Emitter emitter = make();
    emitter.setColor(255, 255, 255);
    emitter.setVariationColor({200, 200, 255}, 1);
    for (int i = 0; i < 50; ++i)
        emitter.emit(layer, {});
    for (int i = 1; i <= layer.count(); ++i) {
        const Color color = layer.particle(i).color;
        // One share moves all channels together, so green equals red, and blue stays put because
        // both colours have 255 there.
        EXPECT_THAT(color.r, ::testing::AllOf(::testing::Ge(200), ::testing::Le(255)));
        EXPECT_EQ(color.g, color.r);
        EXPECT_EQ(color.b, 255);
    }

    layer.dispose();
    emitter.setColor({});
    emitter.setVariationColor({});
    for (int i = 0; i < 5; ++i)
        emitter.emit(layer, {});
    EXPECT_NE(layer.particle(1).color, layer.particle(2).color);
}

TEST_F(ParticleTest, PausedTimeIsNotFlightTime) {
    Emitter emitter = make();
    emitter.emit(layer, {});
    // 500 ms are flown before the pause and 500 remain after it at 2500, so the flight ends at
    // 3000: still there at 2990, gone at 3050.
    runUntil(500);
    layer.pause();
    runUntil(2500);
    layer.resume();
    runUntil(2990);
    EXPECT_EQ(layer.count(), 1);
    runUntil(3050);
    EXPECT_EQ(layer.count(), 0);
}

TEST_F(ParticleTest, StepsAThousandInAFractionOfAFrame) {
    // The 200 steps cover under 7 s of a 1000 s flight, so no particle finishes and every step
    // moves all thousand. The time spent is printed, not checked, so a slow machine does not fail
    // the test.
    Emitter emitter = make({.maxRange = 200, .thickness = 8, .duration = 1'000'000});
    emitter.setMovementType(Movement::sinusoidal);
    for (int i = 0; i < 1000; ++i)
        emitter.emit(layer, {});
    constexpr int STEPS = 200;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 1; i <= STEPS; ++i)
        layer.step(i * FRAME_TIME);
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(layer.count(), 1000);
    std::cout << "a step of 1000 particles takes " << spent.count() / STEPS << " ms\n";
}

} // namespace
} // namespace wobbletrek
