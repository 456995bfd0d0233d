/*
 * Sprites cut from a four-frame strip are played by running frames at chosen times, and the events
 * they send are collected as words in one string. Times given to frameAt are absolute, so each
 * test moves the clock forward and then reads the frame, the source box and the events so far.
 */
#include "fixture.h"

#include <string>

namespace wobbletrek {
namespace {

using testing::DisplayTest;

struct Sprites : DisplayTest {
    Sprites() {
        write("strip.png", testing::plain(40, 10, {255, 255, 255, 255}));
        // The fourth frame is only 5 high, which lets a test recognise it by the sprite's height.
        sheet = display.newImageSheet(
            "strip.png", {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}, {30, 0, 10, 5}});
    }
    void frameAt(Millis time) { runtime.runFrame(time); }
    void listen(Sprite& sprite) {
        sprite.animation.add(owner.guarded([this](const SpriteEvent& event) {
            // Indexed by the phase's number, so the order must match the enumeration's.
            const char* names[] = {"began", "next", "loop", "ended"};
            events += std::string(names[static_cast<int>(event.phase)]) + ' ';
        }));
    }
    ImageSheet sheet;
    Owner owner;
    std::string events;
};

TEST_F(Sprites, PlayRunsTheSequenceItsLoopsAndEnds) {
    Sprite& sprite =
        display.newSprite(stage(), sheet,
                          {{.name = "idle", .frames = {1}, .time = 100},
                           {.name = "run", .frames = {2, 3}, .time = 200, .loopCount = 2}});
    listen(sprite);
    EXPECT_EQ(sprite.sequence(), "idle");
    sprite.setSequence("nonesuch");
    EXPECT_EQ(sprite.sequence(), "idle");
    sprite.setSequence("run");
    EXPECT_EQ(sprite.source(), (Box{10, 0, 10, 10}));
    sprite.play();
    frameAt(50);
    EXPECT_EQ(events, "began ");
    frameAt(100);
    EXPECT_EQ(sprite.frame(), 2);
    EXPECT_EQ(sprite.source(), (Box{20, 0, 10, 10}));
    frameAt(200);
    EXPECT_EQ(sprite.frame(), 1);
    // Two frames in 200 ms last 100 ms each, and two loops end at 400. The jump from 200 to 450
    // skips the change due at 300, so only "ended" is sent and the sprite rests on its last frame.
    frameAt(450);
    EXPECT_EQ(events, "began next loop ended ");
    EXPECT_FALSE(sprite.isPlaying());
    EXPECT_EQ(sprite.frame(), 2);
}

TEST_F(Sprites, PauseAndResumeShiftTheTimeBase) {
    Sprite& sprite =
        display.newSprite(stage(), sheet, {{.name = "all", .frames = {1, 2, 3, 4}, .time = 400}});
    sprite.play();
    frameAt(150);
    EXPECT_EQ(sprite.frame(), 2);
    sprite.pause();
    frameAt(5000);
    EXPECT_EQ(sprite.frame(), 2);
    sprite.resume();
    // The sprite was paused at 150 and resumed at 5000, so 5049 counts as 199, still in the second
    // 100 ms, and 5060 counts as 210, in the third.
    frameAt(5049);
    EXPECT_EQ(sprite.frame(), 2);
    frameAt(5060);
    EXPECT_EQ(sprite.frame(), 3);
    EXPECT_EQ(sprite.getHeight(), 10);
    frameAt(5160);
    EXPECT_EQ(sprite.getHeight(), 5); // the fourth frame is shorter

    // Resume does not start a sprite that was not playing.
    sprite.setSequence("all");
    sprite.pause();
    sprite.resume();
    EXPECT_FALSE(sprite.isPlaying());
}

TEST_F(Sprites, AListenerMayRemoveItsSprite) {
    Sprite& sprite =
        display.newSprite(stage(), sheet, {{.name = "all", .frames = {1, 2}, .time = 100}});
    Weak<Sprite> handle(sprite);
    sprite.animation.add(owner.guarded([&](const SpriteEvent& event) {
        // The first event removes the sprite while it is still sending. The frames at 60 and 120
        // must then add nothing, and the weak handle must read as empty.
        events += "x";
        event.target->removeSelf();
    }));
    sprite.play();
    frameAt(60);
    frameAt(120);
    EXPECT_EQ(events, "x");
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace wobbletrek
