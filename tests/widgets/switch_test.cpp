/*
 * Touches a switch through the stage and checks its state, its lever and what its callback hears.
 * How long a touch lasts decides how it is read: up to 150 ms it flips the state wherever the
 * finger went, and after that the lever's position decides. Time moves only in the wait between
 * the touch's start and its move.
 */
#include "fixture.h"
#include "widgets/switch.h"

namespace wobbletrek {
namespace {

using Phase = TouchEvent::Phase;

/// An 80 by 30 switch centred at (200, 100): the lever's left edge runs from 160 to 200.
struct Switches : testing::WidgetTest {
    Switch& make(ButtonGroup* group = nullptr) {
        Switch& lever = stage().add<Switch>(
            kit, SwitchOptions{.name = "musicSwitch",
                               .width = 80,
                               .height = 30,
                               .group = group,
                               .onSwitch =
                                   owner.guarded([this](int state) { heard.push_back(state); })});
        // The lever's x is measured from the switch's centre, so -40 is state 0 and 0 is state 1.
        lever.setPosition(200, 100);
        lever.enable();
        return lever;
    }
    /// A touch from `from` through `to`, held for `ms` before it ends there.
    void drag(double from, double to, Millis ms) {
        touch(Phase::began, from, 100);
        wait(ms);
        touch(Phase::moved, to, 100);
        touch(Phase::ended, to, 100);
    }
    Owner owner;
    std::vector<int> heard;
};

TEST_F(Switches, AShortTouchFlipsWhateverTheLeverDidAndALongStillOneDoesNothing) {
    Switch& lever = make();
    // 150 ms is the longest tap, and 151 below is already a drag.
    drag(185, 185, 150);
    EXPECT_EQ(lever.getState(), 1);
    EXPECT_DOUBLE_EQ(lever.lever().getX(), 0);
    // Dragged back towards state 0, but short: a tap.
    drag(215, 215 + 40, 100);
    EXPECT_EQ(lever.getState(), 0);
    EXPECT_EQ(heard, (std::vector{1, 0}));
    EXPECT_EQ(logged.back(), "SWITCH STATE AUTOMATIC TO 0");

    drag(185, 185, 151);
    EXPECT_EQ(lever.getState(), 0);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(logged.back(), "SWITCH STATE MANUAL FROM 0");
}

TEST_F(Switches, ALongDragSwitchesPastTheMiddleOfTheTravelAndSpringsBackAtIt) {
    Switch& lever = make();
    // The travel is 40, so a drag of 20 stops at the middle and springs back, while 21 passes it.
    drag(170, 190, 400);
    EXPECT_EQ(lever.getState(), 0) << "exactly half of the travel";
    EXPECT_DOUBLE_EQ(lever.lever().getX(), -40);
    drag(170, 191, 400);
    EXPECT_EQ(lever.getState(), 1);
    EXPECT_DOUBLE_EQ(lever.lever().getX(), 0);
    EXPECT_EQ(heard, (std::vector{1}));
    // The lever follows the finger only within its travel.
    touch(Phase::began, 210, 100);
    // 110 to the left would take the lever far beyond its end; it stops at -40.
    touch(Phase::moved, 100, 100);
    EXPECT_DOUBLE_EQ(lever.lever().getX(), -40);
    touch(Phase::moved, 300, 100);
    EXPECT_DOUBLE_EQ(lever.lever().getX(), 0);
}

TEST_F(Switches, SetStateMovesTheLeverWithoutTellingAndIgnoresOtherValues) {
    Switch& lever = make();
    lever.setState(1);
    EXPECT_DOUBLE_EQ(lever.lever().getX(), 0);
    lever.setState(2);
    EXPECT_EQ(lever.getState(), 1);
    // The callback hears touches, not changes made by code.
    EXPECT_TRUE(heard.empty());
}

TEST_F(Switches, WhileTheGroupIsDisabledTouchesChangeNothing) {
    ButtonGroup group;
    // The switch itself is enabled, but it is not among the pressables until its group is enabled
    // too.
    Switch& lever = make(&group);
    drag(185, 185, 50);
    EXPECT_EQ(lever.getState(), 0);
    EXPECT_FALSE(pressables.find("musicSwitch"));
    group.enable();
    ASSERT_TRUE(pressables.find("musicSwitch"));
    drag(185, 185, 50);
    EXPECT_EQ(lever.getState(), 1);
}

} // namespace
} // namespace wobbletrek
