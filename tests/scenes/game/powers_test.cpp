/*
 * Checks the powers of the hero and a wingman, the start bonuses and the crystal powers by calling
 * them directly and reading back the state they leave. A Flight supplies the stage, purse, records
 * and crew, which the tests fill by hand before a call. Time stands still unless a test moves
 * flight.stage.clock, so durations and end times compare exactly. A purchase goes out as a
 * question on the stage and comes back through pendingAnswer, with the stage paused in between.
 */
#include "crew_fixture.h"
#include "scenes/game/tuning.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::game {
namespace {

using testing::Flight;
namespace p = parameters;

TEST(Powers, TheBoostAndTheComboSwitchOtherPowersOff) {
    Flight flight;
    auto& wingman = flight.addWingman(2, {300, 200});
    // Lights the shared flags and also the time left of the crew, because switching a power off
    // has to clear the two together.
    const auto allOn = [&] {
        for (PowerFlag power : {PowerFlag::shield, PowerFlag::cloak, PowerFlag::magnet})
            flight.powers.setCharacterPhase(power, true);
        flight.hero.shieldFor = flight.hero.cloakFor = flight.hero.magnetFor = 1;
        wingman.shieldFor = wingman.cloakFor = 1;
    };
    allOn();
    flight.powers.setCharacterPhase(PowerFlag::boost, true);
    EXPECT_FALSE(flight.vars().onShield || flight.vars().onCloak);
    EXPECT_FALSE(wingman.shieldFor || wingman.cloakFor || flight.hero.cloakFor);
    EXPECT_TRUE(flight.vars().onMagnet && flight.vars().onPower);
    // Towers held back by the cloak start.
    EXPECT_EQ(flight.stage.engaged, 1);

    // The boost has to end and the others be lit again here: it left shield and cloak off, so the
    // combo's checks would otherwise hold without the combo doing anything.
    flight.powers.setCharacterPhase(PowerFlag::boost, false);
    allOn();
    flight.powers.setCharacterPhase(PowerFlag::combo, true);
    // Unlike the boost, which leaves the magnet on, the combo takes the magnet and its remaining
    // time as well.
    EXPECT_FALSE(flight.vars().onShield || flight.vars().onCloak || flight.vars().onMagnet);
    EXPECT_FALSE(flight.vars().onPower);
    EXPECT_TRUE(flight.vars().onCombo);
    EXPECT_FALSE(flight.hero.magnetFor);
    flight.powers.setCharacterPhase(PowerFlag::combo, false);
    EXPECT_FALSE(flight.hero.comboFor);
}

TEST(StartBonuses, AreActiveWhenOwnedOrAffordable) {
    Flight flight;
    flight.purse.coins = 600;
    StartBonuses bonuses = flight.powers.getStartBonuses();
    EXPECT_TRUE(bonuses.magnetic.active);
    EXPECT_TRUE(bonuses.protection.active);
    // Not without a cloak tier, whatever the credit.
    EXPECT_FALSE(bonuses.hidden.active);
    EXPECT_EQ(bonuses.protection.color, p::powerColor(3));

    // One owned unit is enough without a cloak tier or the coins, while 10 coins no longer pay for
    // the magnet.
    flight.purse.bonuses[p::STORE_BONUS_INVISIBLESTART] = 1;
    flight.purse.coins = 10;
    bonuses = flight.powers.getStartBonuses();
    EXPECT_TRUE(bonuses.hidden.active && bonuses.hidden.owned);
    EXPECT_FALSE(bonuses.magnetic.active);
    // The remaining way in: no unit, but a cloak tier and enough coins.
    flight.purse.powers["cloak"] = 2;
    flight.purse.coins = 600;
    flight.purse.bonuses.clear();
    EXPECT_TRUE(flight.powers.getStartBonuses().hidden.active);
}

TEST(StartBonuses, AnOwnedUnitLastsTheRestOfTheEscapeAndOnlyOnce) {
    Flight flight;
    flight.vars().power_levels->shield = 2;
    flight.purse.bonuses[p::STORE_BONUS_PROTECTEDSTART] = 2;
    // The escape lasts 6000 ms, so one begun 2000 ms ago has 4000 left, which is added to the 8000
    // of a level 2 shield.
    flight.records.animationVars.updateEscape_start_time = flight.stage.clock - 2000;
    flight.vars().isImpulsing = true;
    const StartBonuses bonuses = flight.powers.getStartBonuses();
    flight.powers.takeStartBonus(bonuses.protection);
    EXPECT_EQ(flight.hero.shieldFor, 8000 + 4000 + p::START_BONUS_TIME_ADDITION);
    EXPECT_EQ(flight.vars().startBonusType, ItemType::shield);
    EXPECT_EQ(flight.hero.voices, std::vector<std::string>{"voiceA"});
    EXPECT_FALSE(flight.vars().isImpulsing);
    EXPECT_EQ(flight.purse.bonuses[p::STORE_BONUS_PROTECTEDSTART], 1);
    EXPECT_TRUE(flight.powers.startBonusUsed());

    // A second bonus in the same attempt starts nothing. After newAttempt the bonuses read earlier
    // still work, so the owned units go 2, 1, 0.
    flight.powers.takeStartBonus(bonuses.magnetic);
    EXPECT_FALSE(flight.hero.magnetFor);
    EXPECT_EQ(flight.purse.bonuses[p::STORE_BONUS_PROTECTEDSTART], 1);
    flight.powers.newAttempt();
    flight.powers.takeStartBonus(bonuses.protection);
    EXPECT_EQ(flight.purse.bonuses[p::STORE_BONUS_PROTECTEDSTART], 0);
}

TEST(StartBonuses, BuyingAsksAndOnlyTheSecondButtonCharges) {
    // A dismissed alert declines as the first button does: the escape resumes with its time
    // intact and nothing is taken.
    for (const std::optional<int> answer : {std::optional<int>(), std::optional(0)}) {
        Flight flight;
        flight.purse.coins = 900;
        const Millis escapeStart = flight.stage.clock - 1000;
        flight.records.animationVars.updateEscape_start_time = escapeStart;
        const StartBonuses bonuses = flight.powers.getStartBonuses();
        flight.powers.takeStartBonus(bonuses.magnetic);
        EXPECT_TRUE(flight.stage.paused);
        ASSERT_EQ(flight.stage.questions.size(), 1U);
        EXPECT_EQ(flight.stage.questions[0].buttons.size(), 2U);
        flight.stage.clock += 3000;
        flight.stage.pendingAnswer(answer);
        EXPECT_FALSE(flight.stage.paused);
        EXPECT_EQ(flight.purse.coins, 900);
        EXPECT_FALSE(flight.hero.magnetFor);
        EXPECT_FALSE(flight.powers.startBonusUsed());
        // The start moves on by the 3000 ms spent on the question, so 1000 ms of the escape have
        // passed both before and after it.
        EXPECT_EQ(flight.records.animationVars.updateEscape_start_time, escapeStart + 3000);
    }

    Flight flight;
    flight.purse.coins = 900;
    // With the start 1000 ms back and the pause left out, 5000 of the 6000 ms remain; counting the
    // pause would leave 2000.
    flight.records.animationVars.updateEscape_start_time = flight.stage.clock - 1000;
    flight.powers.takeStartBonus(flight.powers.getStartBonuses().magnetic);
    flight.stage.clock += 3000;
    flight.stage.pendingAnswer(1);
    EXPECT_EQ(flight.purse.coins, 400);
    // The paused span does not count against the escape.
    EXPECT_EQ(flight.hero.magnetFor, 5000 + 5000 + p::START_BONUS_TIME_ADDITION);
    EXPECT_TRUE(flight.powers.startBonusUsed());
}

TEST(CrystalPowers, EachStartsItsPowerAndKeepsTheWorldsValuesOnce) {
    Flight flight;
    // Crystal types run from 1 to 3; the values on either side must do nothing.
    flight.powers.crystalAnimation(0);
    flight.powers.crystalAnimation(4);
    EXPECT_TRUE(flight.stage.bursts.empty());

    const Millis now = flight.stage.clock;
    flight.powers.crystalAnimation(1);
    EXPECT_EQ(flight.vars().crystalPowers.regenerationEndTime,
              now + crystalPowerSettings.regeneration_duration);
    EXPECT_EQ(flight.vars().crystalPowers.airDensity, 0.4);
    EXPECT_EQ(flight.vars().crystalPowers.lightIntensity, 0.7);

    // A marker in the kept value: if the second power stored the world's density again, 0.9 would
    // be overwritten.
    flight.vars().crystalPowers.airDensity = 0.9;
    flight.powers.crystalAnimation(2);
    EXPECT_EQ(flight.stage.frozen, 1);
    EXPECT_EQ(flight.vars().crystalPowers.freezeEndTime, now + 10000);
    EXPECT_EQ(flight.vars().crystalPowers.airDensity, 0.9);

    flight.records.enemiesVars.aliveEnemies = 4;
    flight.powers.crystalAnimation(3);
    EXPECT_EQ(flight.stage.explosions, 1);
    EXPECT_EQ(flight.records.enemiesVars.aliveEnemies, 0);
    EXPECT_EQ(flight.vars().crystalPowers.explodeStartTime, now);
    EXPECT_EQ(flight.stage.mothership, "angry");
    const Millis delay = flight.stage.lastCue("MISSILEEXPLOSION01_SOUND_INDEX").delay;
    EXPECT_TRUE(delay >= 150 && delay <= 350);
    EXPECT_EQ(flight.stage.bursts, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace wobbletrek::game
