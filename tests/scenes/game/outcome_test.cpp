/*
 * Checks how a finished attempt, or a first arrival at a level, is worked out and then saved.
 * runOutcome and firstArrival turn game state into a plain result, and saveRunOutcome and
 * saveFirstArrival write that result through the ProgressAccess that access() builds from a
 * SaveFixture. The success tests look at the objects in memory as well as the stored data, since
 * the two must agree after a save. The failure tests hand the same saves to failEachWriteInTurn,
 * which breaks them at one write after another and checks that neither side moved.
 */
#include "progress/save_fixture.h"
#include "scenes/game/outcome.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace wobbletrek::game {
namespace {

namespace p = parameters;
using testing::SaveFixture;
using testing::saveText;
using testing::WriteFault;

/// An attempt from level 2 that collected coins and two crystals and flew 1500.
GameVars flownAttempt() {
    GameVars vars;
    // The two levels differ so that a mix-up shows: the selected level, 2, is the factor in the
    // score and coin sums, while the current level, 3, is what the game_over event reports.
    vars.selected_level = 2;
    vars.current_level = 3;
    vars.game_phase = GamePhase::captured;
    vars.game_start_time = 1000;
    // 550 units of covered distance make one of reported distance, so this attempt is scored and
    // saved as 1500.
    vars.distance_covered = 550 * 1500.0;
    vars.collected_objects.at(ItemType::coin, 1).amount = 20;
    vars.collected_objects.at(ItemType::coin, 2).amount = 5;
    vars.crystals_status.at(1, 1).collected = true;
    vars.crystals_status.at(2, 2).collected = true;
    return vars;
}

ProgressAccess access(SaveFixture& save) {
    return {save.database, save.gamestate, save.scores, save.store};
}

TEST(RunOutcome, WorksOutTheScoreCoinsRecordsAndEvents) {
    const GameVars vars = flownAttempt();
    const RunOutcome outcome =
        runOutcome(vars, {.starPowerUsed = 2}, {.score = 1000, .distance = 1600}, 91'400);
    // Score: (1500 − 2 × 50 + 25 coins + 50 × 2 crystals) × (0.11 × 2 + 0.89 = 1.11)
    //      = 1525 × 1.11 = 1692.75 → 1693.
    EXPECT_EQ(outcome.score, 1693);
    // Coins: (0.25 × 20 + 1 × 5 + 8 × 1 + 8 × 2 = 34) × (0.35 + 0.075 × 2 = 0.5) × 6 = 102.
    EXPECT_EQ(outcome.gainedCoins, 102);
    // 1693 beats the earlier best of 1000, while 1500 stays under 1600. The event names below
    // therefore hold record_score but nothing for a distance record.
    EXPECT_TRUE(outcome.isScoreRecord);
    EXPECT_FALSE(outcome.isDistanceRecord);
    // The array index is the level less one and the place of the flag is the crystal less one, so
    // crystal 2 of level 2 is the middle flag of crystals[1].
    EXPECT_EQ(outcome.crystals[0], (CrystalFlags{1, 0, 0}));
    EXPECT_EQ(outcome.crystals[1], (CrystalFlags{0, 1, 0}));

    std::vector<std::string> names;
    for (const auto& event : outcome.events)
        names.push_back(event.name);
    EXPECT_EQ(names, (std::vector<std::string>{"record_score", "game_over", "star_power_used",
                                               "coins", "distance", "score", "duration"}));
    EXPECT_EQ(outcome.events[1].datum, 3) << "the level the attempt ended on";
    // The attempt began at 1000 and is worked out at 91'400, so 90'400 milliseconds passed,
    // reported as 90.
    EXPECT_EQ(outcome.events.back().datum, 90) << "seconds since play began";

    ASSERT_EQ(outcome.achievements.size(), 1u);
    EXPECT_EQ(outcome.achievements[0].identifier, "goldrush");
    // The 25 is the number of coins of both tiers, 20 + 5, not their worth; it gives about 1.67
    // percent.
    EXPECT_NEAR(outcome.achievements[0].percent, 100.0 * 25 / 1500, 1e-12);
}

TEST(RunOutcome, OnlyACaughtOrDestroyedAttemptIsFinished) {
    GameVars vars = flownAttempt();
    vars.game_phase = GamePhase::playing;
    // An attempt still in play gives an empty result, and its phase must not move.
    EXPECT_FALSE(finishRun(vars, {}, {}, 5000));
    EXPECT_EQ(vars.game_phase, GamePhase::playing);

    vars.game_phase = GamePhase::destroyed;
    // 2013 stays under the earlier 3000, so there is no distance record, while the best score is
    // left at its default and is beaten. finishRun copies both answers into vars and moves the
    // phase on.
    vars.distance_covered = 550 * 2013.0;
    const auto outcome = finishRun(vars, {.farfaraway = true}, {.distance = 3000}, 5000);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(vars.game_phase, GamePhase::gameover);
    EXPECT_TRUE(vars.isScoreRecord);
    EXPECT_FALSE(vars.isDistanceRecord);
    std::vector<std::string_view> ids;
    for (const auto& update : outcome->achievements)
        ids.push_back(update.identifier);
    EXPECT_EQ(ids, (std::vector<std::string_view>{"farfaraway", "goldrush", "thebigbang"}));

    // The call before left the phase at gameover, so a finishing phase has to be set again for
    // finishRun to give an outcome.
    vars.game_phase = GamePhase::captured;
    vars.distance_covered = 550 * 100.0;
    EXPECT_EQ(finishRun(vars, {}, {}, 5000)->achievements.back().identifier,
              "unappreciatedchampion");
}

TEST(RunOutcome, IsSavedWhole) {
    SaveFixture save;
    save.gamestate.setCredit(100);
    // No star power is used here, so by the sums above the score is (1500 + 25 + 100) × 1.11 =
    // 1803.75 before rounding. The coins are 102 again, which takes the credit from 100 to 202.
    const RunOutcome outcome = runOutcome(flownAttempt(), {}, {}, 5000);
    ASSERT_TRUE(saveRunOutcome(outcome, access(save)));

    EXPECT_EQ(save.gamestate.getCredit(), 100 + outcome.gainedCoins);
    EXPECT_EQ(save.row("credit"), std::to_string(100 + outcome.gainedCoins));
    EXPECT_EQ(save.gamestate.getLevelCrystals(2), (CrystalFlags{0, 1, 0}));
    EXPECT_EQ(save.gamestate.getTotalCrystals(), 2);
    EXPECT_EQ(crystallatorPercent(save.gamestate.getTotalCrystals()), 100.0 * 2 / 45);

    // What is in the save, read afresh.
    Scoreboard reread(save.database, save.told, save.logger);
    // This second scoreboard has seen none of the saving, so the bests it reports can only come
    // from the database.
    reread.loadHighscores();
    EXPECT_EQ(reread.getBestScore(BOARD_CLASSIC, SCORE_TYPE), outcome.score);
    EXPECT_EQ(reread.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE), 1500);
}

/// Fails the save at its first write, then its second, and so on until it goes through: each
/// failure must leave the save and what `unchanged` looks at as they were, and return false.
/// At least `writes` of them must have been tried.
template <class Save, class Unchanged>
void failEachWriteInTurn(Save save, Unchanged unchanged, int writes = 4) {
    int failures = 0;
    for (int failing = 1;; ++failing) {
        SaveFixture fixture;
        fixture.gamestate.setCredit(100);
        // Taken after the credit is set and before the fault exists, so the preparation belongs to
        // the baseline and is not counted among the writes that fail.
        const std::string before = saveText(fixture.database);
        bool saved = false;
        {
            WriteFault fault(fixture.database);
            fault.failFrom = failing;
            saved = save(fixture);
        }
        fixture.database.setGate({});
        if (saved)
            break; // the commit is behind this write
        // If four writes can fail before the save goes through, rounds 1 to 4 count here and round
        // 5 breaks out, leaving 4.
        ++failures;
        EXPECT_EQ(saveText(fixture.database), before) << "write " << failing;
        unchanged(fixture, failing);
        // Ends the loop for a save that keeps returning false, which would otherwise run for ever.
        ASSERT_LT(failing, 100);
    }
    EXPECT_GE(failures, writes);
}

TEST(RunOutcome, AFailedWriteAnywhereKeepsNothingOfIt) {
    const RunOutcome outcome = runOutcome(flownAttempt(), {}, {}, 5000);
    failEachWriteInTurn(
        [&](SaveFixture& fixture) { return saveRunOutcome(outcome, access(fixture)); },
        [](SaveFixture& fixture, int failing) {
            EXPECT_EQ(fixture.gamestate.getCredit(), 100) << failing;
            EXPECT_EQ(fixture.scores.getBestScore(BOARD_CLASSIC, SCORE_TYPE), 0) << failing;
            EXPECT_EQ(fixture.scores.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE), 0) << failing;
        });
}

// What firstArrival needs to know of the save. The team size is cast because brace initialization
// refuses to narrow a size to int.
ArrivalState arrivalStateOf(SaveFixture& save) {
    return {.unlockedLevels = save.gamestate.getUnlockedLevels(),
            .unlockedPilots = static_cast<int>(save.gamestate.getUnlockedPilots().size()),
            .maxInFlight = save.gamestate.getMaxInFlight()};
}

// The stored status of a level in world 1, or -1 when it has no row, so that a missing row is not
// mistaken for a status.
int levelStatus(SaveFixture& save, int level) {
    const auto rows =
        save.database.query("SELECT status FROM levels_status WHERE world_id = 1 AND level_id = ?",
                            {std::int64_t{level}});
    return rows.empty() ? -1 : static_cast<int>(std::get<std::int64_t>(rows[0].at("status")));
}

TEST(FirstArrival, IsSavedWholeWithItsRewards) {
    SaveFixture save;
    const auto arrival = firstArrival(5, arrivalStateOf(save));
    ASSERT_TRUE(arrival);
    ASSERT_TRUE(saveFirstArrival(*arrival, access(save)));

    EXPECT_EQ(levelStatus(save, 5), 1);
    EXPECT_EQ(save.row("max_in_flight"), "2");
    // The pilot's lock is checked here and again in the store's descriptor below, as both have to
    // open together.
    EXPECT_NE(save.status(p::STORE_PILOTS_FRED), p::ST_LOCKED);
    EXPECT_EQ(save.gamestate.getUnlockedLevels(), 5);
    EXPECT_EQ(save.gamestate.getLastLevelPlayed(), 5);
    EXPECT_EQ(save.gamestate.getMaxInFlight(), 2);
    EXPECT_EQ(save.gamestate.getFlightTeam().size(), 2u);
    EXPECT_NE(save.store.getItemDescriptor(p::STORE_PILOTS_FRED)->status, p::ST_LOCKED);
}

TEST(FirstArrival, LeavesItsFreeSkyModeToTheRestart) {
    SaveFixture save;
    const auto arrival = firstArrival(3, arrivalStateOf(save));
    ASSERT_TRUE(arrival);
    ASSERT_TRUE(saveFirstArrival(*arrival, access(save)));
    GameVars vars;
    applyArrival(*arrival, vars);

    EXPECT_EQ(levelStatus(save, 3), 1);
    EXPECT_TRUE(vars.weatherToUnlock);
    EXPECT_FALSE(vars.daynightToUnlock);
    // applyArrival only notes in vars that the weather is to be unlocked. The item stays locked
    // and no simulation is chosen, although the level itself is already saved as open.
    EXPECT_EQ(save.status(p::STORE_POWERS_LOCALWEATHER), p::ST_LOCKED);
    EXPECT_EQ(save.gamestate.getSimulationLevel(), p::SIMULATION_NONE);
}

TEST(FirstArrival, AFailedWriteAnywhereKeepsNothingOfIt) {
    // Level 3 writes only its unlock, its sky mode waiting for the restart; level 5 gives a
    // pilot and the larger team as well.
    for (const auto& [arrival, writes] : {std::pair(3, 2), std::pair(5, 4)}) {
        const int level = arrival;
        failEachWriteInTurn(
            [level](SaveFixture& fixture) {
                // The state is read from this round's fixture, because each round starts with a
                // new save in which the level has not been reached.
                return saveFirstArrival(*firstArrival(level, arrivalStateOf(fixture)),
                                        access(fixture));
            },
            [level](SaveFixture& fixture, int failing) {
                SCOPED_TRACE(level);
                // These are the values of a new save. Both rewards are checked for either level,
                // so a failed save may not open an item that belongs to the other arrival.
                EXPECT_EQ(fixture.gamestate.getUnlockedLevels(), 1) << failing;
                EXPECT_EQ(fixture.gamestate.getLastLevelPlayed(), 1) << failing;
                EXPECT_EQ(fixture.gamestate.getMaxInFlight(), 1) << failing;
                EXPECT_EQ(fixture.gamestate.getUnlockedPilots(), std::vector<int>{1}) << failing;
                EXPECT_EQ(fixture.gamestate.getSimulationLevel(), 0) << failing;
                EXPECT_EQ(fixture.gamestate.getSimulationSelected(), 0) << failing;
                for (const int item : {p::STORE_PILOTS_FRED, p::STORE_POWERS_LOCALWEATHER})
                    EXPECT_EQ(fixture.store.getItemDescriptor(item)->status, p::ST_LOCKED)
                        << failing;
            },
            writes);
    }
}

} // namespace
} // namespace wobbletrek::game
