/*
 * Draws small scenes into a canvas that records its calls, then checks what arrived: how many
 * shapes, in which order, and with what place, opacity, blend mode and masks. The tests share the
 * display fixture, whose stage is 480 x 320 units.
 */
#include "fixture.h"
#include "recording_canvas.h"

namespace wobbletrek {
namespace {

using testing::DisplayTest;
using testing::Drawn;
using testing::RecordingCanvas;

using Drawing = DisplayTest;

TEST_F(Drawing, ComposesPlaceAlphaAndBlendDownTheTree) {
    Group& outer = display.newGroup(stage());
    outer.setPosition(100, 50);
    outer.setTransparency(0.5);
    Group& inner = display.newGroup(outer);
    inner.scale(2);
    inner.setTransparency(0.5);
    inner.setBlendMode(BlendMode::multiply);
    Rect& rect = display.newRect(inner, 0, 0, 10, 10);
    rect.setTransparency(0.8);
    rect.setColor(Paint({255, 0, 0}, {0, 0, 255}, GradientDirection::left));
    rect.setStrokeWidth(2);

    RecordingCanvas canvas;
    stage().draw(canvas);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    const Drawn& fill = canvas.drawn[0];
    EXPECT_EQ(fill.kind, Drawn::Kind::rect);
    // Opacities multiply down the tree: 0.5 x 0.5 x 0.8 = 0.2.
    EXPECT_DOUBLE_EQ(fill.alpha, 0.2);
    EXPECT_EQ(fill.blend, BlendMode::multiply);
    // The centre (5, 5) is doubled by the inner group and moved by the outer one: (100 + 10, 50 +
    // 10).
    EXPECT_EQ(fill.center(), (Vec2{110, 60}));
    EXPECT_EQ(fill.paint.direction, GradientDirection::left);
    EXPECT_EQ(canvas.drawn[1].kind, Drawn::Kind::rectOutline);
}

TEST_F(Drawing, SkipsWhatIsHiddenClearOrWhollyOffTheScreen) {
    display.newRect(stage(), 0, 0, 10, 10).setVisibility(false);
    display.newRect(stage(), 0, 0, 10, 10).setTransparency(0);
    Group& hidden = display.newGroup(stage());
    display.newRect(hidden, 0, 0, 10, 10);
    hidden.setVisibility(false);
    display.newRect(stage(), 500, 0, 10, 10);                 // right of the screen
    display.newRect(stage(), -20, -20, 10, 10);               // above and left
    display.newRect(stage(), 475, 315, 10, 10);               // overlaps the corner: drawn
    Rect& turned = display.newRect(stage(), 490, 100, 40, 4); // turned into the screen
    turned.setReferencePoint(ReferencePoint::centerLeft);
    // Unturned it spans 490 to 530, off the screen. Half a turn about its left edge brings it to
    // 450 to 490, so the test for being off screen has to use the turned shape.
    turned.setAngle(180);

    RecordingCanvas canvas;
    stage().draw(canvas);
    EXPECT_EQ(canvas.drawn.size(), 2u);
    // Only the two shapes off the screen count as skipped, not the hidden or clear ones.
    EXPECT_EQ(stage().skippedCount(), 2);
}

TEST_F(Drawing, HandsOverTheMaskStackOutermostFirst) {
    write("mask.png", testing::plain(4, 4, {255, 255, 255, 255}));
    const Mask mask = display.newMask("mask.png");
    Group& group = display.newGroup(stage());
    group.setPosition(100, 100);
    group.setMask(mask);
    Rect& inner = display.newRect(group, 0, 0, 10, 10);
    inner.setMask(mask);
    inner.setMaskX(3);
    display.newRect(group, 0, 0, 10, 10);
    display.newRect(stage(), 0, 0, 10, 10);

    RecordingCanvas canvas;
    stage().draw(canvas);
    ASSERT_EQ(canvas.drawn.size(), 3u);
    // The group's mask comes first, then the rectangle's own. Its sibling has only the group's,
    // and the shape outside the group none.
    ASSERT_EQ(canvas.drawn[0].masks.size(), 2u);
    EXPECT_EQ(canvas.drawn[1].masks.size(), 1u);
    EXPECT_TRUE(canvas.drawn[2].masks.empty());
    // The group's mask centre sits on its origin: content (100, 100) is mask pixel (2, 2).
    const Vec2 pixel = canvas.drawn[0].masks[0].contentToPixels.apply({100, 100});
    EXPECT_NEAR(pixel.x, 2, 1e-9);
    EXPECT_NEAR(pixel.y, 2, 1e-9);
    // The rectangle's centre is at (5, 5) of the group, its mask 3 units further right.
    const Vec2 inners = canvas.drawn[0].masks[1].contentToPixels.apply({108, 105});
    EXPECT_NEAR(inners.x, 2, 1e-9);
    EXPECT_NEAR(inners.y, 2, 1e-9);
    EXPECT_EQ(canvas.drawn[0].masks[1].image, mask.get());
}

TEST_F(Drawing, TheOverlayComesLast) {
    // Made first but drawn last. The overlay is no child of the stage's own list, so numChildren()
    // counts just the other rectangle.
    display.newRect(stage().overlay(), 0, 0, 10, 10).setColor(BLACK);
    display.newRect(stage(), 0, 0, 10, 10);
    RecordingCanvas canvas;
    stage().draw(canvas);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[1].paint, Paint(BLACK));
    EXPECT_EQ(stage().numChildren(), 1);
}

} // namespace
} // namespace wobbletrek
