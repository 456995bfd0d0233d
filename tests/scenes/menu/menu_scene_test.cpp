/*
 * Drives the menu scene with fake pages that write down what they are asked, to check the order of
 * its page moves, its keys and its buttons. A move makes the page shown exit; that page calls
 * changePage() a frame later, the target enters, and it calls ready() a frame after that, which
 * ends the move. A test therefore lets frames run after each request before it looks at the
 * result. The last tests check the camera and counter arithmetic without a scene.
 */
#include "scenes/fixture.h"
#include "scenes/menu/coin_display.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/names.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::testing_scenes {
namespace {

using menu::BackKey;
using menu::PageHost;
using menu::PageId;

/// A page whose moves take one frame each, and which writes down what it was asked.
class FakePage : public menu::Page {
public:
    FakePage(PageHost& host, PageId id, std::vector<std::string>& seen, BackKey back)
        : host_(host), id_(id), seen_(seen), back_(std::move(back)) {}

    PageId id() const override { return id_; }
    // The entrance is over when ready() is called, and deferring that call leaves a frame in which
    // the scene is still moving.
    void enterPage() override {
        seen_.push_back("enter " + std::to_string(static_cast<int>(id_)));
        host_.services().engine.runtime().defer(guarded([this] { host_.ready(id_); }));
    }
    void exitPage(std::string_view target) override {
        seen_.push_back("exit " + std::to_string(static_cast<int>(id_)));
        // The target is copied into a string because the call runs later, when the text behind the
        // view may be gone.
        host_.services().engine.runtime().defer(
            guarded([this, to = std::string(target)] { host_.changePage(to); }));
    }
    void stepVolume(int step) override { seen_.push_back("volume " + std::to_string(step)); }
    // An open overlay uses up the key: it closes and an empty answer goes back, so the page's own
    // target waits for the next press.
    BackKey back() override {
        if (overlayOpen) {
            overlayOpen = false;
            return {};
        }
        return back_;
    }

    bool overlayOpen = false;

private:
    PageHost& host_;
    PageId id_;
    std::vector<std::string>& seen_;
    BackKey back_;
};

class MenuSceneTest : public ScenesTest {
protected:
    // Registers the menu scene, changes to it and lets its first page finish entering, so a test
    // starts on the title page with the buttons on.
    menu::MenuScene& open() {
        Services& s = start();
        // The store gets no maker, which is what makes it a page that cannot be opened.
        menu::PageMakers makers{
            .title = maker(PageId::title, {.kind = BackKey::Kind::quit}),
            .options =
                maker(PageId::options, {.kind = BackKey::Kind::go, .target = "app.pages.menu"}),
            .levels =
                maker(PageId::levels, {.kind = BackKey::Kind::go, .target = "app.pages.menu"}),
        };
        s.director.add(scenes::MENU, [this, makers](Group& view) {
            // Light stand-ins for the level worlds.
            return std::make_unique<menu::MenuScene>(view, *services, makers,
                                                     [](int) { return std::make_unique<Group>(); });
        });
        // Has to be set before changeScene(), because the maker registered above reads this
        // pointer when it builds the scene.
        services = &s;
        s.director.changeScene(scenes::MENU);
        engine().runtime().settle();
        runFor(100);
        return *dynamic_cast<menu::MenuScene*>(s.director.current());
    }

    // The scene owns the page it gets; the plain pointer kept in pages lets a test reach it by the
    // number of its id.
    menu::PageMaker maker(PageId id, BackKey back) {
        return [this, id, back](PageHost& host) {
            auto page = std::make_unique<FakePage>(host, id, seen, back);
            pages[static_cast<int>(id)] = page.get();
            return page;
        };
    }

    Services* services = nullptr;
    std::vector<std::string> seen;
    std::map<int, FakePage*> pages;
};

TEST_F(MenuSceneTest, EveryMoveExitsThePageShownThenEntersTheTargetAndGivesTheButtonsBack) {
    menu::MenuScene& scene = open();
    ASSERT_EQ(scene.currentPage(), PageId::title);
    ASSERT_TRUE(scene.buttons().isEnabled());

    seen.clear();
    // The exit is asked for at once, but the title page hands over a frame later, so right after
    // this call the move is still under way.
    scene.changeScene("app.pages.options");
    EXPECT_FALSE(scene.buttons().isEnabled()) << "no control reacts while the pages move";
    EXPECT_EQ(scene.currentPage(), PageId::title) << "the page left, until the entrance is over";
    runFor(100);
    // The title is page 1 and the options are page 2. The exit comes first, so the two pages do
    // not move together.
    EXPECT_EQ(seen, (std::vector<std::string>{"exit 1", "enter 2"}));
    EXPECT_EQ(scene.currentPage(), PageId::options);
    EXPECT_TRUE(scene.buttons().isEnabled());

    // Pages still to come lead nowhere, and the buttons come straight back.
    seen.clear();
    EXPECT_FALSE(scene.opens("app.pages.store"));
    scene.changeScene("app.pages.store");
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(scene.buttons().isEnabled());
    // A name no page has enters the title page.
    scene.changeScene("nowhere");
    scene.changePage("nowhere");
    runFor(100);
    EXPECT_EQ(scene.currentPage(), PageId::title);
}

TEST_F(MenuSceneTest, TheBackKeyClosesWhatIsOpenFirstAndDoesNothingWhileThePagesMove) {
    menu::MenuScene& scene = open();
    scene.changeScene("app.pages.options");
    runFor(100);
    // Page 2 is the options page, now on show. Its own answer to the back key would lead to the
    // title.
    pages[2]->overlayOpen = true;

    const KeyEvent back{.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::up};
    EXPECT_TRUE(scene.onKey(back));
    runFor(100);
    EXPECT_EQ(scene.currentPage(), PageId::options) << "the overlay closed, the page stayed";

    scene.changeScene("app.pages.levels");
    // If the key were obeyed here, the options page would send the scene to the title instead of
    // the levels. It still counts as handled, so nothing else acts on it.
    EXPECT_TRUE(scene.onKey(back)) << "consumed while moving";
    runFor(100);
    EXPECT_EQ(scene.currentPage(), PageId::levels);
    EXPECT_TRUE(scene.onKey(back));
    runFor(100);
    EXPECT_EQ(scene.currentPage(), PageId::title);
}

TEST_F(MenuSceneTest, TheKeysThatStandInForTheFingerMoveNoPageAndNoVolume) {
    menu::MenuScene& scene = open();
    scene.changeScene("app.pages.options");
    runFor(100);
    seen.clear();
    using Key = KeyEvent::Key;
    // These keys go in through the engine, as real ones do, and false means that nothing in the
    // menu took them, in either phase.
    for (const Key key : {Key::climb, Key::swipeLeft, Key::swipeRight, Key::confirm})
        for (const auto phase : {KeyEvent::Phase::down, KeyEvent::Phase::up})
            EXPECT_FALSE(engine().key({.key = key, .phase = phase}));
    runFor(100);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(scene.currentPage(), PageId::options);

    // The volume key acts on its way down and at once, so no frame has to pass before the page has
    // noted it.
    EXPECT_TRUE(engine().key({.key = Key::volumeDown, .phase = KeyEvent::Phase::down}));
    EXPECT_EQ(seen, std::vector<std::string>{"volume -1"});
}

TEST_F(MenuSceneTest, APlayHandsTheRunToTheGameSceneAfterTheLoadingPage) {
    menu::MenuScene& scene = open();
    scene.changeScene("app.pages.levels");
    runFor(100);
    ASSERT_TRUE(services->director.knows(scenes::GAME));
    scene.changeScene("play");
    // One second in, the menu is still the scene; after five seconds in all, the game has taken
    // over.
    runFor(1000);
    EXPECT_EQ(services->director.scene(), scenes::MENU) << "the loading page waits first";
    runFor(4000);
    EXPECT_EQ(services->director.scene(), scenes::GAME);
}

TEST_F(MenuSceneTest, AResumeInTheMiddleOfAMoveLeavesTheButtonsAsTheyWere) {
    menu::MenuScene& scene = open();
    // Switching the buttons off by hand stands for a move under way. A resume that switched them
    // on would let a press in before the move is over.
    scene.buttons().disable();
    engine().resume();
    EXPECT_FALSE(scene.buttons().isEnabled());
}

TEST(MenuCamera, AMoveFollowsItsCurveUpToItsEndAndEndsOnTheFrameAfter) {
    const menu::CameraMove move{.yStart = 0, .yEnd = 100, .tStart = 1000, .tEnd = 2000};
    struct Case {
        Millis t;
        double y;
        bool active;
    };
    // Halfway in time, 1500, the camera is halfway up, at 50. The end time itself still counts as
    // active at 100, and one millisecond later the move is over with the height held there.
    for (const Case& c : {Case{1000, 0, true}, Case{1500, 50, true}, Case{2000, 100, true},
                          Case{2001, 100, false}}) {
        const menu::CameraStep at = menu::stepCamera(move, c.t);
        EXPECT_DOUBLE_EQ(at.y, c.y) << c.t;
        EXPECT_EQ(at.active, c.active) << c.t;
    }
    // The sideways drift has to stay between 0 and half a level's width, even after ten minutes.
    for (Millis t : {0.0, 1e5, 3e5, 6e5})
        EXPECT_TRUE(menu::drift(t) >= 0 && menu::drift(t) <= parameters::LEVEL_WIDTH / 2) << t;
}

TEST(MenuCounters, ACountTakesAboutThirtyFramesAndNeverStandsStill) {
    // A thirtieth of a difference of 1 would round to nothing and the count would never arrive, so
    // a step is at least 1 in the right direction. A difference of 3000 gives 3000 / 30 = 100.
    EXPECT_EQ(menu::countStep(100, 101), 1);
    EXPECT_EQ(menu::countStep(200, 170), -1);
    EXPECT_EQ(menu::countStep(0, 3000), 100);
    EXPECT_EQ(menu::countStep(3000, 0), -100);
}

} // namespace
} // namespace wobbletrek::testing_scenes
