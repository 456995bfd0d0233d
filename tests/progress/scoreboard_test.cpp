/*
 * Checks that a score is kept under its pair of names, that a second Scoreboard over the same
 * database finds it after loadHighscores, and that a reset empties both memory and table.
 */
#include "save_fixture.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

TEST(Scoreboard, StoresWhatItIsGivenAndReportsOnlyScores) {
    testing::SaveFixture save;
    EXPECT_EQ(save.scores.getBestScore("classic", "score"), 0);
    save.scores.setBestScore("classic", "score", 2500);
    // The lower 1800 replaces 2500, since the last value given counts, while the -1 below leaves
    // 1200 standing.
    save.scores.setBestScore("classic", "score", 1800);
    save.scores.setBestScore("classic", "distance", 1200);
    save.scores.setBestScore("classic", "distance", -1);
    EXPECT_EQ(save.scores.getBestScore("classic", "score"), 1800);
    EXPECT_EQ(save.scores.getBestScore("classic", "distance"), 1200);
    EXPECT_EQ(save.database.query("SELECT * FROM scores").size(), 2u);

    Scoreboard again{save.database, save.told, save.logger};
    again.loadHighscores();
    EXPECT_EQ(again.getBestScore("classic", "score"), 1800);

    save.scores.resetHighscores();
    EXPECT_EQ(save.scores.getBestScore("classic", "distance"), 0);
    EXPECT_TRUE(save.database.query("SELECT * FROM scores").empty());
}

} // namespace
} // namespace wobbletrek
