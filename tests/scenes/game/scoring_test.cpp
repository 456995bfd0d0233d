/*
 * Pins the arithmetic of a run's distance, score, coins and level rewards with worked figures. The
 * functions take plain values, mostly a `GameVars` filled in by hand, so no scene or engine is
 * started. Distances go in as world units and come out as shown units of 550 each; a level is
 * 550,000 units long, or 1000 shown. The last tests follow a first arrival from the player's state
 * to its rewards, and then into the attempt's variables.
 */
#include "scenes/game/scoring.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wobbletrek::game {
namespace {

// 274 / 550 is just under a half and shows 0, while 275 / 550 is exactly a half and shows 1.
// 6,000,000 units would be 10,909 and stop at the cap of 10,000.
TEST(Distance, IsShownIn550thsRoundedHalfUpAndCapped) {
    const std::pair<double, double> rows[] = {{0, 0},   {274, 0},        {275, 1},
                                              {550, 1}, {550'000, 1000}, {6'000'000, 10000}};
    for (const auto& [units, shown] : rows)
        EXPECT_EQ(shownDistance(units), shown) << units;
    EXPECT_DOUBLE_EQ(worldUnits(1), 550);
}

TEST(Score, IsTheDistanceAtLevelOneLessFiftyABoost) {
    GameVars vars;
    vars.distance_covered = 550 * 1234;
    // The second argument is the number of boosts, at 50 points each: 1234 − 3 × 50 = 1084. The
    // level factor is 0.11 × 1 + 0.89 = 1 here, so it changes nothing.
    EXPECT_EQ(score(vars, 0), 1234);
    EXPECT_EQ(score(vars, 3), 1084);
    vars.distance_covered = 550 * 100;
    EXPECT_EQ(score(vars, 3), 0) << "100 − 150 is not below 0";
}

TEST(Score, CountsPickupsAndScalesWithTheStartingLevel) {
    GameVars vars;
    vars.selected_level = 3;
    vars.distance_covered = 1'100'000; // 2000 shown
    // The score counts a coin as one point whatever its tier, so 30 of tier 1 and 10 of tier 3
    // make 40. Tiers weigh in for the coins earned, not here.
    vars.collected_objects.at(ItemType::coin, 1).amount = 30;
    vars.collected_objects.at(ItemType::coin, 3).amount = 10;
    vars.collected_objects.at(ItemType::flower, 2).amount = 5;
    vars.crystals_status.at(1, 1).collected = true;
    vars.crystals_status.at(2, 3).collected = true;
    vars.coinBonus = 400;
    // d = 2000 − 50 (one boost); items = 40 coins + 2 × 5 flowers + 50 × 2 crystals + 0.05 × 400
    // = 170; × (0.11 × 3 + 0.89 = 1.22): 2120 × 1.22 = 2586.4, rounded 2586.
    EXPECT_EQ(score(vars, 1), 2586);
}

TEST(Coins, WeighTiersAndCrystalsThenTheLevelAndTheRatio) {
    GameVars vars;
    vars.collected_objects.at(ItemType::coin, 1).amount = 10;
    vars.collected_objects.at(ItemType::coin, 2).amount = 4;
    vars.crystals_status.at(1, 2).collected = true;
    // The level factor is 0.35 + 0.075 × 1 = 0.425, and the scaled part is made whole before the
    // bonus: 57 + 200 = 257.
    vars.coinBonus = 200;
    // coins 0.25 × 10 + 1 × 4 = 6.5; crystals 8 × 2 = 16; (22.5) × 0.425 × 6 = 57.375 → 57;
    // the bonus is added unscaled.
    EXPECT_EQ(gainedCoins(vars), 257);
}

// The cap of 1000 holds for the coin points alone. The 720 crystal points come on top of it, and
// the level factor multiplies the sum.
TEST(Coins, AreCappedBeforeTheLevelFactor) {
    GameVars vars;
    vars.selected_level = 15;
    vars.collected_objects.at(ItemType::coin, 2).amount = 4000; // 4000 points, capped at 1000
    for (int level = 1; level <= parameters::TOTAL_LEVELS; ++level)
        for (int type = 1; type <= 3; ++type)
            vars.crystals_status.at(level, type).collected = true; // 15 × (8 + 16 + 24) = 720
    // (1000 + 720) × (0.35 + 0.075 × 15 = 1.475) × 6 = 15222
    EXPECT_EQ(gainedCoins(vars), 15222);
}

TEST(Levels, PayCoinsForFirstArrivalsUpToLevelTen) {
    // Levels 2, 5 and 9 pay 200 × (level − 1), but level 10 pays 2000 and not 1800. Levels 11 and
    // 15 exist and pay 0, whereas 0 and 16 lie outside the game and give no value at all.
    const std::pair<int, std::optional<int>> rows[] = {
        {0, std::nullopt}, {1, 0},  {2, 200}, {5, 800},          {9, 1600},
        {10, 2000},        {11, 0}, {15, 0},  {16, std::nullopt}};
    for (const auto& [level, coins] : rows)
        EXPECT_EQ(levelCoinBonus(level), coins) << level;
}

TEST(Levels, ConditionsCountTheDistanceFlownOnTopOfTheStretch) {
    GameVars vars;
    const Bests bests{.score = 3000, .distance = 500, .totalCrystals = 4};
    // At a reset: the end of run level 1 reads 1000, more than the best 500.
    LevelConditions conditions = levelConditions(vars, 1, bests);
    // Each condition is the better of the saved best and what this run will have reached at the
    // end of the given level.
    EXPECT_EQ(conditions.best_distance, 1000);
    EXPECT_EQ(conditions.best_score, 3000);
    EXPECT_EQ(conditions.crystals_collected, 4);

    // Half way through level 1 (500 shown flown), the end of run level 2 reads 2000 + 500.
    vars.distance_covered = 275'000;
    // 275,000 units show as 500, and 2 × 1000 + 500 = 2500 beats the best of 500.
    EXPECT_EQ(levelConditions(vars, 2, bests).best_distance, 2500);

    // A later start counts from its own level: started at 4, the end of run level 4 is 1000.
    vars.distance_covered = 0;
    vars.selected_level = 4;
    // The stretch alone gives 1000, so the saved best of 1200 wins; counted from level 1 it would
    // have been 4000.
    EXPECT_EQ(levelConditions(vars, 4, {.distance = 1200}).best_distance, 1200);
}

TEST(Levels, PlaceholderBudgetShrinksWithThePowers) {
    EXPECT_EQ(levelPlaceholders(std::nullopt), 20) << "before the powers are known";
    EXPECT_EQ(levelPlaceholders(PowerLevels{}), 20);
    // Star 3 and shield 2 take 3 off the budget of 20. With all five powers at 5 there are still 5
    // left, so the budget does not run out.
    EXPECT_EQ(levelPlaceholders(PowerLevels{.star = 3, .shield = 2}), 17);
    EXPECT_EQ(levelPlaceholders(PowerLevels{5, 5, 5, 5, 5}), 5);
}

// The comparison is strict: at exactly level × 550,000 units the level is not yet passed, one unit
// further it is.
TEST(Levels, TheBoundaryLiesPastTheStretchsEnd) {
    EXPECT_FALSE(passedLevelEnd(550'000, 1));
    EXPECT_TRUE(passedLevelEnd(550'001, 1));
    EXPECT_FALSE(passedLevelEnd(1'650'000, 3));
    EXPECT_TRUE(passedLevelEnd(1'650'001, 3));
}

TEST(Levels, TheWorldsClockGainsAnHourALevel) {
    EXPECT_EQ(worldTimeOffset(1, 0), 0);
    EXPECT_EQ(worldTimeOffset(3, 1500), 210); // (2 + 1.5) × 60
    EXPECT_EQ(worldTimeOffset(1, 1234), 74);  // 74.04
    EXPECT_EQ(splitOffset(210), (ClockTime{3, 30}));
    EXPECT_EQ(splitOffset(74), (ClockTime{1, 14}));
    // The daylight check carries an hour only while the minutes exceed 60.
    EXPECT_EQ(delayedHour(22, 30, {3, 20}), 1);
    // 30 + 30 minutes make exactly 60 and carry nothing, so the hour is 10 + 1 = 11. One minute
    // more carries and gives 12. Hours wrap at 24, as the rows ending in 1 and 0 show.
    EXPECT_EQ(delayedHour(10, 30, {1, 30}), 11);
    EXPECT_EQ(delayedHour(10, 30, {1, 31}), 12);
    EXPECT_EQ(delayedHour(23, 59, {0, 59}), 0);
}

// Level 4 is already unlocked and level 16 is past the last one, so neither is an arrival. Level
// 11 is one, though it brings no coins and no rewards.
TEST(FirstArrival, OnlyANewLevelWithinTheGamePays) {
    const ArrivalState state{.unlockedLevels = 4};
    EXPECT_FALSE(firstArrival(4, state));
    EXPECT_FALSE(firstArrival(16, {.unlockedLevels = 15}));

    const auto eleven = firstArrival(11, {.unlockedLevels = 10});
    ASSERT_TRUE(eleven);
    EXPECT_EQ(eleven->coinBonus, 0);
    EXPECT_TRUE(eleven->rewards.empty());
}

// Keeps the order of the rewards, so the rows below fix the sequence as well as the set.
std::vector<RewardKind> kinds(const FirstArrival& arrival) {
    std::vector<RewardKind> result;
    for (const auto& reward : arrival.rewards)
        result.push_back(reward.kind);
    return result;
}

TEST(FirstArrival, RewardsWhatThePlayerLacks) {
    using enum RewardKind;
    struct Row {
        int level;
        ArrivalState state;
        std::vector<RewardKind> rewards;
    };
    // Most levels come first with a player who lacks the reward and then, for some, with one who
    // has it. At level 3 a simulation level of 2 drops the weather mode but leaves the crystal.
    const Row rows[] = {
        {2, {.unlockedLevels = 1}, {daynightMode}},
        {2, {.unlockedLevels = 1, .simulationLevel = 1}, {}},
        {3, {.unlockedLevels = 2}, {weatherMode, blueCrystal}},
        {3, {.unlockedLevels = 2, .simulationLevel = 2}, {blueCrystal}},
        {4, {.unlockedLevels = 3}, {maxiShield}},
        {4, {.unlockedLevels = 3, .powers = {.shield = 2}}, {}},
        {5, {.unlockedLevels = 4}, {secondPilot, firstFlightTeam}},
        {5, {.unlockedLevels = 4, .unlockedPilots = 2, .maxInFlight = 2}, {}},
        {6, {.unlockedLevels = 5}, {redCrystal}},
        {7, {.unlockedLevels = 6}, {maxiMagnet}},
        {8, {.unlockedLevels = 7}, {maxiCloak}},
        {9, {.unlockedLevels = 8, .maxInFlight = 2}, {secondFlightTeam}},
        {10, {.unlockedLevels = 9}, {maxiLife}},
    };
    for (const Row& row : rows) {
        const auto arrival = firstArrival(row.level, row.state);
        ASSERT_TRUE(arrival) << row.level;
        EXPECT_EQ(kinds(*arrival), row.rewards) << row.level;
    }

    // The loop has already asserted that this same level and state give an arrival with one
    // reward, so it can be dereferenced here.
    const auto four = firstArrival(4, {.unlockedLevels = 3});
    const LevelReward& shield = four->rewards.front();
    EXPECT_EQ(shield.storeItem, parameters::STORE_POWERS_MAXI_SHIELD);
    EXPECT_EQ(shield.power, ItemType::shield);
    EXPECT_EQ(shield.banner->text, "notification_bonus_maxishield_banner");
    EXPECT_EQ(shield.banner->color, (Color{255, 100, 255}));
    EXPECT_EQ(firstArrival(9, {.unlockedLevels = 8})->rewards.front().teamSize, 3);
}

TEST(FirstArrival, CompletesAchievementsAndPaysIntoTheAttempt) {
    const auto three = firstArrival(
        3, {.unlockedLevels = 2, .simulationLevel = 2, .energyFraction = 0.05, .wingmenAlive = 2});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->achievements,
              (std::vector<std::string_view>{"mirage", "thesurvivor", "theclan"}));

    GameVars vars;
    vars.coinBonus = 200;
    // Level 4 adds 600 to the 200 already earned, and the shield rises to 2 for the attempt under
    // way.
    applyArrival(*firstArrival(4, {.unlockedLevels = 3}), vars);
    EXPECT_EQ(vars.coinBonus, 800);
    ASSERT_TRUE(vars.power_levels);
    EXPECT_EQ(vars.power_levels->shield, 2);
}

} // namespace
} // namespace wobbletrek::game
