/// The rules of a chain of pickups: combo letters that chain into a combo, the coin power they
/// leave behind, and the rising note of coins taken in quick succession.
#pragma once

#include "engine/core/math.h"
#include "scenes/game/run_records.h"

#include <optional>

namespace wobbletrek::game {

/// What taking a combo letter did.
struct ComboLetter {
    /// The chain started again from this letter.
    bool restarted = false;
    double pitch = 1;
    /// The letter completed the chain: the combo starts now.
    bool completed = false;
    /// The tier the coins in the world turn to.
    int coinTier = 2;
};

/// Takes the letter `index` at `now`: a higher letter within the time-out extends the chain,
/// anything else starts it again. The first letter of an attempt always starts a chain of 1.
ComboLetter takeComboLetter(GameVars& vars, int index, Millis now);

/// Whether coins made now take the tier of the chain: the last letter is recent enough.
bool comboCoinPowerRuns(const GameVars& vars, Millis now);

/// The note of a coin: the step climbs while coins of one tier come less than 750 ms apart.
/// `previous` is the time of the last coin of that tier, none when there was none or the boost
/// runs.
int coinStep(int step, std::optional<Millis> previous, Millis now);
double coinPitch(int step);

} // namespace wobbletrek::game
