/*
 * Plays runs of the real game scene up to a capture or a destruction and follows the offer of a
 * way back to its end: an owned unit, a purchase, the sponsored page, a refusal, silence or a
 * restart. play() builds on enter() and outlasts the escape, lose() ends the run, and press() lets
 * frames pass until the offer's button can be tapped. Game time moves through runFor, so the waits
 * in the tests mirror the timing of the sequences. A last test uses enter() alone to check what
 * the first touch counts.
 */
#include "scenes/fixture.h"
#include "scenes/game/game_scene.h"
#include "scenes/game/scoring.h"
#include "scenes/names.h"
#include "shell/parameters.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace wobbletrek::testing_scenes {
namespace {

using game::DeathCause;
using game::GamePhase;
using game::GameScene;
namespace p = parameters;

// press() and shown() look widgets up by these names. They must match the scene's own, or the
// checks that a button is not shown would pass without testing anything.
constexpr std::string_view SAVING_BUTTON = "savingBoostButton";
constexpr std::string_view REPAIR_BUTTON = "fastRepairButton";

/// A run under way after a real boot and escape, ended on demand as the frame loop and the hit
/// handler end it.
class RescueTest : public ScenesTest {
protected:
    // The tap starts the escape and 6300 ms carry the run past its end. Checking the phase here
    // makes a changed escape length show up at once and not as a puzzling failure later in a test.
    GameScene& play() {
        GameScene& scene = enter();
        tap(engine().display().contentCenter());
        runFor(6300);
        EXPECT_EQ(scene.vars().game_phase, GamePhase::playing);
        return scene;
    }

    /// The scene as the first touch finds it.
    GameScene& enter(double startDate = 0) {
        // The tutorial switch is cleared before the scene is entered, and 600 ms let the scene
        // change finish, so that current() is the game scene when it is cast.
        Services& s = start(DeviceKind::android, true, std::nullopt, startDate);
        runBoot(s);
        s.gamestate.setSwitchState("tutorial", 0);
        s.director.changeScene(scenes::GAME);
        runFor(600);
        auto* scene = dynamic_cast<GameScene*>(s.director.current());
        EXPECT_NE(scene, nullptr);
        services_ = &s;
        return *scene;
    }

    // justLoose takes no argument, so the cause has to stand in the vars before the call.
    void lose(GameScene& scene, DeathCause cause) {
        scene.vars().deathCause = cause;
        scene.justLoose();
    }

    void tap(Vec2 at) {
        Stage& stage = engine().display().getCurrentStage();
        // Began and ended arrive at the same point, with the runtime settled after each, so work
        // queued by the press is done before the release comes.
        for (const auto phase : {TouchEvent::Phase::began, TouchEvent::Phase::ended}) {
            stage.dispatchTouch({.phase = phase, .position = at, .time = engine().runtime().now()});
            engine().runtime().settle();
        }
    }

    /// Presses a widget as the driver does, by its name, once it shows and takes touches.
    bool press(std::string_view name, Millis wait = 3000) {
        // Looks once before any time passes and then after each frame until the wait is used up. A
        // missing button gives false and no test failure, so callers assert the result.
        for (Millis waited = 0; waited <= wait; waited += FRAME_TIME) {
            if (const auto found = engine().pressables().find(name)) {
                tap(found->position);
                return true;
            }
            runFor(FRAME_TIME);
        }
        return false;
    }

    bool shown(std::string_view name) { return engine().pressables().find(name).has_value(); }

    void shot(const std::string& name) { writeShot("rescue-" + name); }

    long long basePrice(int storeId) {
        // A whole number, so that multiples stay exact and the price prints without decimals when
        // it is searched for in an alert's text.
        return static_cast<long long>(services_->store.getItemDescriptor(storeId)->price);
    }

    // Set by enter() to the services of the latest start; null before it. A test that enters more
    // than once has to fetch it again each time.
    Services* services_ = nullptr;
};

TEST_F(RescueTest, AnUnansweredOfferAfterACaptureEndsTheRunAndSavesIt) {
    GameScene& scene = play();
    Services& s = *services_;
    // The run needs coins of its own, or banking them at the end could not be told from leaving
    // the credit alone.
    scene.vars().collected_objects.at(game::ItemType::coin, 1).amount += 40;
    const int gained = game::gainedCoins(scene.vars());
    ASSERT_GT(gained, 0);
    const auto credit = s.gamestate.getCredit();
    ASSERT_LT(credit, basePrice(p::STORE_BONUS_SAVINGBOOST)) << "no unit and too few coins";
    const int friends = scene.getFriendPilotsAmount();

    lose(scene, DeathCause::captured);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::captured);
    EXPECT_EQ(scene.layers().input->numChildren(), 2) << "the beam shines over the touch layer";
    // Counted from the capture, the button is still absent at 750 ms, the wingmen are gone at
    // 1450, the offer shows at 1750 and, unanswered, has closed the run by 4050.
    runFor(450);
    shot("capture-beam");
    runFor(300);
    shot("capture-lift");
    EXPECT_FALSE(shown(SAVING_BUTTON)) << "not before the hero is gone";
    runFor(700);
    EXPECT_TRUE(scene.wingmen().empty()) << friends << " wingmen went up the beam";
    // Too few coins, but the sponsored route still offers a way back.
    runFor(300);
    ASSERT_TRUE(shown(SAVING_BUTTON));
    shot("capture-offer");
    runFor(2300);
    EXPECT_FALSE(shown(SAVING_BUTTON));
    EXPECT_EQ(scene.vars().game_phase, GamePhase::gameover);
    EXPECT_EQ(s.gamestate.getCredit(), credit + gained) << "the coins of the run are banked";
    EXPECT_GT(s.scoreboard.getBestScore("classic", "distance"), 0);
    EXPECT_EQ(s.gamestate.getBonusAmount(p::STORE_BONUS_SAVINGBOOST), 0);
}

TEST_F(RescueTest, AnOwnedSavingBoostBringsTheHeroDownTheBeamToItsPlace) {
    GameScene& scene = play();
    Services& s = *services_;
    s.gamestate.setBonusAmount(p::STORE_BONUS_SAVINGBOOST, 1);
    // The chase is 2 above its starting speed, so after the rescue it should be about 1 above it.
    const double speed = scene.vars().mothership_speed = p::MOTHERSHIP_START_SPEED + 2;
    runFor(FRAME_TIME);
    const Vec2 place = *scene.heroOnScreen();

    lose(scene, DeathCause::captured);
    ASSERT_TRUE(press(SAVING_BUTTON));
    // The hero is hidden above the screen and comes down over the next 1050 ms.
    // What a player sees: the frames in which the hero shows.
    std::vector<double> ys;
    // 1500 ms cover the 1050 ms descent and leave time to see the hero settle. Hidden frames are
    // left out, since a jump there is not visible.
    for (Millis t = 0; t < 1500; t += FRAME_TIME) {
        runFor(FRAME_TIME);
        if (scene.hero()->getTransparency() > 0)
            ys.push_back(scene.hero()->localToContent().y);
        // A window and not an exact time, because t moves in steps of FRAME_TIME and may never
        // equal 900.
        if (t > 900 && t < 935)
            shot("rescue-descent");
    }
    ASSERT_GT(ys.size(), 10u);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::playing);
    EXPECT_LT(ys.front(), 0) << "it starts above the top";
    double worstJump = 0;
    // Each frame is compared with the one before, and y grows downwards. Moving back up by 2 is
    // tolerated; the size of a step counts only from 30 above the final place, as the fast part of
    // the descent may take larger ones.
    for (std::size_t i = 1; i < ys.size(); ++i) {
        EXPECT_GE(ys[i], ys[i - 1] - 2) << "frame " << i << " moves back up";
        if (ys[i - 1] > place.y - 30)
            worstJump = std::max(worstJump, std::abs(ys[i] - ys[i - 1]));
    }
    EXPECT_LT(worstJump, 25) << "no jump once it is near its place";
    EXPECT_NEAR(ys.back(), place.y, 30);
    EXPECT_DOUBLE_EQ(scene.hero()->getTransparency(), 1);
    EXPECT_EQ(scene.layers().input->numChildren(), 1) << "the beam has gone";

    const game::GameVars& v = scene.vars();
    EXPECT_EQ(s.gamestate.getBonusAmount(p::STORE_BONUS_SAVINGBOOST), 0) << "the unit is used";
    EXPECT_EQ(v.savingBoostUsed, 1);
    EXPECT_TRUE(v.onBoost);
    // Half the gain is lost; the chase has sped up again for a few frames since.
    EXPECT_NEAR(v.mothership_speed,
                p::MOTHERSHIP_START_SPEED + (speed - p::MOTHERSHIP_START_SPEED) / 2, 0.05);
    EXPECT_FALSE(v.deathCause);
}

/// The ways out of the offer after a destruction.
TEST_F(RescueTest, EachAnswerToTheRepairOfferEndsWhereItShould) {
    // Where a case has to end: back in the run, on the results, or in the menu on the page where
    // coins are earned.
    enum class Then { playing, results, social };
    struct Case {
        const char* what;
        int owned;
        /// Coins as a multiple of the price.
        double credit;
        // Raises the price: with none used it is the store's price, with two used nine times that.
        int repairsUsed;
        /// The alert's button; none for an owned unit, 0 dismisses it.
        std::optional<int> answer;
        Then then;
    } cases[] = {
        {"owned unit", 1, 0, 0, std::nullopt, Then::playing},
        {"bought for exactly the price", 0, 1, 0, 2, Then::playing},
        {"the third costs nine times as much", 0, 9, 2, 2, Then::playing},
        {"purchase declined", 0, 1, 0, 1, Then::results},
        {"purchase alert dismissed", 0, 1, 0, 0, Then::results},
        {"coins earned on the social page", 0, 0.5, 0, 2, Then::social},
        {"sponsored alert dismissed", 0, 0.5, 0, 0, Then::results},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        GameScene& scene = play();
        Services& s = *services_;
        game::GameVars& v = scene.vars();
        const long long price =
            basePrice(p::STORE_BONUS_FASTREPAIR) * (each.repairsUsed == 2 ? 9 : 1);
        // Amounts are set outright in each case, because the save carries over what the case
        // before left.
        s.gamestate.setBonusAmount(p::STORE_BONUS_FASTREPAIR, each.owned);
        // In the case with two repairs used, price is already 9 times the store's, and the credit
        // is 9 times that again: 81 store prices, of which 72 must remain.
        s.gamestate.setCredit(static_cast<std::int64_t>(each.credit * price));
        const auto credit = s.gamestate.getCredit();
        v.fastRepairUsed = each.repairsUsed;
        // Emptied so that the full energy checked at the end can come only from the repair.
        v.pilot_energy = 0;

        lose(scene, DeathCause::destroyed);
        EXPECT_EQ(v.game_phase, GamePhase::destroyed);
        runFor(700);
        if (each.answer)
            shot("destroyed");
        ASSERT_TRUE(press(REPAIR_BUTTON));
        // An owned unit is used without a question. Otherwise button 2 accepts, 1 declines and 0
        // dismisses.
        if (each.answer) {
            const auto alert = engine().alerts().open();
            ASSERT_TRUE(alert);
            ASSERT_EQ(alert->buttons.size(), 2u);
            // With half the price in hand the alert offers the sponsored page instead, so no price
            // is looked for.
            if (each.credit >= 1) {
                EXPECT_NE(alert->text.find(std::to_string(price)), std::string::npos)
                    << alert->text;
            }
            // Longer than an untouched offer stays open, which shows that pressing the button has
            // stopped its countdown.
            runFor(5000);
            EXPECT_EQ(v.game_phase, GamePhase::destroyed) << "the alert waits for its answer";
            ASSERT_TRUE(engine().alerts().answer(*each.answer));
            engine().runtime().settle();
        }
        // One frame lets the scene act on the answer before the phase is read.
        runFor(FRAME_TIME);
        if (each.then != Then::playing) {
            EXPECT_EQ(v.game_phase, GamePhase::gameover);
            EXPECT_EQ(v.fastRepairUsed, each.repairsUsed);
            EXPECT_EQ(s.gamestate.getCredit(), credit + game::gainedCoins(v))
                << "nothing is taken, the run's coins are banked";
            if (each.then == Then::social) {
                runFor(700);
                EXPECT_EQ(s.director.scene(), scenes::MENU);
                EXPECT_EQ(s.gamestate.getTargetPage(), 6);
            }
            continue;
        }
        shot("repair");
        runFor(700);
        EXPECT_EQ(v.game_phase, GamePhase::playing);
        EXPECT_DOUBLE_EQ(v.pilot_energy, v.pilotStartEnergy);
        EXPECT_EQ(v.fastRepairUsed, each.repairsUsed + 1);
        EXPECT_EQ(s.gamestate.getBonusAmount(p::STORE_BONUS_FASTREPAIR), 0);
        // The run goes on, so its coins are not banked yet: a unit leaves the credit as it was,
        // and a purchase takes exactly the price.
        EXPECT_EQ(s.gamestate.getCredit(), each.owned ? credit : credit - price);
        EXPECT_DOUBLE_EQ(scene.hero()->getTransparency(), 1);
    }
}

TEST_F(RescueTest, ARepairBoughtWhileTheSaveRefusesWritesTakesNothingAndEndsTheRun) {
    GameScene& scene = play();
    Services& s = *services_;
    game::GameVars& v = scene.vars();
    s.gamestate.setBonusAmount(p::STORE_BONUS_FASTREPAIR, 0);
    // Exactly the price, so the purchase can fail only through the refused write and not for lack
    // of coins.
    s.gamestate.setCredit(basePrice(p::STORE_BONUS_FASTREPAIR));
    const auto credit = s.gamestate.getCredit();
    v.pilot_energy = 0;
    lose(scene, DeathCause::destroyed);
    runFor(700);
    ASSERT_TRUE(press(REPAIR_BUTTON));
    ASSERT_TRUE(engine().alerts().open());
    // As a full disk would: every write from here on fails.
    s.database.setGate([](std::string_view sql) { return sql.starts_with("SELECT"); });
    ASSERT_TRUE(engine().alerts().answer(2));
    engine().runtime().settle();
    runFor(FRAME_TIME);
    s.database.setGate({});

    EXPECT_EQ(v.game_phase, GamePhase::gameover);
    EXPECT_EQ(s.gamestate.getCredit(), credit);
    EXPECT_EQ(s.gamestate.getBonusAmount(p::STORE_BONUS_FASTREPAIR), 0);
    // The row is read directly because the game state could hold a value that never reached the
    // database; both have to show the old credit.
    const auto rows = s.database.query("SELECT value FROM configuration WHERE name = 'credit'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("value")), std::to_string(credit));
}

TEST_F(RescueTest, WithNoWayBackTheResultsFollowTheSequenceAtOnce) {
    GameScene& scene = play();
    // The starting credit is below the price and no unit is owned, so switching off the sponsored
    // route removes the last reason for an offer. The results then come between 1150 and 1350 ms
    // after the capture.
    scene.vars().sponsoredSocialEnabled = false;
    lose(scene, DeathCause::captured);
    runFor(1150);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::captured);
    runFor(200);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::gameover);
    EXPECT_FALSE(shown(SAVING_BUTTON));
}

TEST_F(RescueTest, ARestartDuringTheOfferForgetsIt) {
    GameScene& scene = play();
    lose(scene, DeathCause::destroyed);
    runFor(1700);
    ASSERT_TRUE(shown(REPAIR_BUTTON));
    scene.restartGame();
    EXPECT_FALSE(shown(REPAIR_BUTTON));
    // Long enough for the old offer to run out. A timer that survived the restart would end the
    // new attempt and save a score.
    runFor(4000);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::touchtostart) << "the old offer closes nothing";
    EXPECT_DOUBLE_EQ(services_->scoreboard.getBestScore("classic", "distance"), 0);
}

TEST_F(RescueTest, TheFirstTouchTellsADayOrANightEscapeInTheWorldsClock) {
    // The time zone belongs to the whole process, so it is put back at the end. The text is copied
    // because a later setenv may invalidate the pointer.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // Midsummer noon; each level puts the world's clock an hour later.
    constexpr double NOON = 1782043200000.0;
    constexpr double HOUR = 3600000.0;
    struct Case {
        const char* what;
        // In this notation the sign is reversed: the last case's zone lies four hours east of UTC,
        // so its date, four hours before NOON, is noon there.
        const char* zone;
        double date;
        int simulation;
        // Level 1 adds nothing and level 12 adds 11 hours, which turns noon into 23:00.
        int level;
        bool day, night;
    } cases[] = {{"no day and night mode", "UTC", NOON, 0, 12, false, false},
                 {"noon on the first level", "UTC", NOON, 1, 1, true, false},
                 {"eleven at night on level 12", "UTC", NOON, 1, 12, false, true},
                 // There the sun sets after ten: two hours later is past midnight.
                 {"noon where the sun sets late", "<+04>-4", NOON - 4 * HOUR, 1, 1, true, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // tzset makes the C library read the new zone, and it has to happen before the scene works
        // out local time.
        setenv("TZ", each.zone, 1);
        tzset();
        GameScene& scene = enter(each.date);
        scene.records().simulationVars.simulationLevel = each.simulation;
        scene.vars().current_level = each.level;
        // The save keeps the counts of the cases before.
        const auto count = [&](std::string_view event) {
            const auto& told = services_->gamestate.getStatistics();
            const auto found = told.find(event);
            return found == told.end() ? 0.0 : found->second.amount;
        };
        // Counts from earlier cases remain, so each case checks the difference to these.
        const double days = count("day_game"), nights = count("night_game");
        // No frame runs after the tap: the touch itself must start the escape and count the event.
        tap(engine().display().contentCenter());
        EXPECT_EQ(scene.vars().game_phase, GamePhase::escaping);
        EXPECT_EQ(count("day_game"), days + (each.day ? 1 : 0));
        EXPECT_EQ(count("night_game"), nights + (each.night ? 1 : 0));
    }
    // A variable that did not exist before has to be removed again, not set to some value.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace wobbletrek::testing_scenes
