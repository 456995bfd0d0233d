/*
 * Chains pickups by their timing. Letters keep their progress in GameVars, where lastComboTime
 * serves both the next letter and comboCoinPowerRuns(). Coins keep no state here: the caller holds
 * the step from coinStep(), passes it back with the next coin, and coinPitch() turns it into a
 * pitch.
 */
#include "scenes/game/combo.h"

#include "shell/parameters.h"

#include <algorithm>
#include <array>

namespace wobbletrek::game {

namespace p = parameters;

namespace {
constexpr Millis COIN_STEP_GAP = 750;
constexpr int TOP_COIN_STEP = 7;
/// The first coin sounds just above the plain note, and each step above it higher still.
constexpr double COIN_STEP_UNIT = 0.128;
constexpr std::array<double, TOP_COIN_STEP + 1> COIN_PITCHES{
    1.01,
    1 + 1.1 * COIN_STEP_UNIT,
    1 + 2.2 * COIN_STEP_UNIT,
    1 + 2.75 * COIN_STEP_UNIT,
    1 + 4 * COIN_STEP_UNIT,
    1 + 5.5 * COIN_STEP_UNIT,
    1 + 7.1 * COIN_STEP_UNIT,
    1 + 8 * COIN_STEP_UNIT,
};
constexpr double COMBO_PITCH_STEP = 0.15;
} // namespace

ComboLetter takeComboLetter(GameVars& vars, int index, Millis now) {
    ComboLetter letter;
    const bool timedOut = !vars.lastComboTime || now - *vars.lastComboTime > p::COMBO_TIMEOUT;
    // An equal index restarts the chain too, so a repeated letter never extends it.
    if (timedOut || index <= vars.lastComboIndex) {
        letter.restarted = true;
        vars.collectedCombo = 1;
    } else {
        // Read before the count goes up: the second letter sounds at 1 + 1 * 0.15 = 1.15, the
        // third at 1.3.
        letter.pitch = 1 + vars.collectedCombo * COMBO_PITCH_STEP;
        vars.collectedCombo += 1;
        if (vars.collectedCombo == p::COMBO_OBJECTS) {
            vars.completedCombo += 1;
            letter.completed = true;
        }
    }
    letter.coinTier = std::min(ITEM_TIERS, vars.collectedCombo + 1);
    vars.lastComboTime = now;
    vars.lastComboIndex = index;
    return letter;
}

bool comboCoinPowerRuns(const GameVars& vars, Millis now) {
    return vars.lastComboTime && *vars.lastComboTime + p::COMBO_COINPOWER_DURATION > now;
}

int coinStep(int step, std::optional<Millis> previous, Millis now) {
    // A gap of exactly 750 ms still climbs; once at step 7 the note stays there.
    if (!previous || now - *previous > COIN_STEP_GAP)
        return 0;
    return std::min(TOP_COIN_STEP, step + 1);
}

double coinPitch(int step) {
    return COIN_PITCHES[static_cast<std::size_t>(std::clamp(step, 0, TOP_COIN_STEP))];
}

} // namespace wobbletrek::game
