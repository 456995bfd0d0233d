/*
 * Plays the escape before a run with a given amount of coins and protected units, and checks when
 * the row of start bonuses can be used, what it costs and when its power begins. Stock and credit
 * go into the game state before a new attempt is announced, and the scene then flies one second
 * into the escape, where the buttons are pressed. The tests read the outcome from the panel, the
 * game state and the scene's variables. A restart ends each attempt, so one scene can serve
 * several cases.
 */
#include "scenes/game/game_fixture.h"
#include "scenes/game/run_play.h"
#include "scenes/game/start_bonus_panel.h"
#include "scenes/services.h"
#include "shell/parameters.h"

namespace wobbletrek::testing_scenes {
namespace {

namespace p = parameters;
using game::ItemType;
using game::StartBonusPanel;

// Columns of the row, counted from zero, as the panel's availability check and button lookup take
// them.
constexpr int MAGNETIC = 0;
constexpr int PROTECTED = 2;

class StartBonusTest : public GameSceneTest {
protected:
    /// Entered with what the player holds read into the row, then one second into the escape.
    GameScene& escape(std::int64_t credit, int protectedUnits) {
        GameScene& scene = enter();
        again(scene, credit, protectedUnits);
        return scene;
    }

    void again(GameScene& scene, std::int64_t credit, int protectedUnits) {
        // Both amounts must be stored before the new attempt is announced, because that is when
        // the row takes them in.
        services_->gamestate.setCredit(credit);
        services_->gamestate.setBonusAmount(p::STORE_BONUS_PROTECTEDSTART, protectedUnits);
        scene.powers()->newAttempt();
        runFor(600);
        fly(scene, Skill::idle, 2 * FRAME_TIME);
        runFor(1000);
    }

    StartBonusPanel& panel(GameScene& scene) {
        // The cast to a reference throws if the scene's powers are of another class, so a wrong
        // setup fails here and not later in a check.
        return dynamic_cast<game::RunPlay&>(*scene.powers()).bonusPanel();
    }

    void take(GameScene& scene, int column) {
        Button* button = panel(scene).button(column);
        // A failed assertion leaves only this helper. The test that called it goes on to its next
        // line.
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->press());
        EXPECT_TRUE(button->release());
        engine().runtime().settle();
    }

    Millis powerStamp(GameScene& scene, ItemType type) {
        const game::GameVars& v = scene.vars();
        const int level = v.power_levels->level(type);
        // The stamp is dereferenced unchecked, so the power must have been collected at its
        // present level before this is called.
        return *v.collected_objects.at(type, level).timestamp;
    }
};

TEST_F(StartBonusTest, AnOwnedUnitIsUsedUpAndItsPowerRunsFromTheStartOfPlay) {
    GameScene& scene = escape(0, 1);
    StartBonusPanel& row = panel(scene);
    ASSERT_TRUE(row.active());
    EXPECT_TRUE(row.available(PROTECTED));
    EXPECT_FALSE(row.available(MAGNETIC)) << "no coins and no magnet units";
    EXPECT_GT(row.opacity(), 0.9) << "the row shows while the escape runs";
    shot("start-bonus-row");
    take(scene, PROTECTED);
    EXPECT_EQ(services_->gamestate.getBonusAmount(p::STORE_BONUS_PROTECTEDSTART), 0);
    EXPECT_TRUE(row.used());
    EXPECT_FALSE(row.enabled());
    EXPECT_EQ(scene.vars().startBonusType, ItemType::shield);
    take(scene, PROTECTED);
    EXPECT_EQ(services_->gamestate.getBonusAmount(p::STORE_BONUS_PROTECTEDSTART), 0)
        << "one bonus per attempt";

    // With the second already flown in again(), this makes about 6200 ms since the escape began,
    // by which time play must have started.
    runFor(5200);
    ASSERT_EQ(state(scene).phase, "playing");
    EXPECT_TRUE(scene.vars().onShield);
    EXPECT_FALSE(scene.vars().startBonusType);
    EXPECT_DOUBLE_EQ(row.opacity(), 0);
    // The stamp lies after the start of play by exactly the addition, so the time spent in the
    // escape takes nothing from the power.
    EXPECT_DOUBLE_EQ(powerStamp(scene, ItemType::shield) - scene.vars().game_start_time,
                     p::START_BONUS_TIME_ADDITION)
        << "the power is timed from the start of play, later by the addition";

    scene.restartGame();
    EXPECT_FALSE(row.used()) << "a new attempt may take one again";
    EXPECT_FALSE(row.active()) << "the unit is spent and there are no coins";
}

// The escape must go on whatever the player answers; only the buying button charges.
TEST_F(StartBonusTest, BuyingAsksFirstAndOnlyTheBuyingButtonCharges) {
    // Of the three answers only number 2 buys. The other two must leave the credit, the row and
    // the magnet as they were.
    const struct {
        int answer;
        bool bought;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    GameScene& scene = enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // With no units and plenty of coins, the column can be available only through buying,
        // which brings up the question.
        again(scene, 100000, 0);
        ASSERT_TRUE(panel(scene).available(MAGNETIC));
        const std::int64_t credit = services_->gamestate.getCredit();
        take(scene, MAGNETIC);
        ASSERT_TRUE(engine().alerts().open());
        if (c.bought)
            shot("start-bonus-asked");
        EXPECT_FALSE(panel(scene).enabled()) << "no second question while one is open";
        const double flown = scene.vars().distance_covered;
        runFor(3000);
        EXPECT_DOUBLE_EQ(scene.vars().distance_covered, flown) << "the escape waits";
        ASSERT_TRUE(engine().alerts().answer(c.answer));
        engine().runtime().settle();
        // This compares only whether the credit fell, so the test holds whatever the price is.
        EXPECT_EQ(services_->gamestate.getCredit() < credit, c.bought);
        EXPECT_EQ(panel(scene).used(), c.bought);
        // The same 5200 ms as without a question are enough to reach play, since the 3000 ms spent
        // waiting for the answer do not count towards the escape.
        runFor(5200);
        ASSERT_EQ(state(scene).phase, "playing") << "the escape lost no time and went on";
        EXPECT_EQ(scene.vars().onMagnet, c.bought);
        scene.restartGame();
    }
}

TEST_F(StartBonusTest, TheTutorialOffersNone) {
    GameScene& scene = enter(true);
    // A unit is in stock, so an inactive row here is due to the tutorial and not to the player
    // having nothing to spend.
    services_->gamestate.setBonusAmount(p::STORE_BONUS_PROTECTEDSTART, 1);
    scene.powers()->newAttempt();
    EXPECT_FALSE(panel(scene).active());
}

} // namespace
} // namespace wobbletrek::testing_scenes
