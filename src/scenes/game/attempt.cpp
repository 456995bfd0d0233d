/*
 * Prepares the records of one run and keeps their clock right across a pause. The saved progress
 * is first condensed into a RunStart, from which resetGame fills the run's variables, so the reset
 * itself asks neither the game state nor the scoreboard directly. The level choice is the
 * exception, reached through a callback held in the RunStart. On resume, shiftForResume moves
 * stored time stamps forward so that time spent paused does not count.
 */
#include "scenes/game/attempt.h"

#include "progress/scoreboard.h"
#include "scenes/game/flight.h"
#include "scenes/game/tuning.h"
#include "shell/parameters.h"
#include "shell/utils.h"

namespace wobbletrek::game {

namespace p = parameters;

RunStart runStartFrom(const GameState& gamestate, const Scoreboard& scoreboard) {
    RunStart start;
    start.selectedLevel = gamestate.getLastLevelPlayed();
    start.flightTeam = gamestate.getFlightTeam();
    // With no team chosen, the selected pilot flies alone. This also guarantees a first entry,
    // which the next line takes as the leader; the leader's stats alone shape the run, and a
    // missing stat counts as 0.
    if (start.flightTeam.empty())
        start.flightTeam = {gamestate.getSelectedPilot()};
    const int leader = start.flightTeam.front();
    start.agility = gamestate.getPilotStat(leader, "agility").value_or(0);
    start.energy = gamestate.getPilotStat(leader, "energy").value_or(0);
    start.speed = gamestate.getPilotStat(leader, "speed").value_or(0);
    start.tutorial = gamestate.getSwitchState("tutorial") > 0;
    start.maxCrystalType = gamestate.getMaxCrystalType();
    start.starLevel = gamestate.getItemPower("star");
    start.bests = {.score = scoreboard.getBestScore(BOARD_CLASSIC, SCORE_TYPE),
                   .distance = scoreboard.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE),
                   .totalCrystals = gamestate.getTotalCrystals()};
    // The callback holds a reference to the game state, so the RunStart and its copies must not be
    // used for a reset after the game state is gone.
    start.nextLevel = [&gamestate](int level, const LevelConditions& conditions) {
        return gamestate.getNextLevel(level, conditions);
    };
    return start;
}

std::vector<int> planCrystals(int maxCrystalType, Random& random) {
    std::vector<int> plan;
    // Puts each available type in once before filling the remaining places at random. With a
    // maxCrystalType of 3, the places 1 to 3 hold 1, 2 and 3, and later ones draw from those
    // types. The shuffle then hides that order.
    for (int i = 1; i <= p::TOTAL_CRYSTALS; ++i)
        plan.push_back(i <= maxCrystalType ? i : random.random(1, maxCrystalType));
    return utils::shuffle(plan, random);
}

void resetGame(RunRecords& records, const RunStart& start, Random& random) {
    GameVars& vars = records.gameVars;
    vars.distance_covered = 0;
    vars.level_repeated = 0;
    vars.coinBonus = 0;
    vars.scoreShared = false;
    vars.actionShared = false;
    vars.spawnedCrystals = 0;
    vars.plannedCrystals = planCrystals(start.maxCrystalType, random);
    vars.game_start_time = 0;
    vars.last_loop_update = 0;
    vars.current_loop_index.reset();
    vars.savingBoostUsed = 0;
    vars.fastRepairUsed = 0;
    vars.shieldAbsorbedDamage = 0;
    vars.startBonusType.reset();

    // A RunStart made by hand may have no team; pilot 1 then stands in, because the leader is read
    // from the front of the list.
    vars.flightTeam = start.flightTeam.empty() ? std::vector<int>{1} : start.flightTeam;
    records.leaderPilot = vars.flightTeam.front();
    records.physicsVars = physicsFor(start.agility);
    records.achievementVars = {};

    vars.selected_level = start.selectedLevel;
    vars.count_levels = vars.old_level = vars.current_level = start.selectedLevel;
    // A run that starts on a later level is placed as if the earlier ones had been flown: level 1
    // gives an offset of 0, level 3 two level differences. The horizontal world offset below
    // follows the same rule.
    vars.time_offset = (start.selectedLevel - 1) * p::LEVEL_TIME_DIFFERENCE;
    vars.onTutorial = start.tutorial;
    // The tutorial stays on its level, as does a run whose start has no callback. Otherwise the
    // game state picks the next level from the conditions at the start.
    vars.next_level = vars.onTutorial || !start.nextLevel
                          ? vars.current_level
                          : start.nextLevel(vars.current_level,
                                            levelConditions(vars, vars.count_levels, start.bests));
    vars.tutorialStep = 0;
    vars.tutorialCounter = 0;

    vars.world_X_offset = (start.selectedLevel - 1) * p::LEVEL_WIDTH;
    vars.world_Y_offset = 0;
    vars.world_Z_offset = -p::MAX_CAMERA_DISTANCE;
    vars.friends_X_offset = vars.friends_Y_offset = vars.friends_Z_offset = 0;

    vars.pilotStartEnergy = startEnergyFor(start.energy);
    vars.pilot_energy = vars.pilotStartEnergy;
    records.baseSpeed = baseSpeedFor(start.speed);
    vars.character_speed = records.baseSpeed;
    vars.mothership_speed = p::MOTHERSHIP_START_SPEED;
    vars.mothership_acceleration = mothershipAccelerationFor(start.selectedLevel);

    vars.isScoreRecord = vars.isDistanceRecord = false;
    vars.coin_sequence_amount = 0;
    vars.game_phase = vars.previous_phase = GamePhase::touchtostart;
    vars.isImpulsing = vars.onPower = vars.onCrystal = false;
    vars.onBoost = vars.onShield = vars.onCloak = vars.onMagnet = vars.onCombo = false;

    // No combo runs and no letter was taken: none, rather than a time 0 that a young clock
    // would read as a combo still running.
    vars.comboStartTimestamp.reset();
    vars.comboCreated = 0;
    vars.comboCounter = 0;
    // Places the first combo between half a level and a whole level beyond the start: a draw of
    // 0.25 gives 0.625 of a level's width. It builds on world_X_offset and comboCreated, which
    // must be set before it.
    vars.nextComboBlock = vars.world_X_offset +
                          (vars.comboCreated + 1) * p::LEVEL_WIDTH * (0.5 + 0.5 * random.random());
    vars.collectedCombo = 0;
    vars.completedCombo = 0;
    vars.lastComboIndex = 0;
    vars.lastComboTime.reset();
    vars.lastComboOffset = 0;

    records.placeholdersVars = {.spawned = {}, .maxInLevel = levelPlaceholders(vars.power_levels)};
    vars.boostProgress = 0;
    vars.boostStartTimestamp.reset();
    vars.deathCause.reset();
    vars.crystals_status = {};
    vars.initialBoostDistance = initialBoostDistanceFor(start.starLevel);
    records.populatingVars = {};
    vars.collected_objects = {};
    records.enemiesVars = {};
}

// Here now is the clock at the resume and span the length of the pause. A boost begun at 1000,
// paused at 3000 and resumed at 8000 has a span of 5000: its start moves to 6000, and its age is
// still 2000.
void shiftForResume(GameVars& vars, Millis now, Millis span) {
    // Set to now and not shifted, so the first loop after the pause measures its step from the
    // resume.
    vars.last_loop_update = now;
    vars.game_start_time += span;
    if (vars.onBoost && vars.boostStartTimestamp)
        *vars.boostStartTimestamp += span;
    // Only pickups that carry a time are moved; one without a stamp stays without.
    for (auto& tiers : vars.collected_objects.byType)
        for (Pickup& pickup : tiers)
            if (pickup.timestamp)
                *pickup.timestamp += span;
    if (vars.crystalPowers.explodeStartTime)
        *vars.crystalPowers.explodeStartTime += span;
    if (vars.crystalPowers.freezeEndTime)
        *vars.crystalPowers.freezeEndTime += span;
}

} // namespace wobbletrek::game
