// A new player's runs, start to end: the menu into the run, the tutorial, an ordinary run lost to
// its results, another attempt, and the way back to the levels; what the save keeps of them.
#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

/// From the title through the levels and the loading page into a run that takes its first touch.
const std::string INTO_THE_RUN =
    "until scene app.pages.menu 20000\nuntil ready true 5000\n"
    "press playButton\nuntil page 3 5000\nuntil ready true 5000\n"
    "press playButton\nuntil page 4 5000\nstate\n"
    "until scene app.pages.game 20000\nuntil ready true 10000\nstate\n";

/// Flies casually until the attempt is lost, then waits for its results to answer.
const std::string LOSE_TO_THE_RESULTS = "fly 120000 casual\nfly 120000 casual\nfly 120000 casual\n"
                                        "state\nuntil phase gameover 10000\n"
                                        "press tryAgainButton\n";

TEST(RunJourney, TheTutorialThenTwoLostRunsCountTheirCoinsAndLeadBackToTheLevels) {
    const Scratch scratch;
    const std::filesystem::path data = scratch.path() / "data";
    // The press of `tryAgainButton` fails the script unless the results page answers; so does
    // `resultsLevelsButton` for the second attempt's page.
    const std::string script = INTO_THE_RUN + "fly 60000 expert\nstate\n" + LOSE_TO_THE_RESULTS +
                               "until phase touchtostart 5000\nuntil ready true 5000\nstate\n" +
                               "fly 120000 casual\nfly 120000 casual\nfly 120000 casual\nstate\n" +
                               "until phase gameover 10000\npress resultsLevelsButton\n" +
                               "until scene app.pages.menu 10000\nuntil ready true 5000\nstate\n";
    const Outcome outcome =
        run({DRIVE_PROGRAM, "--data", data.string(), scratch.write("script", script).string()},
            scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 7u) << outcome.out;
    const nlohmann::json &loading = states[0], &start = states[1], &tutored = states[2],
                         &lost = states[3], &again = states[4], &lostAgain = states[5],
                         &menu = states[6];

    EXPECT_EQ(loading["page"], 4);
    EXPECT_EQ(start["scene"], "app.pages.game");
    EXPECT_EQ(start["phase"], "touchtostart");
    EXPECT_EQ(start["credit"], 0) << "a new player has no coins";

    // The tutorial has run its course within the flight and handed over to an ordinary run.
    EXPECT_EQ(tutored["phase"], "playing");
    EXPECT_EQ(
        firstValue(data / "db.sqlite", "SELECT value FROM configuration WHERE name = 'tutorial'"),
        "0");

    // The run is lost with a distance and coins of its own, and the coins are credited only
    // with its outcome.
    EXPECT_TRUE(lost["phase"] == "captured" || lost["phase"] == "destroyed") << lost["phase"];
    EXPECT_GT(lost["distance"].get<double>(), 0);
    EXPECT_GT(lost["coins"].get<int>(), 0);
    EXPECT_EQ(lost["credit"], 0);

    // A new attempt in the same scene starts from nothing but keeps the credit earned.
    EXPECT_EQ(again["scene"], "app.pages.game");
    EXPECT_EQ(again["distance"], 0);
    EXPECT_EQ(again["coins"], 0);
    const int earned = again["credit"].get<int>();
    EXPECT_GT(earned, 0);
    EXPECT_TRUE(lostAgain["phase"] == "captured" || lostAgain["phase"] == "destroyed");

    // The levels page, with both outcomes credited and saved.
    EXPECT_EQ(menu["scene"], "app.pages.menu");
    EXPECT_EQ(menu["page"], 3);
    EXPECT_GT(menu["credit"].get<int>(), earned);
    EXPECT_EQ(
        firstValue(data / "db.sqlite", "SELECT value FROM configuration WHERE name = 'credit'"),
        std::to_string(menu["credit"].get<int>()));
    EXPECT_EQ(menu["missing"], nlohmann::json::array());
}

} // namespace
} // namespace wobbletrek::journeys
