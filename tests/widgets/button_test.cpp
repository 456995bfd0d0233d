/*
 * Drives buttons through simulated touches, direct calls and their groups, and checks what they
 * call, how they look and what they report. The fixture's factory wires each button to shared
 * counters and a copy of the last release event, so a test with several buttons reads totals, not
 * counts per button. A button made this way starts disabled and must be enabled before a touch
 * counts; one with a group also needs that group enabled. The last test exercises the group's lock
 * alone, without a stage.
 */
#include "fixture.h"
#include "shell/sprites.h"
#include "widgets/button.h"

namespace wobbletrek {
namespace {

using Phase = TouchEvent::Phase;
using testing::BUTTON_IMAGE;
using testing::PLAY_IMAGE;
using testing::PLAY_OVER;

struct Buttons : testing::WidgetTest {
    /// A 60 by 40 image button centred at (200, 100) that counts its presses and releases.
    Button& make(ButtonOptions options = {}) {
        if (options.defaultImage.empty())
            options.defaultImage = BUTTON_IMAGE;
        // Both callbacks are overwritten here, so a test cannot pass its own through `options`.
        options.onPress = owner.guarded([this](const TouchEvent& event) {
            ++presses;
            pressTarget = event.target;
        });
        options.onRelease = owner.guarded([this](const TouchEvent& event) {
            ++releases;
            // The whole event is copied, so a test can still read its phase and target after the
            // call has returned.
            released = event;
        });
        Button& button = stage().add<Button>(kit, ButtonKind::image, Size{60, 40}, options);
        button.setPosition(200, 100);
        return button;
    }

    Owner owner;
    int presses = 0;
    int releases = 0;
    DisplayObject* pressTarget = nullptr;
    TouchEvent released;
};

// A 60 by 40 button allows 30 across and 20 up or down from where the touch began, so 29 releases
// and 31 does not, and likewise 19 and 21. At scale 2 the limit across is 60, hence 59 and 61. A
// cancelled touch within the limit releases just as an ended one does.
TEST_F(Buttons, ReleaseWhenTheTouchEndsWithinHalfTheScaledSizeOfWhereItBegan) {
    struct Case {
        Vec2 from;
        Vec2 to;
        double scale;
        Phase end;
        bool releases;
    };
    const Case cases[] = {
        {{200, 100}, {229, 100}, 1, Phase::ended, true},
        {{200, 100}, {231, 100}, 1, Phase::ended, false},
        {{200, 100}, {200, 121}, 1, Phase::ended, false},
        {{200, 100}, {200, 119}, 1, Phase::cancelled, true},
        // The end point lies off the button: only the distance counts.
        {{228, 100}, {257, 100}, 1, Phase::ended, true},
        // The button's own scale widens the limit.
        {{200, 100}, {259, 100}, 2, Phase::ended, true},
        {{200, 100}, {261, 100}, 2, Phase::ended, false},
    };
    for (const Case& test : cases) {
        Button& button = make();
        button.scale(test.scale);
        button.enable();
        releases = 0;
        EXPECT_FALSE(touch(Phase::began, test.from.x, test.from.y));
        touch(Phase::moved, test.to.x, test.to.y);
        // The answer to the end of the touch tells whether it released, so it must agree with the
        // counter.
        EXPECT_EQ(touch(test.end, test.to.x, test.to.y), test.releases);
        EXPECT_EQ(releases, test.releases ? 1 : 0) << test.to.x << "," << test.to.y;
        EXPECT_FALSE(button.holdsTouch());
        EXPECT_TRUE(button.restingVisual()->getVisibility());
        // The next case puts its button on the same spot, so this one has to be gone before the
        // next touch begins.
        button.removeSelf();
        runtime.settle();
    }
}

TEST_F(Buttons, TheStartOfATouchCallsOnPressAndReachesWhatLiesBelow) {
    Rect& below = display.newRect(stage(), 0, 0, 480, 320);
    int heardBelow = 0;
    below.touch.add(owner.guarded([&](const TouchEvent&) { return ++heardBelow, false; }));
    Button& button = make();
    button.toFront();
    button.enable();

    touch(Phase::began, 200, 100);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pressTarget, &button);
    EXPECT_EQ(heardBelow, 1);
    // The rest of the touch is the button's alone.
    touch(Phase::moved, 150, 100);
    // The move to 150 went 50 away, past the limit of 30, yet the touch still releases: only the
    // end point counts, and 205 is 5 from the start.
    EXPECT_TRUE(touch(Phase::ended, 205, 100));
    EXPECT_EQ(heardBelow, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(released.target, &button);
}

TEST_F(Buttons, ShowThePressedLookOnlyWhileHeld) {
    Button& button = make(
        {.defaultImage = PLAY_IMAGE, .over = PLAY_OVER, .defaultText = "Play", .overText = "Go"});
    button.enable();
    const auto looks = [&] {
        // One character for each part, in a fixed order: resting visual, resting text, pressed
        // visual, pressed text. A dash means hidden, so each comparison checks all four at once.
        return std::string(button.restingVisual()->getVisibility() ? "R" : "-") +
               (button.restingText()->getVisibility() ? "r" : "-") +
               (button.pressedVisual()->getVisibility() ? "P" : "-") +
               (button.pressedText()->getVisibility() ? "p" : "-");
    };
    EXPECT_EQ(looks(), "Rr--");
    touch(Phase::began, 200, 100);
    EXPECT_EQ(looks(), "--Pp");
    // Straying far outside the button keeps the pressed look. It goes when the touch ends,
    // although no release is called at that distance.
    touch(Phase::moved, 400, 300);
    EXPECT_EQ(looks(), "--Pp");
    touch(Phase::ended, 400, 300);
    EXPECT_EQ(looks(), "Rr--");
    EXPECT_EQ(releases, 0);
}

TEST_F(Buttons, TakeOverColoursWhileHeldAndComeBackInTheStoredDefault) {
    const Color red{255, 0, 0};
    const Color blue{0, 0, 255};
    Button& button = make({.defaultText = "Hi",
                           .defaultColor = {red},
                           .overColor = {blue},
                           .overTextColor = Color{0, 255, 0},
                           .overTextAlpha = 0.5});
    button.enable();
    // Casting to a reference throws if the visual is not an image, which fails the test at this
    // line.
    auto& image = dynamic_cast<Image&>(*button.restingVisual());
    // This changes the colour on show but not the stored default, which is why the end of the
    // touch below brings back red, not white.
    button.setColor(Paint(WHITE));
    EXPECT_EQ(image.getColor(), Paint(WHITE));

    touch(Phase::began, 200, 100);
    EXPECT_EQ(image.getColor(), Paint(blue));
    EXPECT_DOUBLE_EQ(button.restingText()->getTransparency(), 0.5);
    touch(Phase::ended, 200, 100);
    EXPECT_EQ(image.getColor(), Paint(red));
    EXPECT_DOUBLE_EQ(button.restingText()->getTransparency(), 1);

    // A new default shows at once on a button that is not held, and two colours make a gradient.
    button.setDefaultColor({red, blue});
    EXPECT_EQ(image.getColor(), newGradient(red, blue));
}

TEST_F(Buttons, WhileTheGroupIsDisabledTouchesChangeNothingButAButtonWithoutGroupReacts) {
    // A new group starts disabled, and enabling the button does not enable its group.
    ButtonGroup group;
    Button& gated = make({.group = &group});
    gated.enable();
    Button& free = make();
    free.setPosition(350, 100);
    free.enable();

    tap(200, 100);
    EXPECT_EQ(presses + releases, 0);
    EXPECT_TRUE(gated.restingVisual()->getVisibility());
    tap(350, 100);
    EXPECT_EQ(releases, 1);

    group.enable();
    tap(200, 100);
    // The counter is shared: one release came from the free button and this one from the gated
    // button.
    EXPECT_EQ(releases, 2);
}

TEST_F(Buttons, AFingerDownWhenTheButtonOrItsGroupIsDisabledCallsNothingAndLetsGo) {
    ButtonGroup group;
    group.enable();
    Button& button = make({.group = &group});
    button.enable();
    Rect& elsewhere = display.newRect(stage(), 400, 250, 50, 50);
    int heard = 0;
    elsewhere.touch.add(owner.guarded([&](const TouchEvent&) { return ++heard, false; }));

    touch(Phase::began, 200, 100);
    // The group goes off in mid-touch. Once the finger lifts, the button must have let go and look
    // at rest, without a release.
    group.disable();
    touch(Phase::ended, 200, 100);
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(button.holdsTouch());
    EXPECT_TRUE(button.restingVisual()->getVisibility());

    group.enable();
    touch(Phase::began, 200, 100);
    button.disable();
    // Disabling the button itself lets go at once: the focus and the pressed look are checked
    // before the finger lifts.
    EXPECT_EQ(stage().focus(1), nullptr);
    EXPECT_TRUE(button.restingVisual()->getVisibility());
    touch(Phase::ended, 200, 100);
    EXPECT_EQ(releases, 0);
    // The next touch goes where it lands.
    tap(420, 270);
    // The tap's start and end both arrive, so no earlier touch still holds the focus.
    EXPECT_EQ(heard, 2);
}

TEST_F(Buttons, EnableAndDisableAnswerOnlyWhenTheStateChanges) {
    Button& button = make();
    // A new button is already disabled, so disabling it changes nothing and answers false.
    EXPECT_FALSE(button.disable());
    EXPECT_TRUE(button.enable());
    EXPECT_FALSE(button.enable());
    tap(200, 100);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(button.disable());
    tap(200, 100);
    EXPECT_EQ(releases, 1);
}

TEST_F(Buttons, PressAndReleaseCallTheCallbacksOnlyWhenEnabled) {
    Button& button = make();
    // The answer is true even while disabled, so it does not tell whether the callback ran; the
    // counter does.
    EXPECT_TRUE(button.release());
    EXPECT_EQ(releases, 0);
    button.enable();
    EXPECT_TRUE(button.press());
    EXPECT_TRUE(button.release());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(released.phase, Phase::ended);
    // A release called by code still reports an ended touch, but carries no target, unlike one
    // made by a finger.
    EXPECT_EQ(released.target, nullptr);
}

TEST_F(Buttons, TextButtonsShrinkTheirTextToFitButNeverEnlargeIt) {
    Button& small = stage().add<Button>(kit, ButtonKind::text, Size{400, 200},
                                        ButtonOptions{.defaultText = "Ok"});
    EXPECT_DOUBLE_EQ(small.restingText()->getXScale(), 1);
    Button& tight = stage().add<Button>(
        kit, ButtonKind::text, Size{40, 200},
        ButtonOptions{.defaultText = "A rather long caption", .overText = "Pressed"});
    // The small allowance is for rounding in the scaled width.
    EXPECT_LE(tight.restingText()->contentBounds().width, 40.001);
    EXPECT_LT(tight.restingText()->getXScale(), 1);
    EXPECT_FALSE(tight.pressedText()->getVisibility());

    // The fit is worked out afresh for each text: the short caption returns to full size and does
    // not keep the long one's scale.
    tight.setText("Hi");
    EXPECT_DOUBLE_EQ(tight.restingText()->getXScale(), 1);
    EXPECT_EQ(tight.restingText()->getText(), "Hi");
}

TEST_F(Buttons, DeclareThemselvesToTheDriverWhileTheyLive) {
    ButtonGroup group;
    group.enable();
    Group& page = display.newGroup(stage());
    Button& button = page.add<Button>(kit, ButtonKind::image, Size{60, 40},
                                      ButtonOptions{.name = "playButton",
                                                    .group = &group,
                                                    .defaultImage = BUTTON_IMAGE,
                                                    .defaultText = "Play"});
    button.setPosition(100, 50);
    EXPECT_FALSE(pressables.find("playButton")) << "disabled";
    button.enable();
    // The driver finds the button by its caption as well as by its name. The assertion stops the
    // test before the next line uses a result that may be empty.
    ASSERT_TRUE(pressables.find("Play"));
    EXPECT_EQ(pressables.find("playButton")->position, (Vec2{100, 50}));

    // Hiding the page is enough to take the button out of reach, though the button's own state has
    // not changed.
    page.setVisibility(false);
    EXPECT_FALSE(pressables.find("playButton"));
    page.setVisibility(true);
    group.disable();
    EXPECT_FALSE(pressables.find("playButton"));
    group.enable();
    button.removeSelf();
    runtime.settle();
    EXPECT_TRUE(pressables.all().empty());
}

TEST_F(Buttons, ASpriteButtonPlaysItsClipOnlyWhileEnabled) {
    SpriteManager sprites(display, folders);
    const auto sheet =
        sprites.grabSheet({.data = "app.sprites.items.coin.sprite",
                           .image = "media/images/universal/sprites/items/coin/sprite",
                           .width = 128,
                           .height = 256});
    ASSERT_TRUE(sheet);
    Button& button =
        stage().add<Button>(kit, ButtonKind::sprite, Size{64, 64},
                            ButtonOptions{.spritesheet = &*sheet, .frames = {1, 2, 3, 4}});
    ASSERT_TRUE(button.clip());
    // The clip is scaled to the width the button was given, 64.
    EXPECT_NEAR(button.clip()->contentBounds().width, 64, 0.01);
    EXPECT_FALSE(button.clip()->sprite().isPlaying());
    button.enable();
    EXPECT_EQ(button.clip()->currentClip(), "action01");
    EXPECT_TRUE(button.clip()->sprite().isPlaying());
    button.disable();
    EXPECT_FALSE(button.clip()->sprite().isPlaying());
}

TEST(ButtonGroups, LockForOneOwnerAtATimeAndFreeTheLockWhenSwitched) {
    ButtonGroup group;
    // Only the addresses identify the owners, so it does not matter that both values are equal.
    const int first = 0;
    const int second = 0;
    EXPECT_FALSE(group.lock(&first)) << "disabled";
    EXPECT_TRUE(group.enable());
    // Unlike a button, a group answers true even when its state does not change.
    EXPECT_TRUE(group.enable());
    EXPECT_TRUE(group.lock(&first));
    // The holder may lock again, while another owner is refused until the lock is free.
    EXPECT_TRUE(group.lock(&first));
    EXPECT_FALSE(group.lock(&second));
    // Unlocking by someone who does not hold the lock leaves it in place, as the refusal on the
    // next line shows.
    group.unlock(&second);
    EXPECT_FALSE(group.lock(&second));
    EXPECT_TRUE(group.disable());
    EXPECT_TRUE(group.disable());
    EXPECT_TRUE(group.enable());
    // The first owner never unlocked; switching the group off and on dropped its lock, so the
    // second can take it.
    EXPECT_TRUE(group.lock(&second));
    group.unlock(&second);
    EXPECT_TRUE(group.lock(&first));
}

} // namespace
} // namespace wobbletrek
