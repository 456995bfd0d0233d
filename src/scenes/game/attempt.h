/// Setting the records up for a new attempt, and moving its running times past a pause.
#pragma once

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "progress/gamestate.h"
#include "scenes/game/run_records.h"
#include "scenes/game/scoring.h"

#include <functional>
#include <vector>

namespace wobbletrek {
class Scoreboard;
} // namespace wobbletrek

namespace wobbletrek::game {

/// What a new attempt reads of the saved progress.
struct RunStart {
    int selectedLevel = 1;
    /// Leader first.
    std::vector<int> flightTeam{1};
    /// The leader's stats.
    int agility = 0;
    int energy = 0;
    int speed = 0;
    bool tutorial = false;
    /// The highest crystal type unlocked, 1 to 3.
    int maxCrystalType = 1;
    int starLevel = 1;
    Bests bests;
    /// The progression rule: the level that follows a level under those conditions.
    std::function<int(int, const LevelConditions&)> nextLevel;
};

/// Reads what a new attempt starts from. Its progression rule asks the game state, which must
/// outlive it.
RunStart runStartFrom(const GameState& gamestate, const Scoreboard& scoreboard);

/// The crystal types of a level in the order they are placed: every unlocked type at least once.
std::vector<int> planCrystals(int maxCrystalType, Random& random);

/// Prepares the records for a new attempt. The power levels, the crystal powers, the escape, the
/// sky, the audio levels, the waiting sky modes and the sharing of this visit are left alone.
void resetGame(RunRecords& records, const RunStart& start, Random& random);

/// Moves the running times of a playing attempt past a pause of `span` that ends at `now`. The
/// combo, the letters' time-out, the regeneration and the wave schedule keep running through a
/// pause, as they always have.
void shiftForResume(GameVars& vars, Millis now, Millis span);

} // namespace wobbletrek::game
