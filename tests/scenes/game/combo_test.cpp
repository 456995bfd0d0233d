#include "scenes/game/combo.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek::game {
namespace {

TEST(Combo, HigherLettersWithinTheTimeOutChainAndOthersRestart) {
    GameVars vars;
    // A young clock: the first letter of the attempt at 200 ms starts a chain of 1, pitch 1.
    ComboLetter letter = takeComboLetter(vars, 1, 200);
    EXPECT_TRUE(letter.restarted);
    EXPECT_EQ(vars.collectedCombo, 1);

    // Letters 1, 2, 4 make a chain of 3; the pitch is 1 + 0.15 × the length before the letter.
    letter = takeComboLetter(vars, 2, 1200);
    EXPECT_DOUBLE_EQ(letter.pitch, 1.15);
    letter = takeComboLetter(vars, 4, 2200);
    EXPECT_DOUBLE_EQ(letter.pitch, 1.3);
    EXPECT_EQ(vars.collectedCombo, 3);
    EXPECT_EQ(letter.coinTier, 4);

    // Letter 2 after letter 4 starts again.
    letter = takeComboLetter(vars, 2, 3200);
    EXPECT_TRUE(letter.restarted);
    EXPECT_DOUBLE_EQ(letter.pitch, 1);
    EXPECT_EQ(vars.collectedCombo, 1);

    // So does a letter after the time-out.
    EXPECT_TRUE(takeComboLetter(vars, 3, 3200 + parameters::COMBO_TIMEOUT + 1).restarted);
}

TEST(Combo, TheLastLetterCompletesIt) {
    GameVars vars;
    Millis now = 1000;
    ComboLetter letter;
    for (int index = 1; index <= parameters::COMBO_OBJECTS; ++index, now += 500)
        letter = takeComboLetter(vars, index, now);
    EXPECT_TRUE(letter.completed);
    EXPECT_EQ(vars.completedCombo, 1);
    EXPECT_EQ(letter.coinTier, 6);
}

TEST(Combo, NoLetterTakenGivesNoCoinPowerOnAYoungClock) {
    GameVars vars;
    EXPECT_FALSE(comboCoinPowerRuns(vars, 100));
    vars.lastComboTime = 1000;
    EXPECT_TRUE(comboCoinPowerRuns(vars, 1000 + parameters::COMBO_COINPOWER_DURATION - 1));
    EXPECT_FALSE(comboCoinPowerRuns(vars, 1000 + parameters::COMBO_COINPOWER_DURATION));
}

TEST(Combo, CoinsInQuickSuccessionClimbTheScale) {
    // Three coins 500 ms apart play 1.01, 1.1408 and 1.2816; a fourth 800 ms later 1.01 again.
    int step = coinStep(0, std::nullopt, 300);
    EXPECT_DOUBLE_EQ(coinPitch(step), 1.01) << "the first coin of a young clock";
    step = coinStep(step, 300, 800);
    EXPECT_DOUBLE_EQ(coinPitch(step), 1.1408);
    step = coinStep(step, 800, 1300);
    EXPECT_DOUBLE_EQ(coinPitch(step), 1.2816);
    step = coinStep(step, 1300, 2100);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(coinStep(7, 0, 100), 7) << "the top step holds";
    EXPECT_DOUBLE_EQ(coinPitch(7), 2.024);
}

} // namespace
} // namespace wobbletrek::game
