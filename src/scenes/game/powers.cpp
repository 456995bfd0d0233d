/*
 * Keeps the power flags in GameVars consistent with each other and starts the combo, the escape's
 * start bonuses and the crystal powers. Every flag change goes through setCharacterPhase, which
 * ends the powers that must give way and recomputes onPower. A start bonus is applied at once when
 * owned, or after the player's answer to a question that pauses the escape; both ways end in
 * loadStartBonus, which uses up the attempt's one bonus. Times are read from the stage's clock,
 * and the pause is taken out of the escape's timestamps before a duration is worked out.
 */
#include "scenes/game/powers.h"

#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <algorithm>
#include <cstdio>

namespace wobbletrek::game {

namespace p = parameters;

int Crew::flyingWingmen() const {
    return static_cast<int>(std::ranges::count_if(
        wingmen, [](const Flyer& flyer) { return flyer.figure && flyer.record.isAlive; }));
}

// Looks at the record alone, unlike flyingWingmen, so a wingman without a figure still counts as
// alive here.
bool Crew::anyWingmanAlive() const {
    return std::ranges::any_of(wingmen, [](const Flyer& flyer) { return flyer.record.isAlive; });
}

Powers::Powers(RunRecords& records, Crew& crew, Stage& stage, Purse& purse, Random& random)
    : records_(records), crew_(crew), stage_(stage), purse_(purse), random_(random) {}

// A power or tier without an entry gives 0 instead of failing.
Millis Powers::duration(ItemType power, int tier) {
    const auto entry = itemTier(power, tier);
    return entry ? entry->duration : 0;
}

// Takes the stop method as a member pointer, so one loop serves both shield and cloak. Members
// without a figure are passed over.
void Powers::stopOnCrew(void (Figure::*stop)()) {
    if (crew_.hero.figure)
        (crew_.hero.figure->*stop)();
    for (Flyer& wingman : crew_.wingmen)
        if (wingman.figure)
            (wingman.figure->*stop)();
}

namespace {
const char* word(bool on) {
    return on ? "true" : "false";
}
} // namespace

// Takes the flag's value at the time of the call and does nothing for a power that is not running,
// which avoids needless stops and log lines. It calls back into setCharacterPhase with false, and
// that branch switches off no further power, so the recursion ends after one step.
void Powers::switchOff(bool running, PowerFlag kind, std::string_view name) {
    if (!running)
        return;
    stage_.log("DISATTIVO " + std::string(name));
    setCharacterPhase(kind, false);
}

// The flag is written even without a hero; the figure calls alone are skipped then. Boost ends
// cloak and shield but leaves the magnet running, while combo ends all three.
void Powers::setCharacterPhase(PowerFlag kind, bool on) {
    GameVars& vars = records_.gameVars;
    Figure* hero = crew_.hero.figure;
    switch (kind) {
    case PowerFlag::boost:
        vars.onBoost = on;
        if (on) {
            switchOff(vars.onCloak, PowerFlag::cloak, "CLOAK");
            switchOff(vars.onShield, PowerFlag::shield, "SHIELD");
        } else if (hero) {
            hero->stopBoost();
        }
        break;
    case PowerFlag::combo:
        vars.onCombo = on;
        if (on) {
            // Only the boost's visual gives way: its speed runs out as it would have.
            if (vars.onBoost && hero)
                hero->stopBoost();
            switchOff(vars.onCloak, PowerFlag::cloak, "CLOAK");
            switchOff(vars.onShield, PowerFlag::shield, "SHIELD");
            switchOff(vars.onMagnet, PowerFlag::magnet, "MAGNET");
        } else if (hero) {
            hero->stopCombo();
        }
        break;
    case PowerFlag::shield:
        vars.onShield = on;
        stage_.log(std::string("SHIELD ---> ") + word(on));
        if (!on)
            stopOnCrew(&Figure::stopShield);
        break;
    case PowerFlag::cloak:
        vars.onCloak = on;
        stage_.log(std::string("CLOAK ---> ") + word(on));
        if (!on) {
            // Towers are engaged whenever the cloak ends, including when a boost or a combo cuts
            // it short.
            stage_.engageTowers();
            stopOnCrew(&Figure::stopCloak);
        }
        break;
    case PowerFlag::magnet:
        vars.onMagnet = on;
        stage_.log(std::string("MAGNET ---> ") + word(on));
        if (!on && hero)
            hero->stopMagnet();
        break;
    }
    // Derived last from all the flags, after any nested switch-off, so it reflects the final
    // state. The shield and cloak pickups depend on it.
    vars.onPower = anyPower(vars);
}

void Powers::comboCompleted() {
    Figure* hero = crew_.hero.figure;
    if (!hero)
        return;
    // The phase comes first because it stops the visuals of the powers that give way; the combo's
    // own are started after that. Without a hero not even the flag is set.
    setCharacterPhase(PowerFlag::combo, true);
    records_.gameVars.comboStartTimestamp = stage_.now();
    hero->speak("voiceB");
    hero->startCombo(static_cast<Millis>(p::COMBO_DURATION));
}

StartBonuses Powers::getStartBonuses() const {
    const std::int64_t credit = purse_.credit();
    // An owned unit makes a bonus active whatever the credit. With a credit of 500, a price of 300
    // and none owned, the hidden bonus is active only if the cloak's item power is above 1.
    auto make = [&](int storeId, ItemType power, int colorIndex, bool affordable) {
        StartBonus bonus{
            .storeId = storeId, .power = power, .color = p::powerColor(colorIndex).value_or(WHITE)};
        bonus.owned = purse_.bonusAmount(storeId) > 0;
        bonus.price = purse_.price(storeId);
        bonus.active = bonus.owned || (bonus.price <= credit && affordable);
        return bonus;
    };
    return {
        .magnetic = make(p::STORE_BONUS_MAGNETICSTART, ItemType::magnet, 1, true),
        // Bought with coins only by a player who has a cloak to start with.
        .hidden =
            make(p::STORE_BONUS_INVISIBLESTART, ItemType::cloak, 2, purse_.itemPower("cloak") > 1),
        .protection = make(p::STORE_BONUS_PROTECTEDSTART, ItemType::shield, 3, true),
    };
}

void Powers::takeStartBonus(const StartBonus& bonus) {
    // A storeId of 0 is the default of an unfilled StartBonus and is ignored, as is any bonus
    // after the first of the attempt.
    if (startBonusUsed_ || bonus.storeId == 0)
        return;
    // An owned or free bonus needs no question. The amount is read afresh and held at zero or
    // above, since the owned flag dates from when the bonuses were read.
    if (bonus.owned || bonus.price <= 0) {
        if (bonus.storeId >= p::STORE_BONUS_MAGNETICSTART &&
            bonus.storeId <= p::STORE_BONUS_INVISIBLESTART)
            purse_.setBonusAmount(bonus.storeId,
                                  std::max(0, purse_.bonusAmount(bonus.storeId) - 1));
        loadStartBonus(bonus);
        return;
    }

    GameVars& vars = records_.gameVars;
    // Remembers when the question was put; the answer measures the length of the pause from it.
    vars.last_loop_update = stage_.now();
    vars.isImpulsing = false;
    stage_.pauseEscape();
    // Store ids are padded to three digits to form the text key, so id 7 gives store_item007.
    char id[8];
    std::snprintf(id, sizeof id, "%03d", bonus.storeId);
    std::string message = stage_.text("alerts_confirm_unlock_text");
    // Replaces the first occurrence alone and leaves a text without the placeholder unchanged.
    auto replace = [&message](std::string_view what, const std::string& with) {
        if (const auto at = message.find(what); at != std::string::npos)
            message.replace(at, what.size(), with);
    };
    replace("__ITEM_NAME__", stage_.text(std::string("store_item") + id));
    replace("__ITEM_PRICE__", std::to_string(bonus.price));
    // The button order matters: index 0 declines and index 1 buys. The bonus is captured by value
    // because the answer may come after the caller's reference has ended, and this object must
    // still exist by then.
    stage_.ask({.title = stage_.text("alerts_confirm_unlock_header"),
                .message = message,
                .buttons = {stage_.text("alerts_confirm_unlock_btn2"),
                            stage_.text("alerts_confirm_unlock_btn1")}},
               [this, bonus](std::optional<int> button) {
                   GameVars& answered = records_.gameVars;
                   // Shifts the escape's times by the pause, whatever the answer. For a start at
                   // 1000, a question at 3000 and an answer at 8000, the start moves to 6000, so
                   // 2000 have elapsed, as before the question. This must come before
                   // loadStartBonus, which reads the start time.
                   const Millis span = stage_.now() - answered.last_loop_update;
                   records_.animationVars.updateEscape_start_time += span;
                   records_.animationVars.updateEscape_last_update += span;
                   stage_.resumeEscape();
                   // A dismissed alert declines, as the first button does: the escape goes on
                   // and nothing is charged.
                   if (button != 1 || startBonusUsed_)
                       return;
                   purse_.setCredit(purse_.credit() - bonus.price);
                   loadStartBonus(bonus);
               });
}

void Powers::loadStartBonus(const StartBonus& bonus) {
    GameVars& vars = records_.gameVars;
    const Millis now = stage_.now();
    // The rest of the escape is added to the power's duration, so the escape does not eat into it.
    // With an escape of 5000 of which 2000 have passed, 3000 are added on top of
    // START_BONUS_TIME_ADDITION.
    const Millis extra = static_cast<Millis>(p::START_BONUS_TIME_ADDITION) + escapeDuration -
                         (now - records_.animationVars.updateEscape_start_time);
    // Without power levels in the run the bonus lasts as long as tier 1.
    const int level = vars.power_levels ? vars.power_levels->level(bonus.power) : 1;
    const Millis lasting = duration(bonus.power, level) + extra;
    vars.startBonusType = bonus.power;
    if (Figure* hero = crew_.hero.figure) {
        hero->speak("voiceA");
        if (bonus.power == ItemType::magnet)
            hero->startMagnet(lasting);
        else if (bonus.power == ItemType::shield)
            hero->startShield(lasting);
        else if (bonus.power == ItemType::cloak)
            hero->startCloak(lasting);
    }
    vars.isImpulsing = false;
    // Set even when there is no hero figure, so the attempt's bonus is spent either way.
    startBonusUsed_ = true;
    stage_.startBonusPanelUsed();
}

void Powers::crystalAnimation(int type) {
    if (type < 1 || type > p::TOTAL_CRYSTALS)
        return;
    GameVars& vars = records_.gameVars;
    CrystalPowers& crystal = vars.crystalPowers;
    const Millis now = stage_.now();
    // The world's values are read only while none are stored, so a second crystal does not replace
    // the first readings with ones taken during a running effect.
    if (!crystal.airDensity)
        crystal.airDensity = stage_.airDensity();
    if (!crystal.lightIntensity)
        crystal.lightIntensity = stage_.lightIntensity();
    switch (type) {
    case 1:
        crystal.regenerationStartTime = now;
        crystal.regenerationEndTime = now + crystalPowerSettings.regeneration_duration;
        break;
    case 2:
        stage_.freezeTowers();
        crystal.freezeStartTime = now;
        crystal.freezeEndTime = now + crystalPowerSettings.freeze_duration;
        break;
    // Reached by type 3, as the range check has turned away anything below 1 or above
    // TOTAL_CRYSTALS. The count of living enemies is set to zero here directly, and the explosion
    // sound gets a random delay of 150 to 350.
    default:
        stage_.explodeFoes();
        records_.enemiesVars.aliveEnemies = 0;
        stage_.playSound("MISSILEEXPLOSION01_SOUND_INDEX",
                         {.delay = static_cast<Millis>(random_.random(150, 350))});
        crystal.explodeStartTime = now;
        stage_.setMothershipExpression("angry");
        stage_.playSound("MOTHERSHIP_ANGRY_SOUND_INDEX", {.channel = "mothership", .delay = 150});
        break;
    }
    stage_.crystalBurst(type);
    stage_.playSound("CRYSTALPOWER_SOUND_INDEX", {.channel = "effects"});
}

} // namespace wobbletrek::game
