/*
 * Exercises the game state over a real database in a folder of its own. The Game fixture loads the
 * save, initialises the state from it and supplies a clock, sun times or records whose values the
 * tests choose. Tests either call the setters or write rows directly and run init again, then
 * compare what the state answers with what the rows hold. The last ones reset a progressed game,
 * first whole and then with a failure at each write in turn.
 */
#include "progress/configuration.h"
#include "progress/gamestate.h"
#include "save_folder.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wobbletrek {
namespace {

using testing::dump;
using testing::SaveFolder;

class FixedClock : public Clock {
public:
    double unixMillis() const override { return millis; }
    double millis = 0;
};

// Supplies the stored bests and achievement points from plain fields, which a test can change
// between two calls. A type other than "score" is answered with the distance.
struct Records : ProgressRecords {
    double getBestScore(std::string_view, std::string_view type) const override {
        return type == "score" ? score : distance;
    }
    std::map<std::string, int> completedAchievements() const override { return achievements; }
    double score = 0;
    double distance = 0;
    std::map<std::string, int> achievements;
};

struct Game {
    // Members are built in this order and destroyed in reverse: the database needs the folder, and
    // the state refers to the database, the clock and the random source.
    SaveFolder folder;
    Database database{folder.folders, folder.logger, folder.errors};
    FixedClock clock;
    Random random{7};
    GameState state{database, folder.logger, clock, random};
    Records records;

    Game() {
        DatabaseStep step{.database = database,
                          .folders = folder.folders,
                          .files = folder.files,
                          .logger = folder.logger};
        // Must come before init, which reads the save that this step puts in place.
        loadDatabase(step);
        state.init();
        state.setProgressRecords(&records);
    }
    // A missing row reads as "(none)", which keeps it apart from a row that holds an empty value.
    std::string row(const std::string& name) { return readRow(database, name).value_or("(none)"); }
};

TEST(GameState, NextLevelOpensWhenTheGateOfTheLevelIsMet) {
    Game game;
    struct Case {
        int level;
        LevelConditions conditions;
        int next;
    };
    // An answer equal to the level means that its gate is shut, one more means that it is open.
    // Level 2 asks for a distance of 1200, so 1199 stays at 2 and 1200 gives 3.
    const Case cases[] = {
        {0, {}, 1},
        {1, {}, 2},
        {2, {.best_distance = 1199}, 2},
        {2, {.best_distance = 1200}, 3},
        {3, {.crystals_collected = 4}, 4},
        {4, {.best_score = 2499}, 4},
        {15, {}, 16},
        {20, {}, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.state.getNextLevel(c.level, c.conditions), c.next) << c.level;

    // A missing field comes from the stored bests.
    game.records.score = 2500;
    // The conditions name a distance but no score, so the stored 2500 decides; that is one more
    // than the 2499 refused above.
    EXPECT_EQ(game.state.getNextLevel(4, {.best_distance = 0}), 5);
    // Below the unlocked count there is no gate.
    game.state.setUnlockedLevels(5);
    EXPECT_EQ(game.state.getNextLevel(3, {.crystals_collected = 0}), 4);
    // The rank gate: 11 unlocked levels give 165 points, rank 9; 321 points give rank 12.
    game.state.setUnlockedLevels(11);
    EXPECT_EQ(game.state.getNextLevel(11), 11);
    // These add 20 + 136 = 156 points to the 165 of the levels, which makes the 321 that open
    // level 12.
    game.records.achievements = {{"theclan", 20}, {"all the others", 136}};
    EXPECT_EQ(game.state.getNextLevel(11), 12);
}

TEST(GameState, CrystalsKeepTheBestSingleRun) {
    Game game;
    // Gives what remains for level 2 when one run is held and another is offered. The stored flags
    // are cleared and read again first, because a result left from an earlier call would compete
    // with the held one.
    const auto offer = [&](std::vector<int> held, std::vector<int> offered) {
        game.database.exec("UPDATE levels_status SET crystals = 0 WHERE level_id = 2");
        game.state.init();
        game.state.setLevelCrystals(2, held);
        game.state.setLevelCrystals(2, offered);
        return *game.state.getLevelCrystals(2);
    };
    // Runs are not merged: two crystals replace one, and the first crystal of the old run is lost.
    // With one crystal each, the third replaces the first, while the second is not replaced by the
    // first.
    EXPECT_EQ(offer({1, 0, 0}, {0, 1, 1}), (CrystalFlags{0, 1, 1}));
    EXPECT_EQ(offer({1, 0, 0}, {0, 0, 1}), (CrystalFlags{0, 0, 1}));
    EXPECT_EQ(offer({0, 1, 0}, {1, 0, 0}), (CrystalFlags{0, 1, 0}));
    // What is kept is what the next start reads: 5 is crystals 1 and 3.
    game.state.setLevelCrystals(2, std::vector{1, 0, 1});
    // This offer also has two crystals, the first and second, but the stored first and third stay.
    game.state.setLevelCrystals(2, std::vector{1, 1});
    game.state.init();
    EXPECT_EQ(*game.state.getLevelCrystals(2), (CrystalFlags{1, 0, 1}));
    // Level 16 keeps no crystals, so the answer is empty and not three zeros.
    EXPECT_FALSE(game.state.getLevelCrystals(16));
    EXPECT_EQ(game.state.getTotalCrystals(), 2);
}

TEST(GameState, FlightTeamLeadsWithTheSelectedPilot) {
    Game game;
    game.state.setUnlockedPilots({1, 2, 4});
    game.state.setSelectedPilot(2);
    game.state.setMaxInFlight(3);
    game.state.createFlightTeam();
    auto team = game.state.getFlightTeam();
    ASSERT_EQ(team.size(), 3u);
    EXPECT_EQ(team[0], 2);
    // Only the leader has a fixed place, so the team is sorted before its members are compared.
    std::ranges::sort(team);
    EXPECT_EQ(team, (std::vector{1, 2, 4}));

    // With room for one, the selected pilot flies alone.
    game.state.setMaxInFlight(1);
    game.state.createFlightTeam();
    EXPECT_EQ(game.state.getFlightTeam(), std::vector{2});
}

TEST(GameState, StoredValuesThatAreNoNumberReadAsTheirDefaults) {
    Game game;
    // Written straight to the rows, past the setters, as a damaged save might hold them.
    writeRow(game.database, "credit", "abc");
    writeRow(game.database, "saving_boost", "lots");
    writeRow(game.database, "music_volume", "99");
    writeRow(game.database, "selected_pilot", "7");
    // The setting gives its name, its default and its lowest and highest value. Text that is no
    // number falls back to the default, and so does a number out of range: 99 is above 10 and
    // reads as 5, pilot 7 is above 4 and reads as 1. The value is not clamped to the nearest
    // limit.
    EXPECT_EQ(readSetting(game.database, {"credit", 0, 0, INT64_MAX}), 0);
    EXPECT_EQ(readSetting(game.database, {"music_volume", 5, 0, 10}), 5);
    EXPECT_EQ(readSetting(game.database, {"selected_pilot", 1, 1, 4}), 1);
    EXPECT_EQ(readSetting(game.database, {"sound_volume", 5, 0, 10}), 5);
    EXPECT_EQ(game.row("sound_volume"), "5");
    EXPECT_EQ(game.state.getBonusAmount(parameters::STORE_BONUS_SAVINGBOOST), 0);
    // A pilot is not a counted bonus, and -1 says so; a bonus whose row cannot be read counts as
    // 0.
    EXPECT_EQ(game.state.getBonusAmount(parameters::STORE_PILOTS_ZIBBO), -1);
    EXPECT_EQ(game.state.getBonusAmount(parameters::STORE_BONUS_FASTREPAIR), 0);
    EXPECT_EQ(game.row("fast_repair"), "0");

    game.state.setCredit(std::string_view("abc"));
    EXPECT_EQ(game.row("credit"), "abc");
    // Text that is a number is taken as the amount, both in memory and in the row.
    game.state.setCredit(std::string_view("250"));
    EXPECT_EQ(game.state.getCredit(), 250);
    EXPECT_EQ(game.row("credit"), "250");
}

TEST(GameState, RatingCountsRoundUnlessDeclined) {
    Game game;
    // The count runs from 0 to 4, so one more after 4 is 0 again.
    game.state.setRating(4);
    game.state.incrementRating();
    EXPECT_EQ(game.state.getRating(), 0);
    game.state.incrementRating();
    EXPECT_EQ(game.row("rating"), "1");
    // A rating of -1 means declined. Setting it leaves the row at 1, and the increment that
    // follows changes neither the row nor the -1.
    game.state.setRating(-1);
    game.state.incrementRating();
    EXPECT_EQ(game.state.getRating(), -1);
    EXPECT_EQ(game.row("rating"), "1");
}

TEST(GameState, LoopFollowsTheLevelTheNightAndTheWeather) {
    Game game;
    struct Sun : SunTimes {
        ClockTime getSunrise() override { return {6, 10}; }
        ClockTime getSunset() override { return {20, 45}; }
    } sun;
    game.state.setSunTimes(&sun);
    // The hour must not depend on the zone of the machine. The variable belongs to the process, so
    // it stays set for the tests that run later.
    setenv("TZ", "UTC", 1);
    ::tzset();
    // Sets the clock to an hour of the first day of Unix time in UTC: 12 gives 43,200,000
    // milliseconds.
    const auto at = [&](int hour) { game.clock.millis = hour * 3600.0 * 1000; };

    at(12);
    EXPECT_EQ(game.state.getLoopIndex(2), "MOUNTAIN_LOOP_INDEX") << "no night without the mode";
    game.state.setSimulationSelected(parameters::SIMULATION_DAYNIGHT);
    at(23); // level 2 lies an hour later: midnight
    EXPECT_EQ(game.state.getLoopIndex(2), "FORESTNIGHT_LOOP_INDEX");
    // Level 3 lies two hours later, at one in the morning, and still gets its usual loop: the
    // desert has no night loop here.
    EXPECT_EQ(game.state.getLoopIndex(3), "DESERT_LOOP_INDEX");
    // Level 5 lies four hours later, so 22 is two in the morning there, before the sunrise at
    // 6:10.
    at(22);
    EXPECT_EQ(game.state.getLoopIndex(5), "JUNGLENIGHT_LOOP_INDEX");
    at(20); // level 16 lies 15 hours later: 11 in the morning
    EXPECT_EQ(game.state.getLoopIndex(16), "FORESTDAY_LOOP_INDEX");

    game.state.setWeatherCondition({.condition = "rain"});
    EXPECT_EQ(game.state.getLoopIndex(6), "SWAMP_LOOP_INDEX") << "no weather without the mode";
    game.state.setSimulationSelected(parameters::SIMULATION_WEATHER);
    EXPECT_EQ(game.state.getLoopIndex(6), "RAIN_LOOP_INDEX");
    // Fog has no loop of its own here, so level 9 keeps the loop of its landscape.
    game.state.setWeatherCondition({.condition = "fog"});
    EXPECT_EQ(game.state.getLoopIndex(9), "DESERT_LOOP_INDEX");
}

TEST(GameState, WeatherNotifiesOnlyAChangeOfCondition) {
    Game game;
    struct Events : EventSink {
        void notify(std::string_view event) override { heard.emplace_back(event); }
        std::vector<std::string> heard;
    } events;
    game.state.setEventSink(&events);
    // Of these words only the rain is heard. The first "clear" follows no condition and the second
    // changes nothing; below, the empty condition is silent, and so is the fog, which again
    // follows none.
    for (const char* word : {"clear", "clear", "rain"})
        game.state.setWeatherCondition({.condition = word});
    game.state.setWeatherCondition({});
    game.state.setWeatherCondition({.condition = "fog"});
    EXPECT_EQ(events.heard, std::vector<std::string>{"weather_rain"});
}

/// Puts a progressed player's save in place and gives the game state over it.
void progress(Game& game) {
    Database& db = game.database;
    // A crystals value of 3 stands for the first and second crystal, as 1 + 2.
    db.exec("UPDATE levels_status SET status = 1, crystals = 3 WHERE level_id <= 6");
    db.exec("UPDATE store_status SET status = 6 WHERE id IN (11, 21, 22, 202)");
    db.exec("REPLACE INTO statistics VALUES ('boot_game', 9, 5), ('game_over', 4, 5), "
            "('coins', 800, 5)");
    db.exec("UPDATE social SET status = 1, last_deal = 77");
    game.state.getBonusAmount(parameters::STORE_BONUS_SAVINGBOOST);
    game.state.setBonusAmount(parameters::STORE_BONUS_SAVINGBOOST, 2);
    writeRow(db, "selected_pilot", "2");
    writeRow(db, "reminders", "0");
    // Reads the rows written above into the state; the setters that follow bring it to the same
    // progress.
    game.state.init();
    game.state.setCredit(5000);
    game.state.setUnlockedLevels(6);
    game.state.setSelectedPilot(2);
    game.state.setSwitchState("reminders", 0);
}

TEST(GameState, ResetReturnsToANewGameButKeepsSettingsAndSomeStatistics) {
    Game game;
    struct Store : ResetListener {
        // Works on the database it is handed and reports failure with false.
        bool resetRows(Database& database) override {
            return static_cast<bool>(database.exec("DELETE FROM scores"));
        }
        void resetDone() override { ++reloads; }
        int reloads = 0;
    } store;
    // Has to be registered before the reset to take part in it.
    game.state.addResetListener(store);
    progress(game);
    ASSERT_TRUE(game.state.resetGame());

    Database& db = game.database;
    EXPECT_EQ(game.state.getCredit(), 0);
    EXPECT_EQ(game.row("credit"), "0");
    EXPECT_EQ(game.row("saving_boost"), "0");
    EXPECT_EQ(game.row("selected_pilot"), "1");
    // The reminders were switched off before the reset and stay off, since a reset takes progress
    // and not settings.
    EXPECT_EQ(game.row("reminders"), "0");
    EXPECT_EQ(game.state.getSwitchState("reminders"), 0);
    EXPECT_EQ(game.state.getUnlockedLevels(), 1);
    EXPECT_EQ(*game.state.getLevelCrystals(3), (CrystalFlags{0, 0, 0}));
    EXPECT_EQ(db.query("SELECT * FROM levels_status WHERE status = 1 OR crystals > 0").size(), 1u);
    EXPECT_EQ(db.query("SELECT * FROM store_status WHERE status = 6").size(), 1u) << "the world";
    EXPECT_EQ(db.query("SELECT * FROM social WHERE status > 0 OR last_deal > 0").size(), 0u);
    // Of the three statistics put in place, the starts of the game remain, while the games played
    // and the coins are gone.
    EXPECT_EQ(game.state.getStatistics().size(), 1u);
    EXPECT_TRUE(game.state.getStatistics().contains("boot_game"));
    EXPECT_EQ(store.reloads, 1);
}

TEST(GameState, AResetCutShortAtAnyWriteLeavesTheSaveBeforeOrAfter) {
    // Resets a newly progressed game while the n-th write and those after it fail, and gives the
    // contents of the save. The flag tells whether the reset got as far as that write.
    const auto resetWithFault = [](int n, bool& reached) {
        Game game;
        progress(game);
        int writes = 0;
        reached = false;
        // Set after the progress is in place, so that counting begins with the reset. Reads pass
        // uncounted, because a failed read would not test a half-written save.
        game.database.setGate([&](std::string_view sql) {
            if (sql.starts_with("SELECT"))
                return true;
            if (++writes < n)
                return true;
            reached = true;
            return false;
        });
        const bool kept = game.state.resetGame();
        EXPECT_EQ(kept, !reached) << n;
        if (!kept) {
            EXPECT_EQ(game.state.getCredit(), 5000) << "the state stays with the save";
        }
        // The save is closed before its file is read.
        game.database.closeDB();
        return dump(game.folder.save());
    };
    bool reached = false;
    // A number far beyond the last write lets the reset run whole, which gives the save to expect
    // afterwards.
    const std::string after = resetWithFault(1 << 30, reached);
    const std::string before = [] {
        Game game;
        progress(game);
        game.database.closeDB();
        return dump(game.folder.save());
    }();
    // If the two were equal, the comparisons below would prove nothing.
    ASSERT_NE(before, after);
    int n = 1;
    for (;; ++n) {
        const std::string cut = resetWithFault(n, reached);
        if (!reached)
            break;
        // A failure at even the last write must give back the old save in full, so the comparison
        // is with the earlier state alone.
        EXPECT_EQ(cut, before) << "write " << n;
    }
    // The loop ends one past the last write, so this asks for at least ten writes and fails if the
    // gate was hardly consulted.
    EXPECT_GT(n, 10);
}

} // namespace
} // namespace wobbletrek
