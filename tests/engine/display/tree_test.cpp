/*
 * Objects are built on a bare stage, and the tests check their geometry, their order among
 * siblings, and what is left after removal. The geometry cases use numbers that can be worked out
 * by hand, with y growing downwards. The removal case depends on settle, which frees removed
 * objects only when it is called.
 */
#include "fixture.h"

#include <gmock/gmock.h>

namespace wobbletrek {
namespace {

using testing::DisplayTest;
using ::testing::ElementsAre;

// Turning goes through sines and cosines, so points are compared with a small tolerance.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

using Tree = DisplayTest;

TEST_F(Tree, AReferencePointKeepsThePictureAndMovesThePosition) {
    struct Case {
        ReferencePoint point;
        Vec2 position;
    };
    // A 40 x 20 rectangle whose box spans (10, 20) to (50, 40).
    for (const Case& c :
         {Case{ReferencePoint::center, {30, 30}}, Case{ReferencePoint::topLeft, {10, 20}},
          Case{ReferencePoint::topCenter, {30, 20}}, Case{ReferencePoint::topRight, {50, 20}},
          Case{ReferencePoint::centerRight, {50, 30}}, Case{ReferencePoint::bottomRight, {50, 40}},
          Case{ReferencePoint::bottomCenter, {30, 40}}, Case{ReferencePoint::bottomLeft, {10, 40}},
          Case{ReferencePoint::centerLeft, {10, 30}}}) {
        Rect& rect = display.newRect(stage(), 10, 20, 40, 20);
        rect.setReferencePoint(c.point);
        expectNear(rect.getPosition(), c.position);
        // The position has moved to the new reference point, but the rectangle still covers the
        // same area.
        const Box box = rect.contentBounds();
        EXPECT_EQ(box, (Box{10, 20, 40, 20}));

        // Scaling and turning act about the reference point: it stays put.
        rect.scale(2);
        rect.setAngle(90);
        expectNear(rect.localToContent(rect.contentToLocal(c.position)), c.position);
        rect.removeSelf();
    }
}

TEST_F(Tree, AGroupAnchorsAtItsContentAsItStandsWhenAsked) {
    Group& group = display.newGroup(stage());
    display.newRect(group, 100, 50, 60, 40); // spans (100, 50) to (160, 90)
    group.setReferencePoint(ReferencePoint::bottomLeft);
    // The bottom left of the content, not the group's own origin, becomes the position.
    expectNear(group.getPosition(), {100, 90});
    EXPECT_EQ(group.contentBounds(), (Box{100, 50, 60, 40}));

    // Later content does not move the anchor.
    display.newRect(group, 0, 0, 10, 10);
    group.setPosition(0, 320);
    group.scale(0.5);
    // The old anchor, (100, 90) in the group's coordinates, is what setPosition moved to (0, 320),
    // although the group's content now begins at (0, 0).
    expectNear(group.localToContent({100, 90}), {0, 320});
    // Width and height span both rectangles, 0 to 160 and 0 to 90, and leave the scale of 0.5 out.
    EXPECT_EQ(group.getWidth(), 160);
    EXPECT_EQ(group.getHeight(), 90);

    group.setAngle(90);
    // A quarter turn clockwise about the anchor: what was to its right now lies below it.
    expectNear(group.localToContent({120, 90}), {0, 330});
}

TEST_F(Tree, InsertPlacesAndMovesChildren) {
    Group& a = display.newGroup(stage());
    Group& b = display.newGroup(stage());
    Rect& one = display.newRect(a, 0, 0, 1, 1);
    Rect& two = display.newRect(a, 0, 0, 1, 1);
    Rect& three = display.newRect(a, 0, 0, 1, 1);
    const auto order = [](const Group& group) { return group.children(); };

    // Places count from 1 at the back. The object is already in the group, so it is moved and not
    // added twice.
    a.insert(1, three);
    EXPECT_THAT(order(a), ElementsAre(&three, &one, &two));
    // Without a place the object goes to the top.
    a.insert(three);
    EXPECT_THAT(order(a), ElementsAre(&one, &two, &three));
    two.toBack();
    EXPECT_THAT(order(a), ElementsAre(&two, &one, &three));
    two.toFront();
    EXPECT_THAT(order(a), ElementsAre(&one, &three, &two));
    // A place past the end is taken as the top, also within the same group.
    a.insert(99, one);
    EXPECT_THAT(order(a), ElementsAre(&three, &two, &one));

    b.insert(2, one); // to another group; a place past the end is the top
    EXPECT_THAT(order(a), ElementsAre(&three, &two));
    EXPECT_THAT(order(b), ElementsAre(&one));
    EXPECT_EQ(one.parent(), &b);

    // A group does not go into itself or its own content.
    Group& inner = display.newGroup(a);
    // Either insert would make a loop in the tree, so both are ignored and the parent stays as it
    // was.
    inner.insert(a);
    EXPECT_EQ(a.parent(), &stage());
    a.insert(a);
    EXPECT_EQ(a.parent(), &stage());
}

TEST_F(Tree, RemovedObjectsEndButLiveUntilTheDispatchUnwinds) {
    Group& group = display.newGroup(stage());
    Rect& rect = display.newRect(group, 0, 0, 10, 10);
    Group& nested = display.newGroup(group);
    Rect& deep = display.newRect(nested, 0, 0, 1, 1);
    // Weak handles turn empty on removal, so they tell that an object has ended even while its
    // memory is still there.
    Weak<Rect> rectHandle(rect), deepHandle(deep);
    Weak<Group> groupHandle(group);
    Owner owner;
    int heard = 0;
    deep.touch.add(owner.guarded([&] { return ++heard > 0; }));

    // Removes by place: 1 is the rectangle, which leaves the nested group as the only child.
    group.remove(1);
    EXPECT_FALSE(rectHandle);
    EXPECT_EQ(group.numChildren(), 1);
    group.removeSelf();
    EXPECT_FALSE(groupHandle);
    EXPECT_FALSE(deepHandle);
    EXPECT_EQ(stage().numChildren(), 0);
    // Not freed yet: the dispatch that removed them may still be reading them.
    EXPECT_EQ(deep.getWidth(), 1);
    // Removal drops the listeners at once, all the way down: this rectangle sits two groups below
    // the stage.
    EXPECT_EQ(deep.touch.count(), 0);
    // From here on the references to the removed objects must not be used.
    runtime.settle();

    Group& more = display.newGroup(stage());
    display.newRect(more, 0, 0, 1, 1);
    display.newRect(more, 0, 0, 1, 1);
    more.removeAll();
    EXPECT_EQ(more.numChildren(), 0);
    runtime.settle();
    EXPECT_EQ(heard, 0);
}

TEST_F(Tree, VisibilityAndTransparencyReadAsTheGameExpects) {
    Rect& rect = display.newRect(stage(), 0, 0, 1, 1);
    rect.setTransparency(0.5);
    rect.setVisibility(false);
    // Hidden reads as fully clear, but the 0.5 is kept and comes back when the object is shown
    // again.
    EXPECT_EQ(rect.getTransparency(), 0);
    EXPECT_FALSE(rect.getVisibility());
    rect.setVisibility(true);
    EXPECT_EQ(rect.getTransparency(), 0.5);
    rect.setTransparency(0);
    // It works the other way too: fully clear reads as not visible.
    EXPECT_FALSE(rect.getVisibility());
}

TEST_F(Tree, ShapesMeasureAsMade) {
    Rect& circle = display.newCircle(stage(), 50, 60, 8);
    EXPECT_EQ(circle.getWidth(), 16);
    // A circle's position is its centre, and its width is twice the radius.
    EXPECT_EQ(circle.getPosition(), (Vec2{50, 60}));
    EXPECT_TRUE(circle.isCircle());
    Line& line = display.newLine(stage(), {10, 10}, {40, 0});
    EXPECT_EQ(line.getPosition(), (Vec2{10, 10}));
    // A line's position is its first point, while its bounds are put in order: this one rises from
    // y = 10 to 0, so the box starts at y = 0 with a height of 10.
    EXPECT_EQ(line.contentBounds(), (Box{10, 0, 30, 10}));
}

} // namespace
} // namespace wobbletrek
