/*
 * Sends events through a complete save and follows each one to the places it reaches. One notify
 * can change the statistics in memory and in the database, the names given to the analytics
 * provider, the progress of achievements and the rating. The fixture builds a new save for each
 * test, so counts start afresh and the order of the tests does not matter.
 */
#include "progress/values.h"
#include "save_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace wobbletrek {
namespace {

using testing::SaveFixture;

struct EventsTest : ::testing::Test {
    // Starts analytics as on a device; without this the provider would record no names.
    EventsTest() { save.analytics.init(true); }
    SaveFixture save;
};

// The two coin events add up, 120 + 30 = 150, while the 7 of the game over is a level and counts
// as one game.
TEST_F(EventsTest, AnAmountEventSumsItsDataAndOthersCount) {
    save.events.notify("coins", 120.0);
    save.events.notify("coins", 30.0);
    save.events.notify("game_over", 7.0);
    const auto& statistics = save.gamestate.getStatistics();
    EXPECT_EQ(statistics.at("coins").amount, 150);
    EXPECT_EQ(statistics.at("game_over").amount, 1);
    EXPECT_EQ(statistics.at("coins").last_update, save.clock.unixSeconds());

    const auto rows = save.database.query("SELECT amount FROM statistics WHERE event_id = ?",
                                          {std::string("coins")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rowNumber(rows[0], "amount"), 150);
    EXPECT_EQ(save.provider.names,
              (std::vector<std::string>{"first_game_over_level_7", "game_over_level_7"}));
}

TEST_F(EventsTest, AQuoteInTheNameIsStoredAsItStands) {
    // Spliced into a statement, the quote would end the SQL text early; bound as a parameter, it
    // finds exactly one row.
    save.events.notify("social_it's", {});
    EXPECT_EQ(
        save.database
            .query("SELECT * FROM statistics WHERE event_id = ?", {std::string("social_it's")})
            .size(),
        1u);
}

// The goal is 100: 60 gives 60 percent, and 60 + 50 = 110 is held at 100.
TEST_F(EventsTest, StarmasterCompletesWhenARunCarriesTheSumPastTheGoal) {
    save.events.notify("star_power_used", 60.0);
    EXPECT_EQ(save.percent("starmaster"), 60);
    save.events.notify("star_power_used", 50.0);
    EXPECT_EQ(save.percent("starmaster"), 100);
    EXPECT_TRUE(save.achievements.getAchievement("starmaster")->isCompleted);
}

TEST_F(EventsTest, RainbreakCountsEachKindOfRain) {
    save.events.notify("weather_showers", {});
    // One kind of three is 33.3 percent, rounded up to 34; two are 66.7, rounded up to 67.
    EXPECT_EQ(save.percent("rainbreak"), 34);
    save.events.notify("weather_rain", {});
    EXPECT_EQ(save.percent("rainbreak"), 67);
    save.events.notify("weather_thunderstorm", {});
    EXPECT_EQ(save.percent("rainbreak"), 100);
}

TEST_F(EventsTest, CrystalPowersKeepTheirFractions) {
    for (int n = 0; n < 7; ++n)
        save.events.notify("crystal_power_used_01", {});
    EXPECT_DOUBLE_EQ(save.percent("medic"), 100.0 * 7 / 30);
    const auto stored = save.database.query(
        "SELECT percentComplete FROM achievements_status s JOIN achievements a ON a.id = s.id "
        "WHERE a.achievement_identifier = 'medic'");
    // std::get throws unless the column came back as a double, so this also checks that the
    // fraction was not stored as text or as a whole number.
    EXPECT_DOUBLE_EQ(std::get<double>(stored.at(0).at("percentComplete")), 100.0 * 7 / 30);

    // Read back at the next start, the fraction is logged as the game writes numbers.
    std::ostringstream lines;
    const Logger logger{true, lines};
    // A second object over the same database has nothing in memory, so what it logs comes from the
    // rows.
    Achievements reread{
        {save.database, logger, save.files, save.told, save.told, save.told, save.texts},
        save.device};
    reread.loadAchievements();
    EXPECT_NE(lines.str().find("identifier=medic percentComplete=23.333333333333 isCompleted="),
              std::string::npos)
        << lines.str();
}

TEST_F(EventsTest, TheRealZibboCompletesAtAHundredGames) {
    for (int n = 0; n < 50; ++n)
        save.events.notify("game_over", 1.0);
    EXPECT_EQ(save.percent("therealzibbo"), 50);
    for (int n = 0; n < 50; ++n)
        save.events.notify("game_over", 1.0);
    EXPECT_TRUE(save.achievements.getAchievement("therealzibbo")->isCompleted);
}

TEST_F(EventsTest, TheTenthNightGameMakesANocturnalCreature) {
    for (int n = 0; n < 9; ++n)
        save.events.notify("night_game", {});
    // Unlike the achievements above, this one shows no partial progress: nine games leave it at 0
    // and the tenth takes it to 100.
    EXPECT_EQ(save.percent("nocturnalcreature"), 0);
    save.events.notify("night_game", {});
    EXPECT_EQ(save.percent("nocturnalcreature"), 100);
}

TEST_F(EventsTest, ARecordScoreAdvancesTheRating) {
    const int before = save.gamestate.getRating();
    save.events.notify("record_score", 3.0);
    EXPECT_EQ(save.gamestate.getRating(), (before + 1) % 5);
}

} // namespace
} // namespace wobbletrek
