/*
 * Feeds frame times to the gesture hints and checks the movement of the hand and the rings sent
 * from its fingertip. The rings go to a recorder in place of real particles, so their number,
 * place and settings can be compared. Time moves on just when a test calls frames(), and the
 * counts of rings depend on the sum of those calls.
 */
#include "scenes/game/gesture_hints.h"
#include "scenes/game/screen_fixture.h"

#include <vector>

namespace wobbletrek::game::testing {
namespace {

/// Keeps where and how each ring was sent.
struct RingRecorder : ParticleSink {
    // No layer is made, as nothing is drawn here; the hints have to work without one.
    std::unique_ptr<DisplayObject> makeLayer() override { return nullptr; }
    // Copies the settings and the place, so a ring can be examined long after the call. The object
    // passed with them is ignored.
    void emit(const EmitterSettings& settings, DisplayObject&, Vec2 at) override {
        rings.push_back({settings, at});
    }
    struct Ring {
        EmitterSettings settings;
        Vec2 at;
    };
    std::vector<Ring> rings;
};

struct GestureHintsTest : ScreenTest {
    // Runs whole frames until at least span has passed, so it can overshoot by less than one
    // frame: with frames of 30 ms, a span of 500 would take 17 of them, or 510 ms. The clock
    // carries on from call to call.
    void frames(Millis span) {
        for (const Millis end = clock + span; clock < end;) {
            clock += FRAME_TIME;
            runtime.runFrame(clock);
        }
    }
    // Follows a pointer, so it must not be used once the hand has been removed from the stage.
    Image& handImage() { return *hand.hand(); }

    Millis clock = 0;
    RingRecorder recorder;
    // The hints take references to this hand and to the recorder, so both must stay declared
    // before them.
    GestureHand hand{display, stage(), runtime};
    GestureHints hints{runtime, display, hand, recorder};
};

TEST_F(GestureHintsTest, TheTouchHintTapsTwiceAPeriodAndRestartsFreshWhenStartedAgain) {
    const double H = CONTENT.height;
    hints.startAnimation("touch");
    frames(FRAME_TIME * 4);
    EXPECT_DOUBLE_EQ(handImage().getTransparency(), GestureHand::posAlpha);
    EXPECT_LT(handImage().getY(), 0.6 * H) << "the hand lifts for the first tap";
    frames(500);
    EXPECT_EQ(recorder.rings.size(), 2u) << "one ring for each tap";
    EXPECT_DOUBLE_EQ(handImage().getY(), 0.6 * H) << "and rests for the rest of the period";
    // The two taps fill just the beginning of a period: 1 s more brings no ring, and the next pair
    // comes within the 900 ms after that.
    frames(1000);
    EXPECT_EQ(recorder.rings.size(), 2u);
    frames(900);
    EXPECT_EQ(recorder.rings.size(), 4u) << "a new period taps again";

    const RingRecorder::Ring& ring = recorder.rings.front();
    EXPECT_EQ(ring.settings.particle, "ring");
    EXPECT_EQ(ring.settings.duration, 750);
    EXPECT_DOUBLE_EQ(ring.settings.thickness, 0.2 * CONTENT.width);
    EXPECT_LT(ring.at.y, handImage().getY()) << "rings start at the fingertip, at the top";

    // Started again in the middle of a period, it begins a fresh one.
    frames(300);
    recorder.rings.clear();
    // Counted while a hint is running, so the second start must reuse the listener and not add
    // another.
    const int listeners = runtime.listenerCount();
    hints.startAnimation("touch");
    frames(500);
    EXPECT_EQ(recorder.rings.size(), 2u);
    EXPECT_EQ(runtime.listenerCount(), listeners) << "one frame listener, however many starts";
}

TEST_F(GestureHintsTest, SwipeHintsStrokeAcrossAndTimedHintsStopByThemselves) {
    const double W = CONTENT.width;
    struct Case {
        const char* name;
        // Fractions of the screen's width at which the stroke begins and ends.
        double from, to;
    };
    for (const Case& c : {Case{"dashLeft", 0.75, 0.25}, Case{"dashRight", 0.25, 0.75}}) {
        SCOPED_TRACE(c.name);
        recorder.rings.clear();
        hints.startAnimation(c.name, 2000);
        frames(FRAME_TIME);
        EXPECT_NEAR(handImage().getX(), c.from * W, 0.05 * W);
        frames(480);
        EXPECT_NEAR(handImage().getX(), c.to * W, 0.05 * W);
        EXPECT_GE(recorder.rings.size(), 14u) << "a ring every frame of the stroke";
        const std::size_t stroke = recorder.rings.size();
        frames(400);
        EXPECT_EQ(recorder.rings.size(), stroke) << "the hand waits at the end of its stroke";
        // Together with the waits above this passes 2080 ms, beyond the 2000 ms the hint was
        // given.
        frames(1200);
        EXPECT_FALSE(hints.running());
        EXPECT_DOUBLE_EQ(handImage().getTransparency(), 0) << "home and clear";
        EXPECT_DOUBLE_EQ(handImage().getX(), W / 2);
    }
}

TEST_F(GestureHintsTest, AHintWithoutADurationOutlivesAnEarlierTimedOne) {
    hints.startAnimation("dashLeft", 1000);
    frames(300);
    hints.startAnimation("touch");
    // Goes far past the 1000 ms of the first hint, whose end must have been dropped when the
    // second one replaced it.
    frames(3000);
    EXPECT_TRUE(hints.running());
    EXPECT_EQ(hints.current(), Gesture::touch);
    hints.stopAnimation();
    EXPECT_FALSE(hints.running());
    EXPECT_FALSE(hints.current());
}

TEST_F(GestureHintsTest, UnknownOrEmptyNamesShowNothingAndAGoneHandIsLeftAlone) {
    hints.startAnimation("");
    EXPECT_FALSE(hints.running());
    hints.startAnimation("wave");
    frames(600);
    EXPECT_FALSE(hints.current());
    EXPECT_TRUE(recorder.rings.empty());
    hints.startAnimation("touch");
    // Takes the hand's picture away while its hint is still running. The frames and the stop that
    // follow must do without it, and no ring may be sent for it.
    stage().removeAll();
    frames(600);
    hints.stopAnimation();
    EXPECT_TRUE(recorder.rings.empty());
}

} // namespace
} // namespace wobbletrek::game::testing
