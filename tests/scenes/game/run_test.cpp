/*
 * Flies runs of the game through the shared fixture and checks what they leave in the scene's
 * state and in the save. Most tests enter play, push the run into a situation by placing feed
 * items, striking the leader or moving the world offset, let a few frames pass, then read the
 * result. Variables written between frames are acted on by the frames that `runFor` plays next, so
 * a check before that sees the old state. The derived fixtures add a first level crossing for the
 * sky mode reward and a scripted run that is played twice.
 */
#include "actors/towers.h"
#include "progress/configuration.h"
#include "scenes/game/game_fixture.h"
#include "scenes/game/level_banner.h"
#include "scenes/game/powers.h"
#include "scenes/game/run_feed.h"
#include "scenes/game/run_figures.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"

namespace wobbletrek::testing_scenes {
namespace {

namespace p = parameters;
using game::ItemType;

class RunTest : public GameSceneTest {
protected:
    /// Places an item of the feed where the hero flies now.
    void placeAtHero(GameScene& scene, wobbletrek::ItemType type, int degree, double ahead = 0) {
        // A failed assertion here returns from this helper alone; the calling test carries on and
        // fails at its own checks.
        auto* feed = dynamic_cast<game::RunFeed*>(scene.feeder());
        ASSERT_NE(feed, nullptr);
        const WorldObject& hero = *scene.heroObject();
        // The item takes the hero's height and lies `ahead` units in front of it. At 0 it sits on
        // the hero and is taken in the next frames; at 2850 it is still in flight for a drawing.
        feed->addCollectable({.degree = degree,
                              .x = hero.x + ahead,
                              .y = hero.y,
                              .type = type,
                              .family = ItemFamily::collectable});
    }

    // Reads the unlock state straight from the database, so a test sees what was saved and not
    // what the services hold in memory. A missing row or column gives -1, which keeps it apart
    // from the 0 of a level that is stored but locked.
    std::int64_t levelStatus(int level) {
        const auto rows = services_->database.query(
            "SELECT status FROM levels_status WHERE world_id = 1 AND level_id = ?",
            {std::int64_t{level}});
        if (rows.empty() || !rows.front().contains("status"))
            return -1;
        return std::get<std::int64_t>(rows.front().at("status"));
    }
};

// Two coins of degree 2 and a shield lie at 0, 30 and 60 units ahead, close enough for two frames
// to take all three. The second half ends the run and checks that its gains are paid a single
// time.
TEST_F(RunTest, CoinsAndAShieldTakenInFlightShowInTheStateAndTheOutcomeIsSavedOnce) {
    GameScene& scene = enterPlay();
    placeAtHero(scene, wobbletrek::ItemType::coin, 2);
    placeAtHero(scene, wobbletrek::ItemType::coin, 2, 30);
    placeAtHero(scene, wobbletrek::ItemType::shield, 1, 60);
    runFor(FRAME_TIME * 2);

    const SceneState flying = state(scene);
    // Pickups are counted by type and degree, so both coins land in the one cell for degree 2.
    EXPECT_EQ(scene.vars().collected_objects.at(ItemType::coin, 2).amount, 2);
    EXPECT_EQ(flying.coins, game::gainedCoins(scene.vars())) << "the state shows the coins earned";
    EXPECT_TRUE(scene.vars().onShield);
    EXPECT_EQ(flying.powers, std::vector<std::string>{"shield"});
    ASSERT_TRUE(scene.hero());
    EXPECT_TRUE(scene.hero()->onShield()) << "the figure shows the shield";
    for (game::Collectable* item : game::liveCollectables(scene.world()->parallax())) {
        if (item->collected) {
            EXPECT_FALSE(dynamic_cast<DisplayObject*>(item)->getVisibility()) << "taken, hidden";
        }
    }

    // Lost, then the results record it: the coins reach the credit, the distance the bests.
    const std::int64_t credit = services_->gamestate.getCredit();
    // The cause has to be in place before `justLoose`, because the phase read right after it must
    // already be "captured".
    scene.vars().deathCause = game::DeathCause::captured;
    scene.justLoose();
    ASSERT_EQ(state(scene).phase, "captured");
    // Coins and distance are read while the run is lost but not yet recorded, so they are the
    // figures that `gameOver` has to write.
    const int gained = game::gainedCoins(scene.vars());
    ASSERT_GT(gained, 0);
    const double distance = state(scene).distance;
    EXPECT_TRUE(scene.gameOver());
    EXPECT_EQ(state(scene).phase, "gameover");
    EXPECT_EQ(services_->gamestate.getCredit(), credit + gained);
    EXPECT_DOUBLE_EQ(services_->scoreboard.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE), distance);
    // The second call reports false and leaves the credit at `credit + gained`; paying again would
    // show as `credit + 2 * gained`.
    EXPECT_FALSE(scene.gameOver()) << "written once";
    EXPECT_EQ(services_->gamestate.getCredit(), credit + gained);
}

TEST_F(RunTest, AWingmanTakesTheLeadWhenTheHeroIsDestroyedAndTheRunGoesOn) {
    GameScene& scene = enterPlay();
    // Picks a wingman other than the player's own pilot: 3 when pilot 2 is selected, otherwise 2.
    // The check on `leaderPilot` below could not tell a hand-over if both were the same.
    const int pilot = services_->gamestate.getSelectedPilot() == 2 ? 3 : 2;
    scene.createFriend(pilot, 0);
    // The wingman need not count as flying at once, so up to 60 frames are given for it to join;
    // the assertion after the loop catches a timeout.
    for (int frame = 0; frame < 60 && scene.getFriendPilotsAmount() == 0; ++frame)
        runFor(FRAME_TIME);
    ASSERT_EQ(scene.getFriendPilotsAmount(), 1) << "the wingman flies beside the hero";
    EXPECT_EQ(state(scene).wingmen, 1);
    WorldObject* oldLead = scene.heroObject();
    // Both values are taken before the hit: the hand-over empties `wingmen()`, and the old lead is
    // kept just to compare its address.
    const double friendEnergy = scene.wingmen().front().record.friendEnergy;

    scene.weaponCallbacks().hit({}, 1000, "missile", std::nullopt);
    EXPECT_EQ(state(scene).phase, "playing") << "the wingman took over";
    EXPECT_EQ(scene.records().leaderPilot, pilot);
    EXPECT_EQ(scene.crew().hero.record.pilot, pilot);
    EXPECT_TRUE(scene.wingmen().empty());
    EXPECT_NE(scene.heroObject(), oldLead) << "the scene flies the new leader's record";
    ASSERT_TRUE(scene.hero());
    // The state gives energy as a fraction of `pilotStartEnergy`, so the new leader must go on
    // with the energy it had as a wingman and not with a full bar.
    EXPECT_NEAR(*state(scene).energy, friendEnergy / scene.vars().pilotStartEnergy, 1e-9);

    const double x = scene.heroObject()->x;
    // Two seconds are enough for the old leader to finish its spin-out, after which the
    // "character" group is either gone or empty.
    runFor(2000);
    EXPECT_EQ(state(scene).phase, "playing");
    EXPECT_GT(scene.heroObject()->x, x) << "the new leader flies on";
    const auto left = scene.world()->parallax().getGroup("character");
    EXPECT_TRUE(!left || left->empty()) << "the old leader has spun out and left the world";

    // With nobody left to take over, the next fatal hit loses the run.
    scene.weaponCallbacks().hit({}, 1000, "missile", std::nullopt);
    EXPECT_EQ(state(scene).phase, "destroyed");
}

// The cloak ends with the hand-over, and the laser tower it held back takes aim at once: the
// scene reseats its crew from inside the hand-over.
TEST_F(RunTest, ATowerThatAimsAsTheCloakEndsWithTheLeaderLeavesTheNewLeaderFlying) {
    GameScene& scene = enterPlay();
    const int first = services_->gamestate.getSelectedPilot();
    std::vector<int> mates;
    // Collects the two lowest pilot numbers that are not the leader's: 2 and 3 when pilot 1 leads,
    // 1 and 3 when pilot 2 does. The order matters, since the first of them is expected to take
    // the lead.
    for (int pilot = 1; mates.size() < 2; ++pilot)
        if (pilot != first)
            mates.push_back(pilot);
    for (const int pilot : mates)
        scene.createFriend(pilot, 0);
    for (int frame = 0; frame < 60 && scene.getFriendPilotsAmount() < 2; ++frame)
        runFor(FRAME_TIME);
    ASSERT_EQ(scene.getFriendPilotsAmount(), 2);

    // A cloak of the top tier holds every tower back.
    scene.vars().power_levels->cloak = 5;
    scene.switchPower(game::PowerFlag::cloak, true);
    auto* feed = dynamic_cast<game::RunFeed*>(scene.feeder());
    ASSERT_NE(feed, nullptr);
    // The tower stands 300 units ahead of the hero, and one frame is enough to bring it into the
    // "towers" group.
    feed->addTower(
        {.x = scene.heroObject()->x + 300, .type = wobbletrek::TowerType::laser, .degree = 2});
    runFor(FRAME_TIME);
    const auto towers = scene.world()->parallax().getGroup("towers");
    ASSERT_TRUE(towers && !towers->empty());
    const auto* tower = dynamic_cast<const Tower*>(towers->front()->displayObject());
    ASSERT_NE(tower, nullptr);
    // Without this check the later `engaged()` would prove nothing, as the tower might have been
    // aiming before the cloak ended.
    ASSERT_FALSE(tower->engaged()) << "the cloak holds the tower back";

    WorldObject* oldLead = scene.heroObject();
    // No frame runs between this hit and the checks below, so the end of the cloak, the tower's
    // aim and the change of leader all have to happen inside this one call.
    scene.weaponCallbacks().hit({}, 1000, "missile", std::nullopt);
    EXPECT_FALSE(scene.vars().onCloak);
    EXPECT_TRUE(tower->engaged()) << "the tower aimed as the cloak ended";
    EXPECT_EQ(scene.crew().hero.record.pilot, mates.front());
    EXPECT_NE(scene.heroObject(), oldLead) << "the scene flies the new leader's record";
    ASSERT_TRUE(scene.hero()) << "the new leader has its figure";
    EXPECT_EQ(scene.getFriendPilotsAmount(), 1);

    const double x = scene.heroObject()->x;
    // Running on gives the old leader's spin-out time to end. Its removal must not take away the
    // record that the scene now flies.
    runFor(2000);
    EXPECT_EQ(state(scene).phase, "playing");
    ASSERT_TRUE(scene.heroObject()) << "the old leader's spin-out took nobody's record with it";
    EXPECT_GT(scene.heroObject()->x, x) << "the new leader flies on";
    EXPECT_TRUE(state(scene).hero);
}

TEST_F(RunTest, AFrameWithItemsAPowerAndAWingmanIsDrawn) {
    GameScene& scene = enterPlay();
    scene.createFriend(services_->gamestate.getSelectedPilot() == 2 ? 3 : 2, 0);
    // A wingman follows once it has touches to replay.
    const Vec2 c = engine().display().contentCenter();
    // Eight taps of 250 ms down and 350 ms up give the wingman 4.8 seconds of touches. The items
    // are placed afterwards, because their positions count from where the hero is at that moment.
    for (int tap = 0; tap < 8; ++tap) {
        touch(TouchEvent::Phase::began, c);
        runFor(250);
        touch(TouchEvent::Phase::ended, c);
        runFor(350);
    }
    placeAtHero(scene, wobbletrek::ItemType::shield, 1);
    // Coins of degrees 1 to 6 lie from 2850 to 4600 units ahead, 350 apart. Three frames do not
    // reach them, so they are still live when counted and drawn, while the shield at the hero is
    // already taken.
    for (int i = 1; i <= 6; ++i)
        placeAtHero(scene, wobbletrek::ItemType::coin, i, 2500 + 350 * i);
    placeAtHero(scene, wobbletrek::ItemType::crystal, 2, 5200);
    placeAtHero(scene, wobbletrek::ItemType::flower, 3, 6000);
    placeAtHero(scene, wobbletrek::ItemType::star, 1, 6800);
    runFor(FRAME_TIME * 3);
    EXPECT_FALSE(state(scene).powers.empty());
    EXPECT_EQ(state(scene).wingmen, 1);
    EXPECT_GT(game::liveCollectables(scene.world()->parallax()).size(), 3U);
    shot("items-power-wingman");
}

// Starts 10 units short of the first boundary, lets two frames carry the world over it, and
// follows the arrival through the run's variables, the services, the database and the banner.
TEST_F(RunTest, ALevelBoundaryPaysItsFirstArrivalIntoTheSave) {
    GameScene& scene = enterPlay();
    ASSERT_EQ(services_->gamestate.getUnlockedLevels(), 1);
    ASSERT_EQ(scene.vars().next_level, 2) << "a fresh save goes on to level 2";
    ASSERT_EQ(levelStatus(2), 0);

    game::GameVars& v = scene.vars();
    v.world_X_offset = p::LEVEL_WIDTH - 10;
    v.mothership_speed = 0;
    runFor(FRAME_TIME * 2);
    EXPECT_EQ(v.count_levels, 2);
    EXPECT_EQ(v.current_level, 2);
    EXPECT_EQ(state(scene).level, 2);
    // `old_level` keeps the level just left, and the bonus of 200 is what level 2 pays on a first
    // arrival.
    EXPECT_EQ(v.old_level, 1);
    EXPECT_EQ(v.coinBonus, 200);
    EXPECT_EQ(v.spawnedCrystals, 0);
    EXPECT_EQ(services_->gamestate.getUnlockedLevels(), 2);
    EXPECT_EQ(services_->gamestate.getLastLevelPlayed(), 2);
    EXPECT_EQ(levelStatus(2), 1) << "the save holds the unlock";

    // The banner greets the level by its name, holds a moment and goes; its lights stop with it.
    game::LevelBanner* banner = scene.levelBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->group(), nullptr);
    ASSERT_EQ(banner->lines().size(), 2U);
    EXPECT_NE(banner->lines()[1].find(services_->translation.getLocalizedString("level_name_0102")),
              std::string::npos);
    EXPECT_TRUE(banner->raysTurning());
    // 100 ms past the pop the banner is in its hold and fully opaque, which is also the moment for
    // the picture.
    runFor(game::LevelBanner::POP_TIME + 100);
    EXPECT_DOUBLE_EQ(banner->group()->getTransparency(), 1);
    shot("level-reached");
    // By now the pop, hold and fade have all run with 300 ms to spare, so the banner must be clear
    // and its lights stopped.
    runFor(game::LevelBanner::HOLD_TIME + game::LevelBanner::FADE_TIME + 200);
    EXPECT_DOUBLE_EQ(banner->group()->getTransparency(), 0);
    EXPECT_FALSE(banner->raysTurning());

    // A stretch that repeats its level is no arrival and pays nothing more.
    v.next_level = v.current_level;
    // Ten units short of the second boundary. Crossing it raises `count_levels` to 3, while
    // `current_level` stays 2 and `level_repeated` becomes 1, so stretches flown and levels
    // reached are counted apart.
    v.world_X_offset = 2 * p::LEVEL_WIDTH - 10;
    runFor(FRAME_TIME * 2);
    EXPECT_EQ(v.count_levels, 3);
    EXPECT_EQ(v.current_level, 2);
    EXPECT_EQ(v.level_repeated, 1);
    EXPECT_EQ(v.coinBonus, 200);
    EXPECT_FALSE(banner->raysTurning()) << "no banner for a level already reached";
}

// The mode is earned at the boundary but handed over later. The three tests take the three ways
// out of the attempt: a restart, leaving the scene, and a process that dies before either.
class SkyModeRewardTest : public RunTest {
protected:
    /// A fresh save flown across its first boundary, to level 2 and its day-and-night mode.
    GameScene& reachLevelTwo() {
        GameScene& scene = enterPlay();
        game::GameVars& v = scene.vars();
        v.world_X_offset = p::LEVEL_WIDTH - 10;
        v.mothership_speed = 0;
        runFor(FRAME_TIME * 2);
        EXPECT_EQ(services_->gamestate.getUnlockedLevels(), 2);
        // The boundary only marks the reward; the store and the settings wait.
        EXPECT_TRUE(v.daynightToUnlock);
        expectMode(*services_, p::ST_LOCKED, p::SIMULATION_NONE);
        return scene;
    }
    // The mode is recorded in four places that must agree: the store item, the level owned, the
    // level selected and the database row. A row not yet written reads as "0". The services are a
    // parameter because the crash test checks a second set.
    void expectMode(Services& s, int status, int simulation) {
        EXPECT_EQ(s.store.getItemDescriptor(p::STORE_POWERS_DAYNIGHTSIM)->status, status);
        EXPECT_EQ(s.gamestate.getSimulationLevel(), simulation);
        EXPECT_EQ(s.gamestate.getSimulationSelected(), simulation);
        EXPECT_EQ(readRow(s.database, "simulation").value_or("0"), std::to_string(simulation));
    }
};

TEST_F(SkyModeRewardTest, IsOwnedOnceTheAttemptRestarts) {
    GameScene& scene = reachLevelTwo();
    scene.restartGame();
    EXPECT_FALSE(scene.vars().daynightToUnlock);
    expectMode(*services_, p::ST_OWNED, p::SIMULATION_DAYNIGHT);
}

TEST_F(SkyModeRewardTest, IsOwnedOnceTheRunIsLeft) {
    GameScene& scene = reachLevelTwo();
    // The scene is not used after this call; the reward is read from the services, which outlast
    // it.
    scene.exitScene(scenes::MENU);
    expectMode(*services_, p::ST_OWNED, p::SIMULATION_DAYNIGHT);
}

TEST_F(SkyModeRewardTest, IsNotLostByACrashBeforeTheRestart) {
    // Neither `restartGame` nor `exitScene` follows, so the mark in the run's variables is lost
    // and the unlocked levels in the save are all the next boot has to go by.
    reachLevelTwo();
    // The process dies here; the next start repairs the save from its unlocked levels.
    Services& next = start();
    runBoot(next);
    expectMode(next, p::ST_OWNED, p::SIMULATION_DAYNIGHT);
}

class RepeatTest : public RunTest {
public:
    /// What a run shows after a fixed script of touches, from a fresh boot.
    SceneState script() {
        // Each run boots on a fresh save.
        std::filesystem::remove_all(root());
        GameScene& scene = enterPlay();
        const Vec2 c = engine().display().contentCenter();
        // The holds grow from 400 to 950 ms, so the twelve rounds differ and last 15.3 seconds
        // together; the autopilot then flies 8 more.
        for (int round = 0; round < 12; ++round) {
            touch(TouchEvent::Phase::began, c);
            runFor(400 + 50 * round);
            touch(TouchEvent::Phase::ended, c);
            runFor(600);
        }
        fly(scene, Skill::expert, 8000);
        // Returned by value, so the first result outlives the scene that the second run replaces.
        return state(scene);
    }
};

TEST_F(RepeatTest, TheSameSeedAndTouchesGiveTheSameRun) {
    const SceneState first = script();
    const SceneState second = script();
    // Everything is compared for exact equality, the floating-point values too: the smallest drift
    // between the runs is a failure, and a tolerance would hide it.
    EXPECT_EQ(first.phase, second.phase);
    EXPECT_EQ(first.distance, second.distance);
    EXPECT_EQ(first.coins, second.coins);
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.energy, second.energy);
    EXPECT_EQ(first.powers, second.powers);
    ASSERT_TRUE(first.hero && second.hero);
    EXPECT_EQ(first.hero->x, second.hero->x);
    EXPECT_EQ(first.hero->y, second.hero->y);
    // Two runs that both stood still would also be equal, so the distance must be above zero.
    EXPECT_GT(first.distance, 0);
}

} // namespace
} // namespace wobbletrek::testing_scenes
