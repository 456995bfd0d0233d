/*
 * Plays the whole tutorial by touch, from a first visit after the boot to the ordinary run that
 * follows, and then checks that its texts fit on several screens. In the played test a replacement
 * feeder puts each requested item in the hero's path and merely records towers, so progress
 * depends on the touches and on values the test sets. The test is one long sequence: each step
 * starts from the state the previous one left, and actions that should not count are tried before
 * the right one. The text test needs no scene and builds a fresh engine for each language and
 * screen size.
 */
#include "scenes/fixture.h"
#include "scenes/game/feeder.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/pickups.h"
#include "scenes/game/tuning.h"
#include "scenes/game/tutorial.h"
#include "scenes/names.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace wobbletrek::testing_scenes {
namespace {

using game::GamePhase;
using game::GameScene;
using game::Gesture;
using game::TutorialStep;
using WorldItem = wobbletrek::ItemType;

/// A collectable the test feed puts in the world.
class TestItem : public Group, public game::Collectable {
public:
    Vec2 position() const override { return localToContent(); }
    void hide() override { setVisibility(false); }
};

/// Places every item straight on the hero's line of flight, so that it is taken when reached,
/// and only counts the towers.
class TestFeed : public game::FeederPart, public game::FeedTarget, public Owner {
public:
    explicit TestFeed(GameScene& scene) : scene_(scene) {}
    void update() override {}

    void addCollectable(const PopulatorItem& item) override {
        placed.push_back(item);
        // Whatever is neither a coin nor a flower is placed as a crystal, so a new kind of world
        // item would need its own case here.
        const game::ItemType type = item.type == WorldItem::coin     ? game::ItemType::coin
                                    : item.type == WorldItem::flower ? game::ItemType::flower
                                                                     : game::ItemType::crystal;
        // The power is copied out because the callback below captures values and not the item,
        // which is only a reference lent for this call.
        const int power = item.degree;
        const WorldObject* hero = scene_.heroObject();
        // The height is the hero's at the moment of placing, not at the moment of meeting. Without
        // a hero the item keeps the height it was given.
        const double y = hero ? hero->y : item.y;
        const double z = game::characterArea.depth + 1;
        scene_.world()->parallax().addObject(
            {.create = guarded([type, power](Group& group) -> DisplayObject* {
                 TestItem& figure = group.add<TestItem>();
                 figure.kind = game::PickupKind{.type = type};
                 figure.power = power;
                 // The radius agrees with the bounds given below, which reach 10 units to each
                 // side of the item's centre.
                 figure.radius = 10;
                 return &figure;
             }),
             .x = item.x,
             .y = y,
             .z = z,
             .xMin = item.x - 10,
             .xMax = item.x + 10,
             .yMin = y - 10,
             .yMax = y + 10,
             .group = "collectable"});
    }
    // Towers never reach the world, so nothing shoots at the hero and the test has to lower the
    // energy itself.
    void addTower(const TowerSpec& tower) override { towers.push_back(tower); }

    std::vector<PopulatorItem> placed;
    std::vector<TowerSpec> towers;

private:
    GameScene& scene_;
};

class TutorialTest : public ScenesTest {
protected:
    /// A new player's first visit of the run, after a real boot.
    GameScene& enter() {
        Services& s = start();
        runBoot(s);
        s_ = &s;
        return reenter();
    }
    // Each call makes a new visit with a new feeder and points feed_ at it, so what an earlier
    // feeder recorded can no longer be reached through feed_.
    GameScene& reenter() {
        s_->director.changeScene(scenes::GAME);
        // One frame is run after the change is requested and before the current scene is read.
        runFor(FRAME_TIME);
        auto* scene = dynamic_cast<GameScene*>(s_->director.current());
        EXPECT_NE(scene, nullptr);
        auto feed = std::make_unique<TestFeed>(*scene);
        // The plain pointer is taken before ownership moves to the scene. It is good only while
        // the scene keeps this feeder.
        feed_ = feed.get();
        scene->setFeeder(std::move(feed));
        runFor(600);
        return *scene;
    }

    void touch(TouchEvent::Phase phase, Vec2 at) {
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = phase, .position = at, .time = engine().runtime().now()});
        // Settling and then running a frame lets the scene react before the caller checks
        // anything, so touches can be written one after another.
        engine().runtime().settle();
        runFor(FRAME_TIME);
    }
    // The finger goes down and up at the same point with a frame between, so there is no travel
    // that could pass for a swipe.
    void tap() {
        const Vec2 centre = engine().display().contentCenter();
        touch(TouchEvent::Phase::began, centre);
        touch(TouchEvent::Phase::ended, centre);
    }
    /// A quick stroke across the middle of the screen.
    void swipe(bool leftwards) {
        const double W = engine().display().contentWidth();
        const double y = engine().display().contentHeight() / 2;
        // The stroke covers 0.4 of the width: on a screen 1000 units wide, leftwards runs from 700
        // to 300. Both events are sent without a frame between them, so they carry the same time
        // and the stroke is as quick as can be.
        const double from = leftwards ? 0.7 * W : 0.3 * W, to = leftwards ? 0.3 * W : 0.7 * W;
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = TouchEvent::Phase::began, .position = {from, y}, .time = now()});
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = TouchEvent::Phase::ended, .position = {to, y}, .time = now()});
        engine().runtime().settle();
        runFor(FRAME_TIME);
    }
    Millis now() { return engine().runtime().now(); }

    /// Flies until the step is reached; false after `most` ms.
    bool until(GameScene& scene, TutorialStep step, Millis most) {
        // The step is looked at before each frame and once more after the last, so a step already
        // reached costs no time and one reached in the final frame still counts.
        for (Millis left = most; left > 0; left -= FRAME_TIME) {
            if (scene.tutorial()->step() == step)
                return true;
            runFor(FRAME_TIME);
        }
        return scene.tutorial()->step() == step;
    }
    /// Every way of touching that is not the one the step waits for.
    void everythingBut(bool taps, bool left, bool right) {
        // Three taps are what the first step counts, so a later step that still counted taps would
        // be caught moving on.
        if (taps) {
            tap();
            tap();
            tap();
        }
        if (left)
            swipe(true);
        if (right)
            swipe(false);
    }
    std::string shown(GameScene& scene) { return scene.tutorial()->suggestion().text(); }
    std::string text(int n) {
        return s_->translation.getLocalizedString(game::Tutorial::textKey(n));
    }
    // Gives the stored value as text whether the column holds a number or a string. No row, or
    // more than one, gives "none", and a value of another kind gives "other", so either fails a
    // comparison with "0" or "1".
    std::string storedSwitch() {
        const auto rows =
            s_->database.query("SELECT value FROM configuration WHERE name = 'tutorial'");
        if (rows.size() != 1)
            return "none";
        const SqlValue& value = rows[0].at("value");
        if (const auto* number = std::get_if<std::int64_t>(&value))
            return std::to_string(*number);
        if (const auto* words = std::get_if<std::string>(&value))
            return *words;
        return "other";
    }
    void shot(const std::string& name) { writeShot("tutorial-" + name); }

    Services* s_ = nullptr;
    TestFeed* feed_ = nullptr;
};

TEST_F(TutorialTest, EachStepWaitsForItsOwnActionAndTheEndSwitchesTheTutorialOff) {
    GameScene& scene = enter();
    // A reference, so later checks see the live values, and the energy written in step 6 acts on
    // the run itself.
    game::GameVars& v = scene.vars();
    ASSERT_TRUE(v.onTutorial) << "a new player starts with the tutorial";
    tap();
    // The tap starts the escape, and 6200 ms are enough to fly through it into the tutorial phase.
    runFor(6200);
    ASSERT_EQ(v.game_phase, GamePhase::tutorial);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::lift);
    EXPECT_EQ(shown(scene), text(1));
    EXPECT_EQ(scene.tutorial()->hints().current(), Gesture::touch);
    runFor(100);
    shot("1-lift");

    // Step 1: swipes are not the taps it counts; the third tap ends it.
    swipe(true);
    swipe(false);
    tap();
    tap();
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::lift);
    // Two swipes and two taps have been made, and the counter stands at 2, so the swipes added
    // nothing.
    EXPECT_EQ(v.tutorialCounter, 2);
    tap();
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::coins);
    EXPECT_FALSE(scene.tutorial()->hints().running());
    runFor(300);
    EXPECT_EQ(shown(scene), text(2));
    shot("2-coins");

    // Step 2: coins come, and taking them fills the meter.
    everythingBut(true, true, false);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::coins);
    ASSERT_TRUE(until(scene, TutorialStep::boost, 120000)) << "the meter never filled";
    EXPECT_FALSE(feed_->placed.empty());
    // The list still begins at the start of the visit, so this covers all that was fed up to now.
    for (const PopulatorItem& item : feed_->placed)
        EXPECT_EQ(item.type, WorldItem::coin);
    EXPECT_GT(v.collected_objects.amount(game::ItemType::coin), 0) << "coins were taken";
    EXPECT_TRUE(scene.tutorial()->objectsToAdd().empty()) << "the coins left queued are dropped";
    EXPECT_EQ(scene.tutorial()->hints().current(), Gesture::dashRight);
    runFor(500);
    shot("3-boost");

    // Step 3: only the right swipe fires the boost; step 4 waits for it to end.
    everythingBut(true, true, false);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::boost);
    swipe(false);
    runFor(FRAME_TIME);
    EXPECT_TRUE(v.onBoost);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::boostEnds);
    // The meter is emptied as the boost begins, not when it ends.
    EXPECT_DOUBLE_EQ(v.boostProgress, 0);
    ASSERT_TRUE(until(scene, TutorialStep::flowers, 10000));
    EXPECT_FALSE(v.onBoost);
    runFor(300);
    EXPECT_EQ(shown(scene), text(4));
    shot("5-flowers");

    // Step 5: ten pickups of flowers.
    const std::size_t before = feed_->placed.size();
    everythingBut(true, true, true);
    ASSERT_TRUE(until(scene, TutorialStep::towers, 240000)) << "ten flowers never came";
    for (std::size_t n = before; n < feed_->placed.size(); ++n)
        EXPECT_EQ(feed_->placed[n].type, WorldItem::flower);
    // The counter is back at zero on leaving the step, so the flowers are not carried into the
    // next count.
    EXPECT_EQ(v.tutorialCounter, 0);

    // Step 6: missile towers, until a hit takes a quarter of the energy. The run is not lost
    // however hard it is hit.
    everythingBut(true, true, true);
    for (Millis waited = 0; feed_->towers.empty() && waited < 120000; waited += FRAME_TIME)
        runFor(FRAME_TIME);
    ASSERT_FALSE(feed_->towers.empty());
    EXPECT_EQ(feed_->towers.front().type, TowerType::missile);
    shot("6-towers");
    // At 0.8 of the starting energy only a fifth is gone, less than the quarter that ends the
    // step, so the step must hold.
    v.pilot_energy = 0.8 * v.pilotStartEnergy;
    runFor(FRAME_TIME);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::towers);
    v.pilot_energy = 0;
    runFor(FRAME_TIME);
    // Energy set to zero comes back as a quarter of the starting value within the frame: a start
    // of 100 would give 25. The same frame also ends the step, as more than a quarter was lost.
    EXPECT_DOUBLE_EQ(v.pilot_energy, 0.25 * v.pilotStartEnergy);
    EXPECT_EQ(v.game_phase, GamePhase::tutorial);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::crystals);
    EXPECT_TRUE(scene.tutorial()->towersToAdd().empty());
    runFor(300);
    shot("7-crystals");

    // Step 7: three green crystals; then the left swipe spends one.
    ASSERT_TRUE(until(scene, TutorialStep::crystalPower, 240000)) << "the crystals never came";
    EXPECT_TRUE(v.onCrystal);
    EXPECT_TRUE(v.crystals_status.at(1, 1).collected);
    EXPECT_EQ(scene.tutorial()->hints().current(), Gesture::dashLeft);
    runFor(300);
    EXPECT_EQ(shown(scene), text(8));
    shot("8-crystal-power");
    everythingBut(true, false, true);
    // Six seconds is longer than the five that the last step lasts, so a step that moved on by
    // such a timer would show itself here.
    runFor(6000);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::crystalPower) << "it waits for the swipe";
    swipe(true);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::repair);
    EXPECT_FALSE(scene.tutorial()->hints().running());
    runFor(300);
    EXPECT_EQ(shown(scene), text(9));
    shot("9-repair");
    EXPECT_EQ(storedSwitch(), "1") << "nothing is written before the end";

    // Step 9 lasts five seconds; then the flash, the switch written, and an ordinary attempt.
    runFor(4500);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::repair);
    runFor(600);
    EXPECT_EQ(scene.tutorial()->step(), TutorialStep::done);
    runFor(1100);
    // The end must show both in the database and in the game state, since a later visit depends on
    // the tutorial being stored as off.
    EXPECT_EQ(storedSwitch(), "0");
    EXPECT_EQ(s_->gamestate.getSwitchState("tutorial"), 0);
    EXPECT_EQ(v.game_phase, GamePhase::touchtostart);
    EXPECT_FALSE(v.onTutorial);
    EXPECT_EQ(v.tutorialStep, 0);

    tap();
    runFor(6200);
    EXPECT_EQ(v.game_phase, GamePhase::playing) << "the next attempt is an ordinary run";

    // And so is the next visit.
    GameScene& again = reenter();
    EXPECT_FALSE(again.vars().onTutorial);
}

} // namespace
} // namespace wobbletrek::testing_scenes

namespace wobbletrek::testing_scenes {
namespace {

/// Every tutorial text, in every language and on the narrowest and widest screens, stands whole
/// on the screen in one or two lines.
TEST(TutorialTexts, FitEveryScreenInEveryLanguage) {
    const auto root =
        std::filesystem::temp_directory_path() / ("tutorial-texts-" + std::to_string(getpid()));
    for (const char* language : {"en", "fr", "it", "es"}) {
        // The shapes run from 4:3, about 1.33, through 16:9 to 2.2 times as wide as high.
        for (const PixelSize size :
             {PixelSize{1024, 768}, PixelSize{1280, 720}, PixelSize{1408, 640}}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width));
            // The folder is emptied before each engine starts, so nothing stored under one
            // language or size reaches the next.
            std::filesystem::remove_all(root);
            Engine engine(EngineConfig{.roots = {.resources = WOBBLETREK_RESOURCES,
                                                 .documents = root / "documents",
                                                 .temporary = root / "tmp"},
                                       .size = size,
                                       .language = language});
            Services s(engine);
            s.translation.init("media/locale");
            s.translation.setLocale(language);
            Display& display = engine.display();
            const double W = display.contentWidth(), H = display.contentHeight();
            // One text object takes all the messages in turn, so each must also fit after the one
            // before it was laid out.
            game::SuggestionText text(display, display.getCurrentStage(), s.translation,
                                      s.transition, engine.runtime().timers);
            text.placeForTutorial(true);
            for (int n : {1, 2, 3, 4, 5, 6, 8, 9}) {
                const std::string words =
                    s.translation.getLocalizedString(game::Tutorial::textKey(n));
                ASSERT_FALSE(words.empty()) << n;
                text.setText(words);
                EXPECT_GE(text.lines(), 1) << n;
                const Box box = text.group()->contentBounds();
                EXPECT_GE(box.left, 0) << n;
                EXPECT_LE(box.right(), W) << n;
                EXPECT_GE(box.top, 0) << n;
                // The words, without the plate under them, keep to the cap.
                const Group& group = *text.group();
                // The two limits start the wrong way round, top at the bottom edge and bottom at
                // the top edge, so the first line measured replaces both.
                double wordsTop = box.bottom(), wordsBottom = box.top;
                // Children are counted from 1, and the first is the plate, so the words begin at 2
                // and the last index is included.
                for (int child = 2; child <= group.numChildren(); ++child) {
                    const Box line = group.child(child).contentBounds();
                    wordsTop = std::min(wordsTop, line.top);
                    wordsBottom = std::max(wordsBottom, line.bottom());
                }
                // On a screen 320 units high the cap is 48, and the half unit allows for rounding
                // in the measured bounds.
                EXPECT_LE(wordsBottom - wordsTop, 0.15 * H + 0.5) << n;
                EXPECT_GT(text.group()->getXScale(), 0.6) << n << " would be too small to read";
            }
            // The message is evaluated only when the check fails, so the first name is read only
            // from a set that has one.
            EXPECT_TRUE(engine.missing().names().empty()) << *engine.missing().names().begin();
        }
    }
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace wobbletrek::testing_scenes
