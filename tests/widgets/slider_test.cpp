#include "fixture.h"
#include "widgets/button.h"
#include "widgets/slider.h"

#include <memory>

namespace wobbletrek {
namespace {

using Phase = TouchEvent::Phase;

/// Writes down what the slider asks of it: "+2" activated, "-2" deactivated, "u2" updated.
struct Visual : SlideContent {
    Visual(Display& display, std::string& journal, int id, BlockStatus status)
        : journal_(journal), id_(id), status_(status) {
        // A square of 100 centred on the visual's origin, which gives it a body to be seen and
        // touched.
        display.newRect(*this, -50, -50, 100, 100);
    }
    void activate() override { journal_ += "+" + std::to_string(id_); }
    void deactivate() override { journal_ += "-" + std::to_string(id_); }
    void update() override { journal_ += "u" + std::to_string(id_); }
    std::string& journal_;
    int id_;
    BlockStatus status_;
};

/// A 480 by 320 content area: the centre lies at 240, the tap zones beyond 408 and below 72.
struct Sliders : testing::WidgetTest {
    Slider& make(SliderOptions options = {.lazy = false}) {
        return stage().add<Slider>(kit, options);
    }
    // The id goes into built when the content function runs, not when the block is added, so the
    // list shows what was built, in which order and how often.
    SlideBlock block(int id, BlockStatus status = BlockStatus::available) {
        return {.status = status, .getContent = owner.guarded([this, id](BlockStatus shown) {
                    built.push_back(id);
                    return std::unique_ptr<SlideContent>(
                        std::make_unique<Visual>(display, journal, id, shown));
                })};
    }
    Slider& filled(int count, SliderOptions options = {.lazy = false}) {
        Slider& slider = make(options);
        for (int id = 1; id <= count; ++id)
            slider.addSlide(block(id));
        return slider;
    }
    /// A drag from `from` to `to` over `ms`, one step a frame.
    void drag(double from, double to, Millis ms) {
        // The drag's time counts from its first move.
        touch(Phase::began, from, 160);
        touch(Phase::moved, from, 160);
        const int steps = 3;
        // The finger goes a third of the way after each wait. From 300 to 200 in 75 ms it is at
        // about 267, 233 and 200 after 25, 50 and 75 ms.
        for (int step = 1; step <= steps; ++step) {
            wait(ms / steps);
            touch(Phase::moved, from + (to - from) * step / steps, 160);
        }
        // No time passes between the last move and the end, so the drag lasts as long as the three
        // waits together.
        touch(Phase::ended, to, 160);
    }
    BlockStatus statusOf(Slider& slider, int position) {
        // The place must already be built, since the pointer is dereferenced unchecked; a content
        // other than Visual makes the cast throw.
        return dynamic_cast<Visual&>(*slider.getSlide(position)).status_;
    }

    Owner owner;
    std::string journal;
    std::vector<int> built;
};

TEST_F(Sliders, ALongDragMovesOnePlaceInItsDirectionAndAShortOneIsATap) {
    struct Case {
        int from;
        double start;
        double end;
        Millis ms;
        int lands;
        double distance = 480;
    };
    // From 75 ms on it is a drag, and its direction counts: left goes on to the next place, right
    // goes back, and neither leaves the row. At 74 ms it is a tap, and one ending at 200 lies in
    // no tap zone, so place 2 stays. A long touch without movement has no direction and changes
    // nothing.
    const Case cases[] = {
        {2, 300, 200, 75, 3},
        {2, 300, 200, 74, 2},
        {2, 200, 300, 75, 1},
        {2, 240, 240, 300, 2},
        {1, 100, 400, 300, 1},
        {3, 400, 100, 300, 3},
        // Three distances to the left still move one place.
        {1, 450, 30, 300, 2, 100},
        // A short drag ending in a tap zone.
        {2, 300, 420, 60, 3},
    };
    for (const Case& test : cases) {
        Slider& slider = filled(3, {.distance = test.distance, .lazy = false});
        slider.setCurrentBlock(test.from);
        slider.enable();
        drag(test.start, test.end, test.ms);
        EXPECT_EQ(slider.getCurrentBlock(), test.lands)
            << test.start << " to " << test.end << " in " << test.ms;
        // No frame is run after the release, so the chosen slide must be centred and at full size
        // as soon as the touch ends.
        EXPECT_DOUBLE_EQ(slider.getSlide(test.lands)->getX(), 240);
        EXPECT_DOUBLE_EQ(slider.getSlide(test.lands)->getXScale(), 1);
        // The slider leaves the stage before the next case adds its own, so the next drag is not
        // heard by two of them.
        slider.removeSelf();
        runtime.settle();
    }
}

TEST_F(Sliders, TapsNearTheEdgesBringInTheNeighbours) {
    Slider& slider = filled(3);
    slider.setCurrentBlock(2);
    slider.enable();
    // The zone begins beyond 408, which is 85 percent of the width; the limit itself still belongs
    // to the middle.
    tap(408, 160);
    EXPECT_EQ(slider.getCurrentBlock(), 2);
    tap(408.5, 160);
    EXPECT_EQ(slider.getCurrentBlock(), 3);
    // Two taps lead from place 3 to place 1, and the third has to stay there.
    tap(50, 160);
    tap(50, 160);
    tap(50, 160);
    EXPECT_EQ(slider.getCurrentBlock(), 1);
}

TEST_F(Sliders, ADragDeactivatesEveryPlaceAndItsEndActivatesTheChosenOne) {
    Slider& slider = filled(3);
    slider.enable();
    EXPECT_EQ(journal, "+1");
    journal.clear();
    drag(240, 240, 300);
    // Places 2 and 3 were not active, so being deactivated leaves no mark in the journal.
    EXPECT_EQ(journal, "-1+1");
    journal.clear();
    // Updating an enabled slider updates each block, then switches the current one off and on
    // again.
    slider.update();
    EXPECT_EQ(journal, "u1u2u3-1+1");
    slider.disable();
    slider.update();
    // Disabling adds the "-1"; the update after it still reaches the three blocks but activates
    // none.
    EXPECT_EQ(journal, "u1u2u3-1+1-1u1u2u3");
}

TEST_F(Sliders, FollowTheFingerAndGrowTowardsTheCentre) {
    Slider& slider = filled(2, {.distance = 200, .lazy = false});
    slider.enable();
    touch(Phase::began, 300, 160);
    wait(10);
    // This first move only sets the point and the time that the drag is measured from.
    touch(Phase::moved, 300, 160);
    wait(10);
    touch(Phase::moved, 200, 160);
    // Two at 140 and 340: 100 units off the centre, f = 2^(-100² / 4800).
    const double grow = 0.5 + 0.5 * std::pow(2, -10000.0 / 4800);
    // The slides start at 240 and 440, a distance of 200 apart, and the finger has gone 100 to the
    // left.
    EXPECT_DOUBLE_EQ(slider.getSlide(1)->getX(), 140);
    EXPECT_DOUBLE_EQ(slider.getSlide(2)->getX(), 340);
    EXPECT_DOUBLE_EQ(slider.getSlide(1)->getXScale(), grow);
    // Two events in one clock tick take one step.
    touch(Phase::moved, 100, 160);
    EXPECT_DOUBLE_EQ(slider.getSlide(1)->getX(), 140);
}

TEST_F(Sliders, ALazySliderBuildsOnlyTheWindowAroundTheCurrentPlaceOnceLoaded) {
    Slider& slider = filled(6, {.lazy = true, .maxOnCreate = 1});
    EXPECT_TRUE(built.empty());
    slider.setCurrentBlock(3);
    slider.load();
    // A window of one on each side of place 3.
    EXPECT_EQ(built, (std::vector{2, 3, 4}));
    slider.setCurrentBlock(5);
    // Place 5 needs 4, 5 and 6; 4 is already there, so just the last two are added.
    EXPECT_EQ(built, (std::vector{2, 3, 4, 5, 6}));
    EXPECT_FALSE(slider.isCreated(1));

    // With maxOnCreate left at its default, neither loading nor changing place builds anything.
    Slider& never = filled(3, {.lazy = true});
    built.clear();
    never.load();
    never.setCurrentBlock(2);
    EXPECT_TRUE(built.empty());
}

TEST_F(Sliders, AStackShowsItsFirstTierNotYetAvailable) {
    Slider& slider = make({.lazy = false, .stackable = true});
    slider.addSlide(block(1, BlockStatus::locked), {.position = 1, .ordering = 1});
    slider.addSlide(block(2, BlockStatus::locked), {.position = 1, .ordering = 2});
    slider.addSlide(block(3, BlockStatus::locked), {.position = 1, .ordering = 3, .last = true});
    EXPECT_EQ(built, (std::vector{1}));
    // Each call completes the tier now shown and brings in the next one. At the third call no tier
    // is left, so the last is built again, which is why 3 appears twice.
    slider.setBlockStatus(1, BlockStatus::available);
    EXPECT_EQ(built, (std::vector{1, 2}));
    EXPECT_EQ(logged.back(), "IMPOSTO IL NUOVO BLOCCO position #1 ordering #2");
    slider.setBlockStatus(1, BlockStatus::available);
    slider.setBlockStatus(1, BlockStatus::available);
    EXPECT_EQ(built, (std::vector{1, 2, 3, 3}));
    // The three tiers share position 1, so they count as one place.
    EXPECT_EQ(slider.getAmount(), 1);
}

TEST_F(Sliders, TheSameStateOnlyUpdatesUnlessForced) {
    Slider& slider = filled(2);
    built.clear();
    slider.setBlockStatus(2, BlockStatus::available);
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(journal, "u2");
    // The force flag rebuilds the block although its state is the same.
    slider.setBlockStatus(2, BlockStatus::available, true);
    EXPECT_EQ(built, (std::vector{2}));
    // A different state rebuilds without being forced, and the new content is given that state.
    slider.setBlockStatus(2, BlockStatus::locked);
    EXPECT_EQ(statusOf(slider, 2), BlockStatus::locked);
    // There is no ninth place, so the call changes nothing.
    slider.setBlockStatus(9, BlockStatus::locked);
    EXPECT_EQ(slider.getAmount(), 2);
}

TEST_F(Sliders, BackgroundsOfAvailableBlocksCrossFadeDuringADrag) {
    Slider& slider = filled(3, {.distance = 200, .lazy = true, .maxOnCreate = 2});
    Group& worlds = display.newGroup(stage());
    worlds.toBack();
    std::vector<SlideBackground> backgrounds;
    for (int j = 1; j <= 3; ++j)
        backgrounds.push_back({.create = owner.guarded([&, j]() -> DisplayObject* {
            return &display.newRect(worlds, 0, 0, 10 * j, 10);
        })});
    slider.setBackgroundGroup(std::move(backgrounds));
    slider.load();
    slider.setCurrentBlock(2);
    slider.enable();
    EXPECT_DOUBLE_EQ(slider.background(2)->getTransparency(), 1);
    // The third world is not made until a drag moves towards it, although its block is within the
    // window.
    EXPECT_EQ(slider.background(3), nullptr);

    // A quarter of the distance to the left.
    touch(Phase::began, 300, 160);
    wait(10);
    touch(Phase::moved, 300, 160);
    wait(10);
    touch(Phase::moved, 250, 160);
    ASSERT_TRUE(slider.background(3));
    // 50 of the 200 units between places gives 0.25.
    EXPECT_DOUBLE_EQ(slider.background(3)->getTransparency(), 0.25);
    // The touch lasted 10 ms from its first move, so it is a tap, and 250 lies in no tap zone:
    // place 2 stays.
    touch(Phase::ended, 250, 160);

    // Dragging right from the first place keeps its world opaque.
    slider.setCurrentBlock(1);
    EXPECT_DOUBLE_EQ(slider.background(2)->getTransparency(), 0);
    touch(Phase::began, 100, 160);
    wait(10);
    touch(Phase::moved, 100, 160);
    wait(10);
    touch(Phase::moved, 180, 160);
    // There is no place to the left to fade to, so the 80 units of the drag take nothing from the
    // first world.
    EXPECT_DOUBLE_EQ(slider.background(1)->getTransparency(), 1);
}

TEST_F(Sliders, LetTheBlocksOwnControlsHearEveryTouch) {
    Slider& slider = make({.lazy = false});
    int releases = 0;
    struct WithButton : SlideContent {
        WithButton(testing::WidgetTest& test, Owner& owner, int& releases) {
            Button& button =
                add<Button>(test.kit, ButtonKind::image, Size{80, 40},
                            ButtonOptions{.onRelease = owner.guarded([&releases] { ++releases; }),
                                          .defaultImage = testing::BUTTON_IMAGE});
            button.enable();
        }
    };
    slider.addSlide(
        {.status = BlockStatus::available, .getContent = owner.guarded([&](BlockStatus) {
             return std::unique_ptr<SlideContent>(
                 std::make_unique<WithButton>(*this, owner, releases));
         })});
    slider.enable();
    // The tap falls on the button and also on the middle of the slider: the button must release
    // once and the slider must stay where it is.
    EXPECT_TRUE(tap(240, 160));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(slider.getCurrentBlock(), 1);
}

TEST_F(Sliders, DisposeEndsEveryVisualAndBuildsNothingAfter) {
    Slider& slider = filled(2);
    slider.enable();
    journal.clear();
    slider.dispose();
    // Settling lets the removals finish before the children are counted.
    runtime.settle();
    EXPECT_EQ(slider.getSlide(1), nullptr);
    EXPECT_EQ(slider.numChildren(), 0);
    built.clear();
    // Even a forced change, a new block and a change of place must not call the content functions
    // any more.
    slider.setBlockStatus(1, BlockStatus::locked, true);
    slider.addSlide(block(3));
    slider.setCurrentBlock(2);
    EXPECT_TRUE(built.empty());
    // In a tap zone, where a live slider would move on; a disposed one has to take it without
    // harm.
    tap(450, 160);
}

TEST_F(Sliders, RefuseABlockWithoutContent) {
    Slider& slider = make();
    // The block has a state but no function to build it, so it is logged and not added.
    slider.addSlide({.status = BlockStatus::available});
    EXPECT_EQ(slider.getAmount(), 0);
    EXPECT_EQ(logged, (std::vector<std::string>{"SLIDE IS NIL!"}));
    tap(450, 160);
}

} // namespace
} // namespace wobbletrek
