/*
 * Checks the rules for beginning an attempt, resuming it after a pause and changing its phase,
 * without an engine. resetGame fills the run's records from a RunStart and a seeded Random, while
 * shiftForResume moves chosen timestamps forward by the length of the pause. The resume test
 * passes the shifted state on to updateSpeedAndPowers to see which powers survive the first frame.
 */
#include "scenes/game/attempt.h"
#include "scenes/game/flight.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wobbletrek::game {
namespace {

/// Fred leads: speed 1, agility −1, energy 2.
RunStart fredAtLevel(int level) {
    // The first pilot of the flight team is the leader, which the reset test confirms by expecting
    // leaderPilot to be 3.
    return {.selectedLevel = level,
            .flightTeam = {3, 1},
            .agility = -1,
            .energy = 2,
            .speed = 1,
            .maxCrystalType = 3,
            .starLevel = 3};
}

TEST(ResetGame, StartsTheAttemptFromTheLeaderAndTheLevel) {
    RunRecords records;
    // Leftovers from an earlier run. The reset must clear the distance, the combo and the
    // achievement flag but keep the power levels.
    records.gameVars.distance_covered = 12345;
    records.gameVars.comboStartTimestamp = 500;
    records.gameVars.power_levels = PowerLevels{.star = 3};
    records.achievementVars.farfaraway = true;
    Random random(3);
    std::vector<std::pair<int, LevelConditions>> asked;
    RunStart start = fredAtLevel(11);
    start.bests = {.score = 100, .distance = 50, .totalCrystals = 2};
    start.nextLevel = [&](int level, const LevelConditions& conditions) {
        asked.emplace_back(level, conditions);
        return 12;
    };
    resetGame(records, start, random);

    const GameVars& vars = records.gameVars;
    EXPECT_EQ(vars.count_levels, 11);
    EXPECT_EQ(vars.time_offset, 600);
    // Level 11 has ten levels before it, each 550,000 long, so the run starts at 5,500,000.
    EXPECT_DOUBLE_EQ(vars.world_X_offset, 10 * 550'000.0);
    EXPECT_EQ(vars.world_Z_offset, -3750);
    EXPECT_EQ(vars.distance_covered, 0);
    EXPECT_EQ(records.leaderPilot, 3);
    EXPECT_DOUBLE_EQ(records.baseSpeed, 5.5); // 5 × 1.1
    EXPECT_DOUBLE_EQ(vars.character_speed, 5.5);
    EXPECT_NEAR(vars.pilotStartEnergy, 4.2, 1e-12); // 3 × 1.4
    EXPECT_EQ(records.physicsVars.gravity, 18.5);
    EXPECT_NEAR(vars.mothership_acceleration, 0.000225, 1e-15); // × 1.5 from level 11
    EXPECT_DOUBLE_EQ(vars.initialBoostDistance, 37125);         // 27500 × 13.5 / 10
    // An empty timestamp means that no combo is running, which differs from a combo started at
    // time 0.
    EXPECT_FALSE(vars.comboStartTimestamp);
    EXPECT_FALSE(vars.lastComboTime);
    EXPECT_TRUE(records.achievementVars.neverTouched);
    EXPECT_FALSE(records.achievementVars.farfaraway);
    EXPECT_EQ(records.placeholdersVars.maxInLevel, 18) << "kept powers: star 3";

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, 11);
    // The stored best distance of 50 reaches the callback as 1000, twenty times as much, while the
    // score is passed on unchanged.
    EXPECT_EQ(asked[0].second.best_distance, 1000);
    EXPECT_EQ(asked[0].second.best_score, 100);
    EXPECT_EQ(vars.next_level, 12);
    // The next combo series starts half to a whole level ahead.
    EXPECT_GE(vars.nextComboBlock, vars.world_X_offset + 275'000);
    // The block is drawn at random, so only its range can be checked: from 5,775,000 to 6,050,000
    // for a start at 5,500,000.
    EXPECT_LE(vars.nextComboBlock, vars.world_X_offset + 550'000);
}

TEST(ResetGame, TheTutorialStaysOnItsLevelAndTheFirstBudgetIsWhole) {
    RunRecords records;
    Random random(3);
    RunStart start = fredAtLevel(1);
    start.tutorial = true;
    // The callback would answer 2, so both this flag and next_level reveal whether the tutorial
    // consulted it.
    bool asked = false;
    start.nextLevel = [&](int, const LevelConditions&) {
        asked = true;
        return 2;
    };
    resetGame(records, start, random);
    EXPECT_FALSE(asked);
    EXPECT_EQ(records.gameVars.next_level, 1);
    // Compare the 18 in the test above, where a star power of level 3 was kept from the run
    // before.
    EXPECT_EQ(records.placeholdersVars.maxInLevel, 20) << "no power levels yet";
}

TEST(ResetGame, PlansEveryUnlockedCrystalTypeAtLeastOnce) {
    // One seeded generator serves all 20 rounds, so the draws vary between rounds but repeat from
    // run to run.
    Random random(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> three = planCrystals(3, random);
        // The order of the plan is random. Sorting leaves only the question of whether each type
        // occurs.
        std::ranges::sort(three);
        EXPECT_EQ(three, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(planCrystals(1, random), (std::vector<int>{1, 1, 1}));
        // With two types the third place may hold either, so the check asks for at least one of
        // each.
        const std::vector<int> two = planCrystals(2, random);
        EXPECT_EQ(std::ranges::count(two, 1) >= 1 && std::ranges::count(two, 2) >= 1, true);
    }
}

TEST(Resume, ShiftsTheTimedPowersButNotTheCombo) {
    GameVars vars;
    vars.power_levels = PowerLevels{};
    vars.onShield = true;
    vars.game_start_time = 1000;
    vars.collected_objects.at(ItemType::shield, 2).timestamp = 7000; // 8000 ms
    vars.comboStartTimestamp = 9000;
    vars.lastComboTime = 9500;
    // Unlike the shield, which stores its start alone, the freeze stores both its start and its
    // end.
    vars.crystalPowers.freezeStartTime = 8000;
    vars.crystalPowers.freezeEndTime = 18000;
    vars.onBoost = true;
    vars.boostStartTimestamp = 9000;

    // Paused at 10000 for 60000 ms.
    shiftForResume(vars, 70000, 60000);
    // Set to the time of resuming, not shifted, so the pause does not count as time since the last
    // update.
    EXPECT_EQ(vars.last_loop_update, 70000);
    EXPECT_EQ(vars.game_start_time, 61000);
    EXPECT_EQ(vars.collected_objects.at(ItemType::shield, 2).timestamp, 67000);
    // The end moves from 18000 to 78000, which keeps the 8000 ms left at the pause. The start
    // stays at 8000.
    EXPECT_EQ(vars.crystalPowers.freezeEndTime, 78000);
    EXPECT_EQ(vars.crystalPowers.freezeStartTime, 8000);
    EXPECT_EQ(vars.boostStartTimestamp, 69000);
    EXPECT_EQ(vars.comboStartTimestamp, 9000);
    EXPECT_EQ(vars.lastComboTime, 9500);

    // The shield taken 3000 ms before the pause has its 5000 ms left and the boost its 5000 ms;
    // the combo, whose 6000 ms ran on through the pause, ends on the first frame.
    const SpeedReport report = updateSpeedAndPowers(vars, {.baseSpeed = 5, .now = 70001, .dt = 1});
    // At 70001 the shield runs until 67000 + 8000 = 75000 and the freeze until 78000. The combo
    // was not moved, so even counted from 9500 its 6000 ms ended at 15500, and it is the only
    // power switched off.
    EXPECT_EQ(report.switchOff, std::vector<PowerFlag>{PowerFlag::combo});
    EXPECT_TRUE(vars.collected_objects.at(ItemType::shield, 2).timestamp);
}

TEST(Phases, ChangingToTheSamePhaseKeepsTheOneBefore) {
    GameVars vars;
    setPhase(vars, GamePhase::playing);
    setPhase(vars, GamePhase::paused);
    // If the repeated call were not ignored, previous_phase would become paused and the phase
    // before the pause would be lost.
    setPhase(vars, GamePhase::paused);
    EXPECT_EQ(vars.game_phase, GamePhase::paused);
    EXPECT_EQ(vars.previous_phase, GamePhase::playing);
    // Pins the number behind the enumerator, so adding or reordering phases before it fails here.
    EXPECT_EQ(static_cast<int>(GamePhase::tutorial), 7);
}

} // namespace
} // namespace wobbletrek::game
