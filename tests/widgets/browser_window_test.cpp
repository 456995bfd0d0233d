#include "fixture.h"
#include "widgets/browser_window.h"

namespace wobbletrek {
namespace {

using Phase = TouchEvent::Phase;

/// Writes down what the window asks of the web: "m" sized the microblog window, "o" opened a
/// pop-up, "c" closed it.
struct Web : WebFrames {
    void setMicroblogWindow(Box frame) override { heard += "m", last = frame; }
    void openWebPopup(Box, std::string address) override { heard += "o" + address; }
    void closeWebPopup() override { heard += "c"; }
    std::string heard;
    Box last;
};

struct Windows : testing::WidgetTest {
    BrowserWindow& make() {
        // The window receives the close button by pointer, so the button is made first. It gets no
        // position here; the first test finds it in the window's corner.
        close = &stage().add<Button>(
            kit, ButtonKind::image, Size{40, 40},
            ButtonOptions{.defaultImage =
                              "media/images/universal/buttons/control_cancel-down.png"});
        return stage().add<BrowserWindow>(
            kit, web, BrowserWindowOptions{.closeButton = close, .title = "Browser"});
    }
    Web web;
    Button* close = nullptr;
    Owner owner;
};

TEST_F(Windows, TheCloseButtonClosesThePageFirstThenDisablesItselfThenCalls) {
    BrowserWindow& window = make();
    EXPECT_EQ(web.heard, "m");
    EXPECT_EQ(web.last, window.frame());
    // A margin of 3.2 on either side of the 480 wide stage leaves 473.6.
    EXPECT_DOUBLE_EQ(window.frame().width, 480 - 2 * 3.2);
    window.setCloseCallback(owner.guarded([&](const TouchEvent& event) {
        // The mark records the phase as well as the moment: anything but an ended touch would
        // leave "?" in the string.
        web.heard += event.phase == Phase::ended ? "!" : "?";
        EXPECT_FALSE(close->isEnabled());
    }));
    window.enable();
    window.loadPage(PageKind::browser, "page");
    // The close button's top right corner lies a margin from the screen's.
    const Box corner = close->contentBounds();
    EXPECT_DOUBLE_EQ(corner.right(), 480 - 3.2);
    tap(corner.center().x, corner.center().y);
    // Read in order: "m" from building the window, "o" with the address from loading, "c" from the
    // tap, and "!" from the callback, which therefore runs after the page has closed.
    EXPECT_EQ(web.heard, "mopagec!");
    // With the page already closed, cancelling asks the web for nothing, so no second "c" appears.
    window.cancelPage();
    EXPECT_EQ(web.heard, "mopagec!");
}

TEST_F(Windows, WhileEnabledNothingBelowHearsATouch) {
    Rect& below = display.newRect(stage(), 0, 0, 480, 320);
    below.toBack();
    int heard = 0;
    below.touch.add(owner.guarded([&](const TouchEvent&) { return ++heard, false; }));
    BrowserWindow& window = make();
    // Hidden first, so that the checks after `enable` show that enabling brings the window back by
    // itself.
    window.setVisibility(false);
    window.enable();
    EXPECT_TRUE(window.getVisibility());
    EXPECT_DOUBLE_EQ(window.getTransparency(), 1);
    EXPECT_TRUE(tap(240, 200));
    EXPECT_EQ(heard, 0);
    window.disable();
    tap(240, 200);
    // Both counts come from the second tap, one for its start and one for its end; the first tap
    // added none.
    EXPECT_EQ(heard, 2);
}

TEST_F(Windows, AMicroblogPageSizesItsWindowAndStartsTheAction) {
    BrowserWindow& window = make();
    window.loadPage(PageKind::microblog, owner.guarded([&] { web.heard += "s"; }));
    // The first "m" is from building the window, the second from loading the microblog page, and
    // the action's "s" comes only after it.
    EXPECT_EQ(web.heard, "mms");
    EXPECT_TRUE(window.pageOpen());
    window.setTitle("Twitter");
    EXPECT_EQ(window.title()->getText(), "Twitter");
    EXPECT_DOUBLE_EQ(window.title()->contentBounds().center().x, 240);
}

} // namespace
} // namespace wobbletrek
