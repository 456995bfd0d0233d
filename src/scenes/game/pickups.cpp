/*
 * Tests a span of items against the hero and then the living wingmen, and turns each touch into
 * its effect on the run. collisionDetection hides and counts an item, then hands it to apply,
 * which picks the handler by kind. The handlers change the shared GameVars first and then tell the
 * stage what to show and play. Shield, cloak and magnet go through Powers for their flags, while
 * their visuals are started here. The effects dereference the hero's figure without a check, so
 * they rely on collisionDetection having returned early when there is none.
 */
#include "scenes/game/pickups.h"

#include "scenes/game/combo.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace wobbletrek::game {

namespace p = parameters;

Pickups::Pickups(RunRecords& records, Crew& crew, Stage& stage, Powers& powers, Wingmen& wingmen,
                 Purse& purse)
    : records_(records), crew_(crew), stage_(stage), powers_(powers), wingmen_(wingmen),
      purse_(purse) {}

// Compares the distance between the pick-up point and the item with the item's radius plus twice
// the reach. With a reach of 10 and a radius of 20, a figure at x = 100 tests from x = 90 and
// takes items up to 40 away, so from x = 50 to x = 130 at its own height. Ahead means towards
// smaller x. The radius is dereferenced unchecked: callers must have ruled out an item without
// one.
bool Pickups::reaches(const Figure& figure, const Collectable& item) const {
    // The figure picks up with its nose, a little ahead of its centre.
    const double reach = records_.physicsVars.impact_min_distance;
    const Vec2 point = figure.position() - Vec2{reach, 0};
    const Vec2 at = item.position();
    return std::hypot(point.x - at.x, point.y - at.y) <= *item.radius + 2 * reach;
}

void Pickups::collisionDetection(std::span<Collectable* const> items) {
    const Figure* hero = crew_.hero.figure;
    if (!hero)
        return;
    GameVars& vars = records_.gameVars;
    for (Collectable* item : items) {
        if (!item->kind || item->collected || !item->radius)
            continue;
        bool taken = reaches(*hero, *item);
        // Combo letters are for the hero alone. A wingman must be both alive and have a figure to
        // pick up anything else, since the record can be alive while the figure is null.
        if (!taken && !item->kind->comboLetter() && crew_.anyWingmanAlive())
            taken = std::ranges::any_of(crew_.wingmen, [&](const Flyer& wingman) {
                return wingman.figure && wingman.record.isAlive && reaches(*wingman.figure, *item);
            });
        if (!taken)
            continue;
        // Marked before the effect runs, so a later pass over the same item skips it.
        item->hide();
        item->collected = true;
        std::optional<Millis> previous;
        if (const auto type = item->kind->type) {
            // A star touched during a boost still disappears, but it is not counted and takeStar
            // ignores it.
            const bool boostingStar = *type == ItemType::star && vars.onBoost;
            if (!boostingStar) {
                Pickup& entry = vars.collected_objects.at(*type, item->power);
                // The earlier timestamp has to be read before it is overwritten below: takeCoin
                // needs the time of the previous coin of this tier to judge whether the sequence
                // goes on.
                previous = entry.timestamp;
                entry.amount += 1;
                entry.timestamp = stage_.now();
            }
        }
        apply(*item, items, previous);
    }
}

// The whole span is passed along because a combo letter changes the other coins in it. Letters
// leave first, as they have no type and the switch dereferences it.
void Pickups::apply(Collectable& item, std::span<Collectable* const> items,
                    std::optional<Millis> previous) {
    GameVars& vars = records_.gameVars;
    Figure& hero = *crew_.hero.figure;
    if (item.kind->comboLetter()) {
        takeLetter(item.power, items);
        return;
    }
    const int tier = item.power;
    switch (*item.kind->type) {
    case ItemType::crystal:
        takeCrystal(item);
        break;
    case ItemType::coin:
        takeCoin(tier, previous);
        break;
    case ItemType::flower:
        if (!vars.onBoost)
            stage_.playSound("FLOWER_SOUND_INDEX", {});
        break;
    case ItemType::star:
        takeStar();
        break;
    case ItemType::shield:
        // While onPower is set the shield is used up and counted but starts nothing; the cloak
        // below follows the same rule.
        if (vars.onPower)
            break;
        // The phase call sets the flag and leaves the visuals to the caller, so the figures are
        // started one by one, wingmen included. Absorbed damage restarts at zero for each new
        // shield.
        powers_.setCharacterPhase(PowerFlag::shield, true);
        vars.shieldAbsorbedDamage = 0;
        hero.startShield(Powers::duration(ItemType::shield, tier));
        for (Flyer& wingman : crew_.wingmen)
            if (wingman.figure)
                wingman.figure->startShield(Powers::duration(ItemType::shield, tier));
        break;
    case ItemType::cloak:
        if (vars.onPower)
            break;
        powers_.setCharacterPhase(PowerFlag::cloak, true);
        hero.startCloak(Powers::duration(ItemType::cloak, tier));
        for (Flyer& wingman : crew_.wingmen)
            if (wingman.figure)
                wingman.figure->startCloak(Powers::duration(ItemType::cloak, tier));
        stage_.playSound("MOTHERSHIP_QUESTIONING_SOUND_INDEX", {.channel = "mothership"});
        stage_.playSound("CLOAKACTIVATED_SOUND_INDEX", {.channel = "effects", .loop = true});
        break;
    case ItemType::magnet:
        // The magnet has a looser condition than shield and cloak: it may start beside a running
        // shield, but not during a cloak or another magnet. It is started on the hero alone.
        if (vars.onMagnet || vars.onCloak)
            break;
        powers_.setCharacterPhase(PowerFlag::magnet, true);
        hero.startMagnet(Powers::duration(ItemType::magnet, tier));
        break;
    case ItemType::life:
        takeLife(tier);
        break;
    }
}

void Pickups::takeCoin(int tier, std::optional<Millis> previous) {
    GameVars& vars = records_.gameVars;
    const Millis now = stage_.now();
    // The boost breaks the scale: every coin then plays the first note.
    vars.coin_sequence_amount =
        coinStep(vars.coin_sequence_amount, vars.onBoost ? std::nullopt : previous, now);
    // A coin fills the star meter by 0.005 per tier, capped at 1: a tier 2 coin takes it from 0.25
    // to 0.26. During a boost coins leave the meter as it is.
    if (!vars.onBoost) {
        vars.boostProgress = std::min(1.0, vars.boostProgress + 0.005 * tier);
        stage_.showStarMeter(vars.boostProgress);
    }
    stage_.showCoins();
    stage_.playSound("COIN_SOUND_INDEX",
                     {.channel = "coins", .pitch = coinPitch(vars.coin_sequence_amount)});
}

void Pickups::takeStar() {
    GameVars& vars = records_.gameVars;
    if (vars.onBoost)
        return;
    // A star fills the whole meter at once, however far the coins had brought it.
    vars.boostProgress = 1;
    stage_.showStarMeter(1);
    if (records_.achievementVars.starPowerUsed <= 0 && firstRunsWithout("star_power_used"))
        stage_.gestureHint("dashRight", 3000);
    stage_.playSound("NOTIFICATION_SOUND_INDEX", {.pitch = 1.8});
}

// A missing statistic counts as zero, so a new player passes both tests. The limit is inclusive: a
// boot_game of 5 still gets hints, 6 does not.
bool Pickups::firstRunsWithout(std::string_view used) const {
    if (records_.gameVars.onTutorial)
        return false;
    if (purse_.statistic("boot_game").value_or(0) > 5)
        return false;
    return purse_.statistic(used).value_or(0) < 1;
}

void Pickups::takeLife(int tier) {
    GameVars& vars = records_.gameVars;
    const double full = vars.pilotStartEnergy;
    // Tiers 1 and 3 heal half of the starting energy, the others fill it up. Tier 3 and above also
    // call the wingmen back, with true from tier 5 on. With a start energy of 100 and 70 left,
    // tier 1 gives 100, not 120.
    if (tier >= 3)
        wingmen_.bringBack(tier >= 5);
    if (tier == 1 || tier == 3)
        vars.pilot_energy = std::min(full, vars.pilot_energy + 0.5 * full);
    else
        vars.pilot_energy = full;
    // The division is guarded because a start energy of zero would give no valid fraction.
    stage_.showEnergy(full > 0 ? vars.pilot_energy / full : 0);
    crew_.hero.figure->lifeCollected();
    stage_.playSound("LIFECOLLECTED_SOUND_INDEX",
                     {.channel = "effects", .pitch = 1.45, .delay = 50});
}

void Pickups::takeCrystal(const Collectable& item) {
    GameVars& vars = records_.gameVars;
    const int type = item.power;
    if (type < 1 || type > p::TOTAL_CRYSTALS)
        return;
    // Without a target level the running level is wrapped into 1 to TOTAL_LEVELS, so level
    // TOTAL_LEVELS + 1 counts as level 1 again.
    const int level = item.targetLevel.value_or((vars.current_level - 1) % p::TOTAL_LEVELS + 1);
    vars.crystals_status.at(level, type) = {.collected = true, .used = false};
    const int slot = vars.spawnedCrystals;
    stage_.setCrystalSlot(type, slot);
    stage_.playSound("CRYSTAL_SOUND_INDEX", {.pitch = 2});
    Figure& hero = *crew_.hero.figure;
    // A glow still running from an earlier crystal is stopped first, so that the new one starts
    // with its own colour.
    if (vars.onCrystal)
        hero.stopCrystal();
    vars.onCrystal = true;
    stage_.breatheCrystal(slot, true);
    hero.startCrystal(p::crystalColor(type).value_or(WHITE));

    // Runs after this crystal was marked, so the last missing one of the level completes the set.
    bool all = true;
    for (int kind = 1; kind <= p::TOTAL_CRYSTALS; ++kind)
        all = all && vars.crystals_status.at(level, kind).collected;
    if (all)
        purse_.updateAchievement("myprecious", 100);

    static constexpr std::array<std::string_view, 3> HINTS{
        "tutorial_green_crystal_text", "tutorial_blue_crystal_text", "tutorial_red_crystal_text"};
    // The hint is chosen by type - 1, which the range check at the top keeps from going negative.
    // HINTS must hold at least TOTAL_CRYSTALS entries.
    if (firstRunsWithout("crystal_power_used_0" + std::to_string(type))) {
        stage_.suggest(HINTS[static_cast<std::size_t>(type - 1)], 5000);
        stage_.gestureHint("dashLeft", 5000);
    }
}

void Pickups::takeLetter(int index, std::span<Collectable* const> items) {
    GameVars& vars = records_.gameVars;
    const ComboLetter letter = takeComboLetter(vars, index, stage_.now());
    stage_.log((letter.restarted ? "RESET COMBO #" : "VALID COMBO #") + utils::numberText(index));
    // The combo starts before the coins change tier; every coin in the span then takes the tier
    // that the letter's result gives, whether or not the letter continued the word.
    if (letter.completed)
        powers_.comboCompleted();
    for (Collectable* item : items)
        if (item->kind && item->kind->type == ItemType::coin)
            item->changePower(letter.coinTier);
    stage_.playSound("COMBO_SOUND_INDEX", {.pitch = letter.pitch});
}

} // namespace wobbletrek::game
