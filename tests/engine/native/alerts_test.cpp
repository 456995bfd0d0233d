/*
 * Alerts are shown over a full-screen game rectangle and answered by a tap, by the back key or by
 * a direct call, while one string collects what the game and the answers hear. Taps go through the
 * stage as real touches, so they also prove that an open alert keeps touches from the game
 * beneath. Callbacks are bound to an owner, and some are delivered only when the runtime settles.
 */
#include "engine/core/missing.h"
#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/display/fonts.h"
#include "engine/native/alerts.h"
#include "engine/system/folders.h"

#include <gtest/gtest.h>

#include <string>

namespace wobbletrek {
namespace {

// Searches depth first and returns the first exact match, or null if there is none. An alert keeps
// its labels in nested groups, so looking at the direct children is not enough.
const Text* findText(const Group& group, std::string_view words) {
    for (DisplayObject* child : group.children()) {
        if (const auto* text = dynamic_cast<const Text*>(child); text && text->getText() == words)
            return text;
        if (const auto* inner = dynamic_cast<const Group*>(child))
            if (const Text* found = findText(*inner, words))
                return found;
    }
    return nullptr;
}

struct AlertsTest : ::testing::Test {
    AlertsTest() {
        // Notes the touch and answers false, since the string cannot be empty after the addition.
        game.touch.add(owner.guarded([this] { return (heard += "game ").empty(); }));
    }

    // Each call makes a fresh answer that writes the action and the index, such as "clicked 2 ".
    Alerts::Answer record() {
        return owner.guarded([this](const AlertEvent& event) {
            heard += event.action == AlertEvent::Action::clicked ? "clicked " : "cancelled ";
            heard += std::to_string(event.index) + ' ';
        });
    }
    // Sends the start and the end at the same spot, then settles so that the answers and removals
    // held back have happened before the test reads on.
    void tap(Vec2 at) {
        for (const auto phase : {TouchEvent::Phase::began, TouchEvent::Phase::ended})
            display.getCurrentStage().dispatchTouch({.phase = phase, .position = at, .start = at});
        runtime.settle();
    }
    Vec2 button(std::string_view label) {
        const Text* text = findText(display.getCurrentStage().overlay(), label);
        // An unknown label gives a point off the screen, so tapping it presses no button.
        return text ? text->contentBounds().center() : Vec2{-1, -1};
    }

    Runtime runtime;
    Folders folders{{}};
    Fonts fonts;
    Missing missing;
    Display display{runtime, folders, fonts, missing, {}};
    Rect& game = display.newRect(display.getCurrentStage(), 0, 0, 480, 320);
    // Built from the display and the runtime, so it is declared after both and destroyed before
    // them.
    Alerts alerts{display, runtime};
    Owner owner;
    std::string heard;
};

TEST_F(AlertsTest, AButtonAnswersWithItsNumberAndTouchesBeneathAreSwallowed) {
    const int id = alerts.show("Host Unreachable", "Try again later.", {"Retry", "Ok"}, record());
    ASSERT_TRUE(alerts.open());
    EXPECT_EQ(alerts.open()->id, id);
    EXPECT_EQ(alerts.open()->title, "Host Unreachable");
    EXPECT_EQ(alerts.open()->buttons, (std::vector<std::string>{"Retry", "Ok"}));

    tap({2, 2}); // on the shade, far from the panel
    EXPECT_EQ(heard, "");
    tap(button("Ok"));
    // Buttons are numbered from 1 in the order given. A cancelled alert reports 0.
    EXPECT_EQ(heard, "clicked 2 ");
    EXPECT_FALSE(alerts.open());
    EXPECT_EQ(display.getCurrentStage().overlay().numChildren(), 0);
    tap({2, 2});
    EXPECT_EQ(heard, "clicked 2 game game "); // its start and its end
}

TEST_F(AlertsTest, BackDismissesTheTopAlertAndTheDriverAnswers) {
    alerts.show("First", "", {"Ok"}, record());
    alerts.show("Second", "", {"A", "B", "C"}, record());
    // The newest alert is the open one; the older waits beneath it.
    EXPECT_EQ(alerts.open()->title, "Second");

    // The press is claimed as handled although nothing happens yet, so it goes no further.
    EXPECT_TRUE(runtime.key.emit({KeyEvent::Key::back, KeyEvent::Phase::down}));
    EXPECT_TRUE(alerts.open()); // the release dismisses
    EXPECT_TRUE(runtime.key.emit({KeyEvent::Key::back, KeyEvent::Phase::up}));
    EXPECT_EQ(heard, "cancelled 0 ");
    EXPECT_EQ(alerts.open()->title, "First");

    // "First" has one button, so 2 is out of range and leaves the alert open for the next answer.
    EXPECT_FALSE(alerts.answer(2));
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_EQ(heard, "cancelled 0 clicked 1 ");
    EXPECT_FALSE(alerts.answer(0));
    // With no alert open the back key is left for others.
    EXPECT_FALSE(runtime.key.emit({KeyEvent::Key::back, KeyEvent::Phase::down}));
}

TEST_F(AlertsTest, CancelTellsOnceTheDispatchHasUnwoundAndCallbacksMayChain) {
    const int id = alerts.show("Purchase Failed", "", {"Ok"}, record());
    alerts.cancel(id);
    EXPECT_FALSE(alerts.open());
    // The alert closes at once, but its answer waits for settle.
    EXPECT_EQ(heard, "");
    runtime.settle();
    EXPECT_EQ(heard, "cancelled 0 ");

    // The answer opens a new alert while the old one is being answered; the new one must survive
    // the clean-up of the old.
    alerts.show("One", "", {"Next"}, owner.guarded([this] { alerts.show("Two", "", {"Ok"}); }));
    tap(button("Next"));
    ASSERT_TRUE(alerts.open());
    EXPECT_EQ(alerts.open()->title, "Two");

    // An answer whose owner is gone is never called.
    auto gone = std::make_unique<Owner>();
    alerts.show("Three", "", {"Ok"}, gone->guarded([this] { heard += "gone "; }));
    gone.reset();
    // The alert still closes and the call reports success; only the callback is dropped.
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_EQ(heard, "cancelled 0 ");
}

} // namespace
} // namespace wobbletrek
