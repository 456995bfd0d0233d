/*
 * Turns a finished attempt into plain data and writes it, or a first arrival at a level, to the
 * save. finishRun closes the run and has runOutcome work out the score, records, coins,
 * achievements and events without touching the save. The two save functions then each open one
 * transaction and compare the database's failure count with the one at the start, to learn whether
 * a write went wrong. On failure they roll back first and then restore what had already changed in
 * memory, so the save and the held progress stay in step.
 */
#include "scenes/game/outcome.h"

#include "engine/core/math.h"
#include "progress/configuration.h"
#include "progress/scoreboard.h"
#include "progress/store.h"
#include "shell/database.h"

#include <algorithm>
#include <string>

namespace wobbletrek::game {

namespace p = parameters;

namespace {

/// Coins that complete the gold rush.
constexpr double GOLD_RUSH_COINS = 1500;
/// A run this short is the unappreciated champion's; one of exactly the year is the big bang's.
constexpr double SHORTEST_RUN = 100;
constexpr double BIG_BANG_DISTANCE = 2013;

// Gathers the achievements that can be told from the run alone. Those not earned are left out,
// except for the gold rush, which is reported with partial progress each time.
std::vector<AchievementUpdate>
achievementsOf(const GameVars& vars, const AchievementVars& achievements, double distance) {
    std::vector<AchievementUpdate> updates;
    if (achievements.farfaraway)
        updates.push_back({"farfaraway"});
    if (achievements.unstoppable)
        updates.push_back({"unstoppable"});
    const double coins = vars.collected_objects.amount(ItemType::coin);
    // 750 coins give 50 percent; from 1500 on the value stays at 100.
    updates.push_back(
        {"goldrush", coins <= GOLD_RUSH_COINS ? 100 * coins / GOLD_RUSH_COINS : 100.0});
    // The distance is the one shown to the player, so the exact comparison below is made on that
    // figure and not on the raw distance covered.
    if (distance <= SHORTEST_RUN)
        updates.push_back({"unappreciatedchampion"});
    else if (distance == BIG_BANG_DISTANCE)
        updates.push_back({"thebigbang"});
    return updates;
}

} // namespace

// Only reads its arguments, so it can be called without ending the run; finishRun is what changes
// the phase and the flags.
RunOutcome runOutcome(const GameVars& vars, const AchievementVars& achievements, const Bests& bests,
                      Millis now) {
    RunOutcome outcome;
    outcome.score = score(vars, achievements.starPowerUsed);
    outcome.distance = shownDistance(vars.distance_covered);
    // Strictly greater: equalling the best is no record, and then neither the flag nor the event
    // appears.
    outcome.isScoreRecord = outcome.score > bests.score;
    outcome.isDistanceRecord = outcome.distance > bests.distance;
    outcome.gainedCoins = gainedCoins(vars);
    // Levels count from 1 and the array from 0, so level 1 lies at index 0. saveRunOutcome undoes
    // the same shift.
    for (int level = 1; level <= p::TOTAL_LEVELS; ++level)
        outcome.crystals[static_cast<std::size_t>(level - 1)] = vars.crystals_status.flags(level);
    outcome.achievements = achievementsOf(vars, achievements, outcome.distance);

    // Events carry their number as a double, so the level is converted once for the three that use
    // it.
    const double level = vars.current_level;
    auto& events = outcome.events;
    if (outcome.isScoreRecord)
        events.push_back({"record_score", level});
    if (outcome.isDistanceRecord)
        events.push_back({"record_distance", level});
    events.push_back({"game_over", level});
    if (achievements.starPowerUsed > 0)
        events.push_back({"star_power_used", static_cast<double>(achievements.starPowerUsed)});
    events.push_back({"coins", static_cast<double>(outcome.gainedCoins)});
    events.push_back({"distance", outcome.distance});
    events.push_back({"score", static_cast<double>(outcome.score)});
    // Milliseconds become whole seconds: a run of 90400 ms is told as 90.
    events.push_back({"duration", math::round((now - vars.game_start_time) / 1000)});
    return outcome;
}

std::optional<RunOutcome> finishRun(GameVars& vars, const AchievementVars& achievements,
                                    const Bests& bests, Millis now) {
    // Doubles as a guard against ending a run twice: after the first call the phase is gameover,
    // and a second call returns nothing.
    if (vars.game_phase != GamePhase::captured && vars.game_phase != GamePhase::destroyed)
        return std::nullopt;
    setPhase(vars, GamePhase::gameover);
    RunOutcome outcome = runOutcome(vars, achievements, bests, now);
    // Copied back into the run, as the outcome itself goes to the caller.
    vars.isScoreRecord = outcome.isScoreRecord;
    vars.isDistanceRecord = outcome.isDistanceRecord;
    return outcome;
}

// The leading 100.0 makes the whole sum floating point, so the division keeps its fraction.
double crystallatorPercent(int totalCrystals) {
    return 100.0 * totalCrystals / (p::TOTAL_LEVELS * p::TOTAL_CRYSTALS);
}

bool saveRunOutcome(const RunOutcome& outcome, ProgressAccess progress) {
    Database& database = progress.database;
    // Read before anything is written: it is both the base for the new credit and the value put
    // back on failure.
    const auto credit = progress.gamestate.getCredit();
    // The setters used below give no result that is checked here, so success is judged by this
    // count: if it has not moved since this line, no write has failed.
    const int failures = database.failures();
    const auto clean = [&] { return database.failures() == failures; };

    Database::Transaction transaction(database);
    progress.gamestate.setCredit(credit + outcome.gainedCoins);
    // Each write below also changes what is held in memory, so none is tried once one has failed.
    for (int level = 1; level <= p::TOTAL_LEVELS && clean(); ++level)
        progress.gamestate.setLevelCrystals(level,
                                            outcome.crystals[static_cast<std::size_t>(level - 1)]);
    // The bests go last: they are told to the game network as they are written.
    if (outcome.isScoreRecord && clean())
        progress.scoreboard.setBestScore(BOARD_CLASSIC, SCORE_TYPE, outcome.score);
    if (outcome.isDistanceRecord && clean())
        progress.scoreboard.setBestScore(BOARD_CLASSIC, DISTANCE_TYPE, outcome.distance);

    // The commit is tried only when no write failed; a failed commit ends in the same rollback as
    // a failed write.
    if (clean() && transaction.commit())
        return true;
    // The rollback must come before the reloads, so that they find the old rows and not the
    // abandoned ones.
    transaction.rollback();
    progress.gamestate.setCredit(credit);
    progress.gamestate.loadCrystals();
    progress.scoreboard.loadHighscores();
    return false;
}

bool saveFirstArrival(const FirstArrival& arrival, ProgressAccess progress) {
    Database& database = progress.database;
    const int failures = database.failures();
    const auto clean = [&] { return database.failures() == failures; };

    // Copies from before the store runs, since unlocking a free item can change these three in
    // memory.
    const auto pilots = progress.gamestate.getUnlockedPilots();
    const int simulation = progress.gamestate.getSimulationLevel();
    const int simulationSelected = progress.gamestate.getSimulationSelected();

    Database::Transaction transaction(database);
    database.exec("UPDATE levels_status SET status = 1 WHERE world_id = 1 AND level_id = ?",
                  {std::int64_t{arrival.level}});
    // Should several rewards carry a team size, the last one counts, both in the row written and
    // in memory after the commit.
    std::optional<int> teamSize;
    std::vector<int> storeItems;
    for (const LevelReward& reward : arrival.rewards) {
        if (reward.teamSize) {
            teamSize = reward.teamSize;
            writeRow(database, "max_in_flight", std::to_string(*reward.teamSize));
        }
        if (reward.storeItem)
            storeItems.push_back(*reward.storeItem);
    }
    // The store keeps its own state in memory once its part is written, so it goes last. An item
    // that is no longer locked is simply not given again.
    for (const int item : storeItems)
        if (clean())
            progress.store.unlockItem(item, true);
    // Up to here only the store items have touched memory, so a failure without any needs no more
    // than the rollback.
    if (!clean() || !transaction.commit()) {
        transaction.rollback();
        // The store's items are read again from the save, as the rollback left it, and what the
        // free items changed in memory is put back.
        if (!storeItems.empty()) {
            progress.gamestate.setUnlockedPilots(pilots);
            progress.gamestate.setSimulationLevel(simulation);
            progress.gamestate.setSimulationSelected(simulationSelected);
            progress.store.update();
        }
        return false;
    }

    // From here on the save is committed, and memory is brought up to it.
    progress.gamestate.setLastLevelPlayed(arrival.level);
    // The larger value is kept, so the count cannot fall: arriving at level 4 with 6 unlocked
    // leaves 6.
    progress.gamestate.setUnlockedLevels(
        std::max(arrival.level, progress.gamestate.getUnlockedLevels()));
    if (teamSize) {
        // The new limit is set before the team is created again, so that the team is made with it
        // in place.
        progress.gamestate.setMaxInFlight(*teamSize);
        progress.gamestate.createFlightTeam();
    }
    if (!storeItems.empty())
        progress.store.update();
    return true;
}

} // namespace wobbletrek::game
