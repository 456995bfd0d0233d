/// The damage the hero takes from a weapon, and what protects it: the combo, the shield up to
/// its limit and the star boost at its upper levels.
#pragma once

#include "scenes/game/powers.h"
#include "scenes/game/run_records.h"
#include "scenes/game/wingmen.h"

#include <string_view>

namespace wobbletrek::game {

class Damage {
public:
    Damage(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Wingmen& wingmen,
           Purse& purse);

    /// Applies a hit of a kind ("missile", "laser", "laser_" and the tower's power) to the hero,
    /// only while it has a figure in play or in the tutorial. At no energy the lead passes to a
    /// wingman, or the run is lost.
    void onHitCharacter(double damage, std::string_view kind);
    /// The run's log, for what the weapons' answers found.
    void log(std::string_view line) { stage_.log(line); }

private:
    /// The share of the full energy the running shield takes before it breaks.
    double shieldLimit() const;

    RunRecords& records_;
    Crew& crew_;
    Stage& stage_;
    Powers& powers_;
    Wingmen& wingmen_;
    Purse& purse_;
};

} // namespace wobbletrek::game
