/*
 * Checks the engine's small building blocks: signals, owners, timers, the order of a frame,
 * rounding, random numbers and easing curves. The tests of order let each callback append a letter
 * to a string, so one comparison shows who was called, how often and in what order. Callbacks are
 * wrapped by an Owner, and go dead when it is revoked or destroyed.
 */
#include "engine/core/easing.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wobbletrek {
namespace {

TEST(Signal, ListenersMayAddCancelAndDestroyDuringAnEvent) {
    Signal<void()> signal;
    Owner owner;
    auto doomed = std::make_unique<Owner>();
    Listener first, second;
    std::string heard;

    // The first event gives "ad": b is cancelled and c's owner destroyed before their turn, and n,
    // added during the event, waits for the next. The second gives "dn", which leaves two
    // listeners.
    first = signal.add(owner.guarded([&] {
        heard += 'a';
        first.cancel();
        second.cancel();
        doomed.reset();
        signal.add(owner.guarded([&] { heard += 'n'; }));
    }));
    second = signal.add(owner.guarded([&] { heard += 'b'; }));
    signal.add(doomed->guarded([&] { heard += 'c'; }));
    signal.add(owner.guarded([&] { heard += 'd'; }));

    signal.emit();
    signal.emit();
    EXPECT_EQ(heard, "addn");
    EXPECT_EQ(signal.count(), 2);
}

TEST(Signal, MayBeDestroyedByItsOwnListener) {
    auto signal = std::make_unique<Signal<void()>>();
    Owner owner;
    // The signal is destroyed in the middle of its own emit(), which must then end without
    // touching it or calling the second listener.
    signal->add(owner.guarded([&] { signal.reset(); }));
    signal->add(owner.guarded([] { ADD_FAILURE() << "called after the signal was gone"; }));
    signal->emit();
}

TEST(Signal, TheFirstTrueHandlesTheEvent) {
    Signal<bool(int)> signal;
    Owner owner;
    int reachedLast = 0;
    signal.add(owner.guarded([](int value) { return value == 1; }));
    // Never true, as it counts up from 1. It is reached only by the event with 2, since the first
    // listener handles the 1.
    signal.add(owner.guarded([&] { return ++reachedLast < 0; }));
    EXPECT_TRUE(signal.emit(1));
    EXPECT_FALSE(signal.emit(2));
    EXPECT_EQ(reachedLast, 1);
}

TEST(Owner, RevokingEndsOnlyWhatWasGivenOutBefore) {
    Owner owner;
    const Weak<Owner> handle = owner;
    const Action before = owner.guarded([] {});
    owner.revoke();
    const Action after = owner.guarded([] {});
    EXPECT_FALSE(handle);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
}

TEST(Timers, FireInOrderPauseRepeatAndLeaveNothingBehind) {
    Runtime runtime;
    Owner owner;
    std::string heard;
    const auto say = [&](char letter) { return owner.guarded([&, letter] { heard += letter; }); };

    // Added before a but due after it: timers fire by due time, not in the order they were added.
    runtime.timers.performWithDelay(90, say('b'));
    runtime.timers.performWithDelay(80, say('a'), 2);
    runtime.timers.performWithDelay(10, say('x')).cancel();
    Timer paused = runtime.timers.performWithDelay(50, say('p'));
    paused.pause();

    runtime.runFrame(100);
    // Paused at once, p still has its 50 ms to go and falls due at 150. Frame 149 is just too
    // early; frame 200 calls p, then the second a.
    paused.resume();
    runtime.runFrame(149);
    EXPECT_EQ(heard, "ab");
    runtime.runFrame(200);
    runtime.runFrame(900);
    EXPECT_EQ(heard, "abpa");
    EXPECT_EQ(runtime.timers.count(), 0);
}

TEST(Runtime, AFrameRunsInOrderAndDeferredWorkFollowsItsDispatch) {
    Runtime runtime;
    Owner owner;
    std::string heard;
    const auto say = [&](char letter) { return owner.guarded([&, letter] { heard += letter; }); };
    runtime.lateFrame.add(say('L'));
    // Added ahead of F, yet d comes after it: deferred work waits until the whole dispatch is
    // over.
    runtime.enterFrame.add(owner.guarded([&] { runtime.defer(say('d')); }));
    runtime.enterFrame.add(say('F'));
    runtime.timers.performWithDelay(1, say('T'));
    runtime.poll.add(say('P'));
    runtime.runFrame(FRAME_TIME);
    EXPECT_EQ(heard, "PTFdL");
}

TEST(Math, RoundsHalvesUpAndFloorsRemainders) {
    EXPECT_EQ(math::round(-2.5), -2);
    EXPECT_EQ(math::round(5.5), 6);
    // Adding 0.5 and flooring would give 1 here, and 4503599627370498 below, because the sum
    // itself is rounded.
    EXPECT_EQ(math::round(0.49999999999999994), 0);
    EXPECT_EQ(math::round(4503599627370497.0), 4503599627370497.0);
    EXPECT_EQ(math::mod(-1, 24), 23);
    EXPECT_EQ(math::mod(-90.5, 360), 269.5);
}

TEST(Random, ReachesBothBoundsAndCutsTheirFractions) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(random.random(-1.9, 2.9));
    // Fractions are cut towards zero: -1.9 becomes -1, where flooring would give -2.
    EXPECT_EQ(seen, (std::set{-1, 0, 1, 2}));
}

TEST(Easing, EveryCurveRunsFromBeginToEnd) {
    using namespace easing;
    // The arguments are time, duration, start and change, so a curve from 10 with a change of 50
    // ends at 60.
    for (const EasingFunction curve :
         {linear, inQuad, outQuad, inOutQuad, inExpo, outExpo, inOutExpo, easeIn, easeOut,
          easeInOut, inBack, outBack, outBounce, inOutElastic}) {
        EXPECT_NEAR(curve(0, 400, 10, 50), 10, 1e-9);
        EXPECT_NEAR(curve(400, 400, 10, 50), 60, 1e-9);
    }
    EXPECT_GT(outBack(0.7, 1, 0, 1), 1);
    // The low point between two bounces.
    EXPECT_NEAR(outBounce(1.5, 2.75, 0, 1), 0.75, 1e-9);
}

} // namespace
} // namespace wobbletrek
