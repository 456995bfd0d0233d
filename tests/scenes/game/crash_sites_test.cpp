/*
 * Checks that friends' wrecks are planned only ahead of a level's start and become visible only as
 * the flight nears them. The plan tests call the planner directly with seeded draws, repeating
 * over many seeds where the outcome must hold for each one. The scene tests run a real game scene:
 * placing a list makes entries wait, flying brings the camera up to them, and the shown names tell
 * which have become wrecks.
 */
#include "game_fixture.h"
#include "scenes/game/crash_sites.h"
#include "scenes/game/scoring.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wobbletrek::testing_scenes {
namespace {

using game::CrashPlan;
using game::planCrashSites;

FriendStruct friendAt(std::string name, int discovered, double distance) {
    // Braced initialisers run in order, so the id copies the name before the move empties it.
    return {.id = name, .name = std::move(name), .distance = distance, .discovered = discovered};
}

// Level 9 at 800 lies ahead of the start of each level planned here, so a plan without the player
// left it out for being the player, not for its distance.
FriendStruct player() {
    FriendStruct me = friendAt("me", 9, 800);
    me.id = "-1";
    me.isPlayer = true;
    return me;
}

// Null when no plan carries the name. The pointer leads into `plans`, so it is good only while
// that vector lives unchanged.
const CrashPlan* planOf(const std::vector<CrashPlan>& plans, const std::string& name) {
    auto it =
        std::ranges::find_if(plans, [&](const CrashPlan& p) { return p.friendInfo.name == name; });
    return it == plans.end() ? nullptr : &*it;
}

TEST(CrashPlanTest, PlacesFriendsAheadOfTheLevelStartOnly) {
    // Level 3: a friend who reached level 2 with 900 lies 100 behind the start; one who reached
    // level 3 with 400 lies 400 ahead; one who reached 5 with 250 lies 2250 ahead.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Random random(seed);
        const auto plans =
            planCrashSites({player(), friendAt("behind", 2, 900), friendAt("level", 3, 400),
                            friendAt("ahead", 5, 250), friendAt("exact", 2, 1000)},
                           3, random);
        ASSERT_EQ(plans.size(), 2u) << seed;
        EXPECT_EQ(planOf(plans, "me"), nullptr);
        EXPECT_EQ(planOf(plans, "behind"), nullptr);
        EXPECT_EQ(planOf(plans, "exact"), nullptr) << "d = 0 lies at the start";
        ASSERT_NE(planOf(plans, "level"), nullptr);
        EXPECT_EQ(planOf(plans, "level")->distance, 400);
        ASSERT_NE(planOf(plans, "ahead"), nullptr);
        EXPECT_EQ(planOf(plans, "ahead")->distance, 2250);
    }
}

TEST(CrashPlanTest, AFriendWithoutARecordedDistanceGetsARandomOneWithinTheLevel) {
    // Both -1 and 0 count as no distance. Seen from level 1, a friend in level 2 is 1000 ahead
    // before the drawn part, which may add 100 to 1000.
    for (const double none : {-1.0, 0.0}) {
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            Random random(seed);
            const auto plans = planCrashSites({friendAt("new", 2, none), player()}, 1, random);
            ASSERT_EQ(plans.size(), 1u);
            EXPECT_GE(plans[0].distance, 1100);
            EXPECT_LE(plans[0].distance, 2000);
        }
    }
}

TEST(CrashPlanTest, AtMostSixteenAndSkippedEntriesDoNotCount) {
    // At level 2 a friend of level 1 lies ahead only with a distance past 1000.
    const auto listOf = [](int eligible) {
        std::vector<FriendStruct> list{player()};
        for (int i = 0; i < eligible; ++i)
            list.push_back(friendAt("f" + std::to_string(i), 1, 1100 + i));
        // Without a distance these get a drawn one inside level 1, which reaches no farther than
        // the start of level 2. They must be dropped without using up any of the sixteen places.
        for (int i = 0; i < 10; ++i)
            list.push_back(friendAt("old" + std::to_string(i), 1, -1));
        return list;
    };
    for (const int eligible : {16, 20}) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            Random random(seed);
            const auto plans = planCrashSites(listOf(eligible), 2, random);
            EXPECT_EQ(plans.size(), 16u) << eligible << " eligible, seed " << seed;
            for (const CrashPlan& plan : plans)
                EXPECT_EQ(plan.friendInfo.name.front(), 'f');
        }
    }
    Random random(3);
    EXPECT_TRUE(planCrashSites({}, 1, random).empty());
    EXPECT_TRUE(planCrashSites({player()}, 1, random).empty());
}

TEST(CrashPlanTest, FirstNameStopsAtTheFirstBlank) {
    EXPECT_EQ(game::firstName("Zoë Ångström"), "Zoë");
    EXPECT_EQ(game::firstName("Mo"), "Mo");
    // A blank in first place does not end the name, or this one would come out empty.
    EXPECT_EQ(game::firstName(" lead"), " lead");
    EXPECT_EQ(game::firstName(""), "");
}

class CrashSitesTest : public GameSceneTest {};

TEST_F(CrashSitesTest, AWreckAppearsWithItsNameWhenTheCameraReachesIt) {
    GameScene& scene = enterPlay();
    ASSERT_NE(scene.crashSites(), nullptr);
    game::CrashSites& sites = *scene.crashSites();
    // Drops whatever entering play has placed, so the count below is of this list alone.
    sites.clear();
    // Well beyond what the camera sees now.
    FriendStruct pal = friendAt("Ada Lovelace", scene.vars().current_level, 150);
    pal.rank = 5;
    sites.place({pal, player()}, scene.vars().world_X_offset, scene.vars().current_level);
    ASSERT_EQ(sites.count(), 1);
    EXPECT_TRUE(sites.shownNames().empty());
    bool seen = false;
    const double start = scene.vars().world_X_offset;
    // Ends after 400 steps or with the run, so a wreck that never shows fails the test instead of
    // hanging it.
    for (int i = 0; i < 400 && !seen && !scene.over(); ++i) {
        fly(scene, Skill::expert, FRAME_TIME * 5);
        seen = !sites.shownNames().empty();
    }
    ASSERT_TRUE(seen);
    // Not made at once: only as the camera came near.
    EXPECT_GT(scene.vars().world_X_offset - start, 0.5 * game::worldUnits(150));
    EXPECT_EQ(sites.shownNames(), std::vector<std::string>{"Ada"});
    fly(scene, Skill::expert, 600);
    shot("crash-site");
    // The smoke keeps coming while the wreck is shown.
    EXPECT_FALSE(scene.over());
}

TEST_F(CrashSitesTest, ARestartTakesShownWrecksAwayAndPlacesTheListAgain) {
    GameScene& scene = enterPlay();
    game::CrashSites& sites = *scene.crashSites();
    // Right under the camera: made at the next check.
    sites.place({friendAt("Grace Hopper", scene.vars().current_level, 1), player()},
                scene.vars().world_X_offset, scene.vars().current_level);
    fly(scene, Skill::expert, 300);
    ASSERT_EQ(sites.shownNames(), std::vector<std::string>{"Grace"});
    // The scene keeps its CrashSites object through a restart, so `sites` still refers to it
    // afterwards.
    scene.restartGame();
    runFor(500);
    // The friends service knows only the player here.
    EXPECT_EQ(scene.crashSites(), &sites);
    // The player is skipped, so nothing replaces the wreck placed by hand.
    EXPECT_EQ(sites.count(), 0);
    EXPECT_TRUE(sites.shownNames().empty());
}

TEST_F(CrashSitesTest, NoWrecksInTheTutorial) {
    GameScene& scene = enter(true);
    ASSERT_TRUE(scene.vars().onTutorial);
    // The accessor is null in the tutorial, so callers have to test it before use.
    EXPECT_EQ(scene.crashSites(), nullptr);
}

} // namespace
} // namespace wobbletrek::testing_scenes
