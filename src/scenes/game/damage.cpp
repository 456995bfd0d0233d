/*
 * Passes a hit through the hero's protections in a fixed order, and what gets through costs
 * energy. Combo, shield and boost each end the call when they stop the hit, so a later one never
 * sees it. Energy at zero hands over to Wingmen or ends the run through Stage.
 */
#include "scenes/game/damage.h"

#include "shell/utils.h"

#include <algorithm>
#include <string>

namespace wobbletrek::game {

Damage::Damage(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Wingmen& wingmen,
               Purse& purse)
    : records_(records), crew_(crew), stage_(stage), powers_(powers), wingmen_(wingmen),
      purse_(purse) {}

double Damage::shieldLimit() const {
    const GameVars& vars = records_.gameVars;
    const int level = vars.power_levels ? vars.power_levels->shield : 1;
    const int stat =
        vars.flightTeam.empty() ? 0 : purse_.pilotStat(vars.flightTeam.front(), "shield");
    // An amount of energy, not a fraction: shield level 3 and stat 2 give 2.25 - 0.5 + 0.5 = 2.25,
    // so a start energy of 100 absorbs 225.
    return vars.pilotStartEnergy * (0.75 * level - 0.5 + 0.25 * stat);
}

void Damage::onHitCharacter(double damage, std::string_view kind) {
    Figure* hero = crew_.hero.figure;
    GameVars& vars = records_.gameVars;
    if (!hero || (vars.game_phase != GamePhase::playing && vars.game_phase != GamePhase::tutorial))
        return;

    // Tested before the shield, so hits during a combo do not wear the shield down.
    if (vars.onCombo) {
        hero->onProtectedHit(damage);
        return;
    }
    if (vars.onShield) {
        stage_.log("IMMUNE AI DANNI CON SCUDO");
        vars.shieldAbsorbedDamage += damage;
        hero->onProtectedHit(damage);
        // The hit that breaks the shield is absorbed whole: with a limit of 25, hits of 20 and 30
        // leave the energy untouched.
        if (shieldLimit() <= vars.shieldAbsorbedDamage)
            powers_.setCharacterPhase(PowerFlag::shield, false);
        return;
    }
    if (vars.onBoost) {
        const int star = vars.power_levels ? vars.power_levels->star : 1;
        const bool missile = kind.find("missile") != std::string_view::npos;
        // Level 4 stops kinds containing "missile", level 5 and up stops every kind; below that
        // the hit goes on to the energy.
        if (star >= 5 || (star == 4 && missile)) {
            stage_.log(star >= 5 ? "IMMUNE AI DANNI DA LASER E MISSILI"
                                 : "IMMUNE AI DANNI DA MISSILI");
            hero->onProtectedHit(damage);
            return;
        }
    }

    stage_.log("COLPITO CON intensity=" + utils::numberText(damage) +
               " DA actor=" + std::string(kind));
    records_.achievementVars.neverDamaged = false;
    if (vars.crystalPowers.regenerationEndTime) {
        hero->stopRegeneration();
        vars.crystalPowers.regenerationEndTime.reset();
    }
    // Clamped at 0, so the bar never gets a negative share and an oversized hit counts as an exact
    // kill.
    vars.pilot_energy = std::max(0.0, vars.pilot_energy - damage);
    stage_.showEnergy(vars.pilotStartEnergy > 0 ? vars.pilot_energy / vars.pilotStartEnergy : 0);
    if (vars.pilot_energy > 0) {
        hero->onHit(damage);
        records_.animationVars.start_damage_animation = stage_.now();
        stage_.damageFlash();
        return;
    }
    // Only a wingman that can fly takes over; one spinning out or without a figure cannot.
    if (wingmen_.getFriendPilotsAmount() > 0) {
        wingmen_.switchCharacter();
        return;
    }
    // Recorded before justLoose(), so the cause is in place when the loss begins.
    vars.deathCause = DeathCause::destroyed;
    stage_.justLoose();
    stage_.setMothershipExpression("happy");
}

} // namespace wobbletrek::game
