/*
 * Checks tweens and frame timers by running frames at chosen times and reading the target's
 * properties and the marks left by callbacks. A tween advances only when a frame runs, so the
 * distance between two frames decides whether it is seen starting, under way or finished. The last
 * test does the same for FrameTimers, which also act only on frames.
 */
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "shell/parameters.h"
#include "shell/transition.h"

#include <gtest/gtest.h>

#include <string>

namespace wobbletrek {
namespace {

struct TransitionTest : ::testing::Test {
    Runtime runtime;
    Transition transition{runtime};
    Owner owner;
    Rect box{Size{10, 10}};
    std::string heard;
    Millis clock = 0;

    Action note(char mark) {
        return owner.guarded([this, mark] { heard += mark; });
    }
    // Takes an absolute time, not a step, so a test can pick the exact progress of a tween.
    void frameAt(Millis time) { runtime.runFrame(clock = time); }
};

TEST_F(TransitionTest, MovesAlongTheCurveAndLandsOnTheEnd) {
    ASSERT_EQ(
        transition.to(box, {.time = 100, .x = 100, .onStart = note('s'), .onComplete = note('c')}),
        1);
    frameAt(50);
    EXPECT_DOUBLE_EQ(box.getX(), 50);
    EXPECT_EQ(heard, "s");
    frameAt(120);
    EXPECT_DOUBLE_EQ(box.getX(), 100);
    EXPECT_EQ(heard, "sc");
    EXPECT_EQ(transition.count(), 0);
}

TEST_F(TransitionTest, RefusesNoTimeAndClampsItsValues) {
    EXPECT_EQ(transition.to(box, {.time = 0, .x = 5}), std::nullopt);
    EXPECT_EQ(transition.to(box, {.time = -3, .x = 5}), std::nullopt);
    box.setTransparency(0.5);
    // Both tweens are over by 33. A scale of 0 lands on MIN_SCALE and an alpha of 1.5 on 1; the
    // second alpha has no effect because the older tween holds the property.
    transition.to(box, {.time = 10, .delay = -20, .xScale = 0, .alpha = 1.5});
    transition.to(box, {.time = 10, .alpha = -0.5});
    frameAt(33);
    EXPECT_DOUBLE_EQ(box.getXScale(), parameters::MIN_SCALE);
    EXPECT_DOUBLE_EQ(box.getTransparency(), 1);
}

TEST_F(TransitionTest, AShortTweenPastItsEndCallsOnlyOnComplete) {
    transition.to(box, {.time = 10, .y = 7, .onStart = note('s'), .onComplete = note('c')});
    // The first frame the tween sees is already past its end at 10, so onStart is skipped.
    frameAt(33);
    EXPECT_DOUBLE_EQ(box.getY(), 7);
    EXPECT_EQ(heard, "c");
}

TEST_F(TransitionTest, StartValuesAreReadWhenTheTweenIsMade) {
    box.setVisibility(false);
    box.setTransparency(0.8);
    // A hidden box counts as alpha 0 here, so halfway to 1 is 0.5; starting from 0.8 would give
    // 0.9.
    transition.to(box, {.time = 100, .alpha = 1});
    box.setVisibility(true);
    frameAt(50);
    EXPECT_DOUBLE_EQ(box.getTransparency(), 0.5);

    box.setX(0);
    // Made at 50, the tween starts at 250 and is half done at 300. It runs from the 0 read at its
    // making, giving 5; from 40 it would give 25.
    transition.to(box, {.time = 100, .delay = 200, .x = 10});
    box.setX(40);
    frameAt(300);
    EXPECT_DOUBLE_EQ(box.getX(), 5);
}

TEST_F(TransitionTest, TheOlderTweenWinsAProperty) {
    transition.to(box, {.time = 100, .x = 100});
    transition.to(box, {.time = 100, .x = -100});
    frameAt(50);
    EXPECT_DOUBLE_EQ(box.getX(), 50);
}

TEST_F(TransitionTest, ResetAndCancelAreSilentAndIdsGoOn) {
    const auto first = transition.to(
        box, {.time = 100, .delay = 500, .x = 1, .onStart = note('s'), .onComplete = note('c')});
    const auto second = transition.to(box, {.time = 100, .x = 1, .onComplete = note('d')});
    transition.cancel(*second);
    transition.reset();
    frameAt(1000);
    EXPECT_EQ(heard, "");
    EXPECT_EQ(runtime.lateFrame.count(), 0);
    // The two earlier ids stay used up, even after a reset.
    EXPECT_EQ(transition.to(box, {.time = 1, .x = 1}), *first + 2);
}

TEST_F(TransitionTest, ATweenMadeOnCompleteStartsNextFrame) {
    transition.to(box, {.time = 10, .x = 10, .onComplete = owner.guarded([this] {
                            transition.to(box, {.time = 100, .x = 110});
                        })});
    frameAt(33);
    EXPECT_DOUBLE_EQ(box.getX(), 10);
    // The new tween counts from the frame at 33, so at 83 it is halfway from 10 to 110.
    frameAt(83);
    EXPECT_DOUBLE_EQ(box.getX(), 60);
}

TEST_F(TransitionTest, ARemovedTargetStillCompletesOnTime) {
    Group root;
    Rect& doomed = root.add<Rect>(Size{4, 4});
    transition.to(doomed, {.time = 50, .x = 9, .onComplete = note('c')});
    doomed.removeSelf();
    runtime.settle();
    frameAt(60);
    EXPECT_EQ(heard, "c");
}

TEST(FrameTimers, FireOnceAFrameAndCountTheirFirings) {
    Runtime runtime;
    FrameTimers timers(runtime);
    Owner owner;
    std::vector<int> counts;
    const int id = timers.performAfterDelay(
        100, owner.guarded([&](const FrameTimerEvent& event) { counts.push_back(event.count); }));
    timers.performAfterDelay(100, owner.guarded([&] { counts.push_back(-1); }), 0);
    // Frames at 132, 231 and 330 meet due times of 100, 200 and 300. Counting afresh from each
    // late firing would allow only two, at 132 and 264. The timer given 0 repeats never adds its
    // -1.
    for (Millis time = 0; time <= 330; time += 33)
        runtime.runFrame(time);
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));

    timers.pause(id);
    // Paused time does not count: 1033 is long past the next due time of 400, yet nothing fires
    // until the frame at 1200.
    runtime.runFrame(1000);
    timers.resume(id);
    runtime.runFrame(1033);
    EXPECT_EQ(counts.size(), 3u);
    runtime.runFrame(1200);
    EXPECT_EQ(counts.size(), 4u);
    timers.cancel(id);
    runtime.runFrame(2000);
    EXPECT_EQ(counts.size(), 4u);
    EXPECT_EQ(timers.count(), 0);
}

} // namespace
} // namespace wobbletrek
