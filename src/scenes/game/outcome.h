/// The end of an attempt and a first arrival as plain data, and their writing to the save: each in
/// one commit, so that a failed write leaves the save and the progress held in memory as they
/// were.
#pragma once

#include "progress/gamestate.h"
#include "scenes/game/run_records.h"
#include "scenes/game/scoring.h"
#include "shell/parameters.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {
class Database;
class Scoreboard;
class Store;
} // namespace wobbletrek

namespace wobbletrek::game {

/// An achievement's new progress, in percent.
struct AchievementUpdate {
    std::string_view identifier;
    double percent = 100;
};

/// An event for the event manager, with its number when it carries one.
struct GameEvent {
    std::string name;
    std::optional<double> datum;
};

/// What an attempt leaves behind.
struct RunOutcome {
    int score = 0;
    double distance = 0;
    bool isScoreRecord = false;
    bool isDistanceRecord = false;
    /// Coins credited; a run left from the pause page credits none.
    int gainedCoins = 0;
    std::array<CrystalFlags, parameters::TOTAL_LEVELS> crystals{};
    /// Those known before the save; the crystal count's follows from it (`crystallatorPercent`).
    std::vector<AchievementUpdate> achievements;
    /// In the order they are told, once the outcome is saved.
    std::vector<GameEvent> events;
};

/// The outcome of the attempt against the saved bests, at time `now`.
RunOutcome runOutcome(const GameVars& vars, const AchievementVars& achievements, const Bests& bests,
                      Millis now);

/// Ends a caught or destroyed attempt: the phase becomes `gameover` and the record flags are set.
/// Nothing in any other phase.
std::optional<RunOutcome> finishRun(GameVars& vars, const AchievementVars& achievements,
                                    const Bests& bests, Millis now);

/// The progress of collecting every crystal of the game.
double crystallatorPercent(int totalCrystals);

/// The parts of progress that the two writes go through.
struct ProgressAccess {
    Database& database;
    GameState& gamestate;
    Scoreboard& scoreboard;
    Store& store;
};

/// Writes the credit, the crystals and the new bests in one commit. False when it could not be
/// saved: then nothing of it is kept, in the save or in the credit and bests held in memory.
bool saveRunOutcome(const RunOutcome& outcome, ProgressAccess progress);

/// Writes a first arrival in one commit: the level unlocked and last played, the free store item
/// and the larger flight team. False when it could not be saved: then nothing of it is kept.
bool saveFirstArrival(const FirstArrival& arrival, ProgressAccess progress);

} // namespace wobbletrek::game
