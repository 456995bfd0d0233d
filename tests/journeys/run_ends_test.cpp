// The ends of a run and the ways back into it, flown through the driver over a prepared save: a
// capture and a destruction with their rescues, a wingman who takes the lead, a level boundary
// with its first-arrival reward, and a run that repeats itself to the last pixel.
#include "journeys/process.h"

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

/// Starts the game once so that it lays out its save, and leaves it on the title.
const std::string LAY_OUT_THE_SAVE = "until scene app.pages.menu 20000\nuntil ready true 15000\n";

/// From the title through the levels and the loading page into a run that takes its first touch.
const std::string INTO_THE_RUN = "until scene app.pages.menu 20000\nuntil ready true 15000\n"
                                 "press playButton\nuntil page 3 5000\nuntil ready true 15000\n"
                                 "press playButton\nuntil page 4 5000\n"
                                 "until scene app.pages.game 20000\nuntil ready true 10000\n";

/// The day that every journey here starts on, and the same moment as the save keeps it.
const std::string TODAY = "2026-06-21T12:30:00Z";
constexpr const char* TODAY_SECONDS = "1782045000";

/// A player who has seen the tutorial and taken today's reward: the title leads straight on and
/// every run starts as an ordinary one.
std::string returningPlayer() {
    return std::string("UPDATE configuration SET value = '0' WHERE name = 'tutorial';"
                       "UPDATE configuration SET value = '") +
           TODAY_SECONDS + "' WHERE name = 'daily_reward_time';";
}

std::string configurationRow(const std::string& name, const std::string& value) {
    return "UPDATE configuration SET value = '" + value + "' WHERE name = '" + name + "';";
}

std::string firstValue(const std::filesystem::path& save, const std::string& sql) {
    std::string value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                value = reinterpret_cast<const char*>(text);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

std::string configuration(const std::filesystem::path& data, const std::string& name) {
    return firstValue(data / "db.sqlite",
                      "SELECT value FROM configuration WHERE name = '" + name + "'");
}

std::vector<nlohmann::json> answers(const std::string& out) {
    std::vector<nlohmann::json> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("{"))
            states.push_back(nlohmann::json::parse(line));
    return states;
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A save in a scratch folder that the game has laid out and the test has then changed.
class PreparedSave {
public:
    PreparedSave(const Scratch& scratch, const std::string& name, const std::string& changes)
        : scratch_(scratch), data_(scratch.path() / name) {
        const Outcome laid = run({DRIVE_PROGRAM, "--data", data_.string(), "--date", TODAY,
                                  scratch.write(name + "-layout", LAY_OUT_THE_SAVE).string()},
                                 scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(laid.status, 0) << laid.err;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((data_ / "db.sqlite").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, changes.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    const std::filesystem::path& data() const { return data_; }

    /// Runs a script over the save with a fixed seed and date.
    Outcome fly(const std::string& script, const std::string& seed = "7") const {
        return run({DRIVE_PROGRAM, "--data", data_.string(), "--seed", seed, "--date", TODAY,
                    scratch_.write("script", script).string()},
                   scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    }

private:
    const Scratch& scratch_;
    std::filesystem::path data_;
};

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
                                     "2");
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
