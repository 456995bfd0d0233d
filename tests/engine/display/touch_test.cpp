/*
 * Touches are sent straight into the stage, and each listener adds its letter to a string, so the
 * string shows who heard a touch and in what order. The tests follow a touch through overlapping
 * groups, hidden objects, masks, focus, removals made during the dispatch, and shapes that do not
 * fill their box. A listener answering true ends the journey; false passes the touch on.
 */
#include "fixture.h"

#include <string>

namespace wobbletrek {
namespace {

using testing::DisplayTest;

struct Touches : DisplayTest {
    // The touch starts where it is and has id 1, so successive calls belong to the same finger
    // unless a test changes the id.
    TouchEvent at(double x, double y, TouchEvent::Phase phase = TouchEvent::Phase::began) {
        return {.phase = phase, .position = {x, y}, .start = {x, y}, .id = 1};
    }
    /// Writes down the name of each object that hears a touch; `answer` says if it handles it.
    void listen(DisplayObject& object, std::string name, bool answer = false) {
        object.touch.add(owner.guarded([this, name, answer](const TouchEvent& event) {
            heard += name;
            // Kept to show that the event names the object being told, not the one first hit.
            lastTarget = event.target;
            return answer;
        }));
    }
    Owner owner;
    std::string heard;
    DisplayObject* lastTarget = nullptr;
};

TEST_F(Touches, TravelFrontToBackAndUpTheGroupsUntilHandled) {
    Group& back = display.newGroup(stage());
    Group& front = display.newGroup(stage());
    Rect& low = display.newRect(back, 0, 0, 100, 100);
    Rect& high = display.newRect(front, 0, 0, 100, 100);
    listen(low, "L");
    listen(back, "B");
    listen(high, "H");
    listen(front, "F");
    listen(stage(), "S");

    EXPECT_FALSE(stage().dispatchTouch(at(50, 50)));
    // The front group comes first, its child before itself, then the back group in the same way,
    // and the stage last.
    EXPECT_EQ(heard, "HFLBS");

    heard.clear();
    // This is a second listener on the same group. Both run in the order added, and the handled
    // answer then keeps the stage from hearing.
    listen(back, "b", true);
    EXPECT_TRUE(stage().dispatchTouch(at(50, 50)));
    EXPECT_EQ(heard, "HFLBb");
    EXPECT_EQ(lastTarget, &back);

    heard.clear();
    EXPECT_FALSE(stage().dispatchTouch(at(300, 300)));
    // Outside both rectangles their groups hear nothing, but the stage hears a touch wherever it
    // lands.
    EXPECT_EQ(heard, "S");
}

TEST_F(Touches, PassHiddenAndClearObjectsUnlessHitTestable) {
    Rect& under = display.newRect(stage(), 0, 0, 100, 100);
    Rect& hidden = display.newRect(stage(), 0, 0, 100, 100);
    Group& clearGroup = display.newGroup(stage());
    Rect& inClear = display.newRect(clearGroup, 0, 0, 100, 100);
    listen(under, "U");
    listen(hidden, "H");
    listen(inClear, "C");
    hidden.setVisibility(false);
    // The rectangle inside is itself opaque; it is passed over because its group is clear.
    clearGroup.setTransparency(0);

    stage().dispatchTouch(at(10, 10));
    EXPECT_EQ(heard, "U");

    heard.clear();
    // Hit testing can be turned on without making an object visible, so the same touch now reaches
    // all three, the last made first.
    hidden.setHitTestable(true);
    clearGroup.setHitTestable(true);
    stage().dispatchTouch(at(10, 10));
    EXPECT_EQ(heard, "CHU");
}

TEST_F(Touches, HonourNestedMasksAndTheirEdges) {
    // White in the middle 10 x 10 of 20 x 20, black around it.
    write("window.png", testing::picture(20, 20, [](int x, int y) {
              const bool white = x >= 5 && x < 15 && y >= 5 && y < 15;
              return std::array<std::uint8_t, 4>{std::uint8_t(white ? 255 : 0),
                                                 std::uint8_t(white ? 255 : 0),
                                                 std::uint8_t(white ? 255 : 0), 255};
          }));
    const Mask window = display.newMask("window.png");
    ASSERT_TRUE(window);

    Group& outer = display.newGroup(stage());
    outer.setPosition(100, 100);
    Rect& big = display.newRect(outer, -50, -50, 100, 100);
    listen(big, "R");
    big.setMask(window);
    big.setMaskScale(2); // white from -10 to 10 around the rectangle's centre, edges at +-20

    struct Case {
        Vec2 point;
        bool hit;
    };
    // Offsets from the centre at (100, 100): 0 and 8 lie in the white, 15 in the black border, and
    // 30 past the mask's edge though still within the rectangle. Outside the mask counts as
    // hidden.
    for (const Case& c : {Case{{100, 100}, true}, Case{{108, 92}, true}, Case{{115, 100}, false},
                          Case{{130, 100}, false}}) {
        heard.clear();
        stage().dispatchTouch(at(c.point.x, c.point.y));
        EXPECT_EQ(heard == "R", c.hit) << c.point.x << "," << c.point.y;
    }

    // The group's own mask, moved right by 8: only where both show does the touch land.
    outer.setMask(window);
    // Unscaled, this mask is white from -5 to 5, and moving it by 8 shows x from 103 to 113. The
    // rectangle's own mask shows 90 to 110, so 104 passes both and 97 only the inner one.
    outer.setMaskX(8);
    for (const Case& c : {Case{{104, 100}, true}, Case{{97, 100}, false}}) {
        heard.clear();
        stage().dispatchTouch(at(c.point.x, c.point.y));
        EXPECT_EQ(heard == "R", c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST_F(Touches, FocusSendsTheRestOfATouchToOneObjectUntilItEnds) {
    Rect& button = display.newRect(stage(), 0, 0, 10, 10);
    Rect& elsewhere = display.newRect(stage(), 100, 100, 10, 10);
    listen(elsewhere, "E");
    button.touch.add(owner.guarded([&](const TouchEvent& event) {
        heard += "B";
        if (event.phase == TouchEvent::Phase::began)
            stage().setFocus(&button, event.id);
        return true;
    }));

    stage().dispatchTouch(at(5, 5));
    stage().dispatchTouch(at(105, 105, TouchEvent::Phase::moved));
    TouchEvent other = at(105, 105);
    other.id = 2;
    stage().dispatchTouch(other); // another finger is not held
    stage().dispatchTouch(at(105, 105, TouchEvent::Phase::ended));
    stage().dispatchTouch(at(105, 105)); // the focus ended with the touch
    // In order: the start on the button, the move sent to it by focus, the second finger going
    // where it lands, the end still sent to the button, and a new touch free to reach the other
    // rectangle.
    EXPECT_EQ(heard, "BBEBE");
}

TEST_F(Touches, ListenersMayRemoveObjectsListenersAndOwnersOnTheWay) {
    Group& group = display.newGroup(stage());
    Rect& under = display.newRect(group, 0, 0, 10, 10);
    Rect& top = display.newRect(group, 0, 0, 10, 10);
    // Held by pointer so that a listener can destroy it in the middle of a dispatch.
    auto doomed = std::make_unique<Owner>();
    // Declared ahead of the listener it will hold, because that listener cancels itself through it
    // while running.
    Listener own;
    listen(under, "U");
    // The top removes itself and the owner of the next listener, then declines; its group, which
    // hears it next, removes itself and so the object beneath.
    own = top.touch.add(owner.guarded([&] {
        heard += "T";
        own.cancel();
        top.removeSelf();
        doomed.reset();
        return false;
    }));
    // The string is not empty after the addition, so this notes the call and declines the touch in
    // one expression.
    top.touch.add(doomed->guarded([&] { return (heard += "X").empty(); }));
    group.touch.add(owner.guarded([&] {
        heard += "G";
        group.removeSelf();
        return false;
    }));
    stage().touch.add(owner.guarded([&] { return (heard += "S").empty(); }));

    stage().dispatchTouch(at(5, 5));
    // Frees the objects removed on the way, once the dispatch is over.
    runtime.settle();
    // X is silent because its owner is gone, and U because its group was removed before its turn.
    // The stage still hears the touch that nobody handled.
    EXPECT_EQ(heard, "TGS");
    EXPECT_EQ(stage().numChildren(), 0);

    heard.clear();
    stage().dispatchTouch(at(5, 5));
    EXPECT_EQ(heard, "S");
}

TEST_F(Touches, RoundedCornersAndLinesHitWhereTheyAre) {
    Rect& round = display.newCircle(stage(), 50, 50, 10);
    listen(round, "C");
    Line& line = display.newLine(stage(), {200, 200}, {300, 200});
    line.setStrokeWidth(6);
    listen(line, "L");
    // The circle's radius is 10: (50, 41) is 9 from the centre, while (58, 58) is about 11.3 away,
    // inside the box but outside the circle. The line is 6 thick, so it reaches 3 to each side:
    // 202 hits and 205 misses.
    for (const auto& [point, expected] : std::initializer_list<std::pair<Vec2, const char*>>{
             {{50, 41}, "C"}, {{58, 58}, ""}, {{250, 202}, "L"}, {{250, 205}, ""}}) {
        heard.clear();
        stage().dispatchTouch(at(point.x, point.y));
        EXPECT_EQ(heard, expected) << point.x << "," << point.y;
    }
}

} // namespace
} // namespace wobbletrek
