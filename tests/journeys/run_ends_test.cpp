// The ends of a run and the ways back into it, flown through the driver over a prepared save: a
// capture and a destruction with their rescues, a wingman who takes the lead, a level boundary
// with its first-arrival reward, and a run that repeats itself to the last pixel.
#include "journeys/prepared_save.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The first touch, then no other: the hero sinks to the floor of its band and flies there.
const std::string START_AND_LET_GO = "fly 7000 idle\nstate\n";
/// Left alone the hero is caught by the mothership; flown, it is struck down by the towers.
const std::string THEN_EXPERT = "fly 240000 expert\n";
const std::string THEN_CASUAL = "fly 240000 casual\n";

TEST(RunEndsJourney, ADestroyedHeroIsRepairedWithAnOwnedUnitAfterFirstArrivalsWereSaved) {
    const Scratch scratch;
    const PreparedSave save(scratch, "data",
                            returningPlayer() + configurationRow("fast_repair", "2"));
    // Flown by the expert, the hero reaches a new level or more before it is destroyed; the
    // offer's button is pressed while it is open, which fails the script if the offer never shows.
    const Outcome outcome = save.fly(INTO_THE_RUN + START_AND_LET_GO + THEN_EXPERT +
                                         "until phase destroyed 5000\nstate\n"
                                         "press fastRepairButton\nuntil phase playing 5000\n"
                                         "state\nwait 3000\nstate\n",
                                     "10");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 4u) << outcome.out;
    const nlohmann::json &flying = states[0], &destroyed = states[1], &repaired = states[2],
                         &later = states[3];

    EXPECT_EQ(flying["phase"], "playing");
    EXPECT_EQ(flying["level"], 1);
    EXPECT_EQ(destroyed["energy"], 0);
    const int reached = destroyed["level"].get<int>();
    EXPECT_GE(reached, 2) << "the flight crossed a level boundary";

    // The repair gives the leader its full energy back and the attempt goes on from where it
    // was lost, with its coins.
    EXPECT_EQ(repaired["energy"], 1);
    EXPECT_EQ(repaired["coins"], destroyed["coins"]);
    EXPECT_GE(repaired["distance"].get<double>(), destroyed["distance"].get<double>());
    EXPECT_EQ(later["phase"], "playing");
    EXPECT_GT(later["distance"].get<double>(), repaired["distance"].get<double>());

    // The unit is spent at once; each first arrival was saved as it happened, before any
    // outcome of the attempt.
    EXPECT_EQ(configuration(save.data(), "fast_repair"), "1");
    const auto status = [&](int level) {
        return firstValue(save.data() / "db.sqlite",
                          "SELECT status FROM levels_status WHERE level_id = " +
                              std::to_string(level));
    };
    for (int level = 2; level <= reached; ++level)
        EXPECT_EQ(status(level), "1") << "level " << level;
    // The repaired flight may cross one more boundary before the last look.
    EXPECT_EQ(status(later["level"].get<int>() + 1), "0");
    EXPECT_EQ(later["missing"], nlohmann::json::array());
}

TEST(RunEndsJourney, ACreditAboveTwoBillionIsShownWholeAndOnlyGrows) {
    const Scratch scratch;
    const PreparedSave save(scratch, "data",
                            returningPlayer() + configurationRow("credit", "3000000000"));
    const Outcome outcome = save.fly(INTO_THE_RUN + "state\n" + START_AND_LET_GO +
                                         "until phase captured 240000\nuntil phase gameover "
                                         "10000\nstate\n",
                                     "2");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 3u) << outcome.out;
    EXPECT_EQ(states[0]["credit"].get<std::int64_t>(), 3'000'000'000);
    EXPECT_GT(states[2]["credit"].get<std::int64_t>(), 3'000'000'000);
    EXPECT_EQ(configuration(save.data(), "credit"),
              std::to_string(states[2]["credit"].get<std::int64_t>()));
}

TEST(RunEndsJourney, ACapturedHeroIsBroughtBackByAnOwnedSavingBoostAndFliesOn) {
    const Scratch scratch;
    const PreparedSave save(scratch, "data",
                            returningPlayer() + configurationRow("saving_boost", "1"));
    // Left alone the hero is caught by the mothership's beam within the first level.
    const Outcome outcome = save.fly(INTO_THE_RUN + START_AND_LET_GO +
                                         "until phase captured 240000\nstate\n"
                                         "press savingBoostButton\nuntil phase playing 8000\n"
                                         "state\nwait 3000\nstate\n",
                                     "2");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 4u) << outcome.out;
    const nlohmann::json &captured = states[1], &saved = states[2], &later = states[3];
    EXPECT_EQ(captured["level"], 1);
    // The rescued hero flies on from where it was taken, at its place on the screen.
    EXPECT_EQ(saved["distance"], captured["distance"]);
    ASSERT_TRUE(saved["hero"].is_array());
    EXPECT_NEAR(saved["hero"][0].get<double>(), captured["hero"][0].get<double>(), 1);
    EXPECT_NEAR(saved["hero"][1].get<double>(), captured["hero"][1].get<double>(), 1);
    EXPECT_EQ(later["phase"], "playing");
    EXPECT_GT(later["distance"].get<double>(), saved["distance"].get<double>());
    EXPECT_EQ(configuration(save.data(), "saving_boost"), "0");
    EXPECT_EQ(later["missing"], nlohmann::json::array());
}

TEST(RunEndsJourney, ADestructionWithNothingToRescueItGoesToTheResults) {
    const Scratch scratch;
    const PreparedSave save(scratch, "data", returningPlayer());
    // No unit, no coins: the offer still pops for the sponsored route, closes by itself unanswered
    // and the results follow.
    const Outcome outcome = save.fly(INTO_THE_RUN + START_AND_LET_GO + THEN_CASUAL +
                                         "until phase destroyed 5000\nwait 2000\nstate\n"
                                         "until phase gameover 5000\nstate\n",
                                     "2");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 3u) << outcome.out;
    const auto names = [](const nlohmann::json& state) {
        std::vector<std::string> found;
        for (const auto& widget : state["widgets"])
            found.push_back(widget["name"]);
        return found;
    };
    const std::vector<std::string> offered = names(states[1]);
    EXPECT_NE(std::ranges::find(offered, "fastRepairButton"), offered.end());
    const std::vector<std::string> after = names(states[2]);
    EXPECT_EQ(std::ranges::find(after, "fastRepairButton"), after.end());
    EXPECT_EQ(configuration(save.data(), "fast_repair"), "0");
}

TEST(RunEndsJourney, TheSameSeedAndScriptGiveTheSameStateAndTheSameFrame) {
    const Scratch scratch;
    const std::string script = INTO_THE_RUN + "fly 20000 expert\nstate\nshot " +
                               (scratch.path() / "frame.png").string() + "\nstate\n";
    std::vector<std::string> states, frames;
    for (const std::string name : {"first", "second"}) {
        const PreparedSave save(scratch, name, returningPlayer());
        const Outcome outcome = save.fly(script, "11");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        states.push_back(outcome.out);
        frames.push_back(bytesOf(scratch.path() / "frame.png"));
        std::filesystem::remove(scratch.path() / "frame.png");
    }
    ASSERT_FALSE(frames[0].empty());
    EXPECT_EQ(states[0], states[1]);
    EXPECT_TRUE(frames[0] == frames[1]) << "the two frames differ";
    // A different seed flies another run: the comparison above can tell runs apart.
    const PreparedSave other(scratch, "other", returningPlayer());
    const Outcome outcome = other.fly(script, "12");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out, states[0]);
}

} // namespace
} // namespace wobbletrek::journeys
