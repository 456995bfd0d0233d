// The whole loop over two launches: a new player's tutorial and first run to its results, the
// program ended, and a second launch on the same save that finds the coins and the bests again.
#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

/// From the title through the levels and the loading page into a run that takes its first touch.
const std::string INTO_THE_RUN =
    "press playButton\nuntil page 3 5000\nuntil ready true 5000\nstate\n"
    "press playButton\nuntil page 4 5000\n"
    "until scene app.pages.game 20000\nuntil ready true 10000\nstate\n";

/// Flies casually until the attempt is lost and lets its results count up.
const std::string TO_THE_RESULTS = "fly 120000 casual\nfly 120000 casual\nfly 120000 casual\n"
                                   "until phase gameover 10000\nwait 4000\nstate\n";

/// The bests the results page shows, by the label above them: "Score" and "Distance".
std::map<std::string, long long> bestsShown(const nlohmann::json& state) {
    std::map<std::string, long long> bests;
    std::string label;
    for (const auto& text : state["texts"]) {
        const std::string shown = text.get<std::string>();
        if (shown == "Score" || shown == "Distance")
            label = shown;
        else if (shown.starts_with("Best ") && !label.empty())
            bests[label] = std::stoll(shown.substr(5));
    }
    return bests;
}

long long savedBest(const std::filesystem::path& save, const std::string& type) {
    const std::string value = firstValue(
        save, "SELECT value FROM scores WHERE name = 'classic' AND type = '" + type + "'");
    return value.empty() ? -1 : static_cast<long long>(std::stod(value) + 0.5);
}

/// The number a text shows after a label of its own, such as the daily reward's.
long long shownAfter(const nlohmann::json& state, const std::string& label) {
    const auto& texts = state["texts"];
    for (std::size_t index = 0; index + 1 < texts.size(); ++index)
        if (texts[index] == label && texts[index + 1] != label)
            return std::stoll(texts[index + 1].get<std::string>());
    return -1;
}

bool shows(const nlohmann::json& state, const std::string& text) {
    return std::ranges::find(state["texts"], nlohmann::json(text)) != state["texts"].end();
}

class LoopJourney : public testing::Test {
protected:
    /// The driver's clock and chances are fixed, so that both launches fall on one day and every
    /// flight repeats.
    std::vector<nlohmann::json> launch(const std::string& name, const std::string& date,
                                       const std::string& seed, const std::string& script) {
        const Outcome outcome =
            run({DRIVE_PROGRAM, "--language", "en", "--size", "640x360", "--date", date, "--seed",
                 seed, "--data", data_.string(), scratch_.write(name, script).string()},
                scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return answers(outcome.out);
    }
    std::filesystem::path save() const { return data_ / "db.sqlite"; }

    const Scratch scratch_;
    const std::filesystem::path data_ = scratch_.path() / "data";
};

TEST_F(LoopJourney, ASecondLaunchFindsTheCoinsAndTheBestsOfTheFirst) {
    // The first launch: an empty save, the tutorial, one run lost to its results; then the end
    // of the input closes the game as closing its window would.
    const std::vector<nlohmann::json> first =
        launch("first", "2026-06-21T12:00:00Z", "1",
               "until scene app.pages.menu 20000\nuntil ready true 5000\nstate\n" + INTO_THE_RUN +
                   "fly 120000 expert\nstate\n" + TO_THE_RESULTS);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0]["credit"], 0) << "a new player has no coins";
    EXPECT_EQ(first[2]["phase"], "touchtostart");
    EXPECT_EQ(firstValue(save(), "SELECT value FROM configuration WHERE name = 'tutorial'"), "0");
    const nlohmann::json& results = first[4];
    ASSERT_EQ(results["phase"], "gameover");
    const long long credit = results["credit"].get<long long>();
    EXPECT_GT(credit, 0);
    EXPECT_EQ(shownAfter(results, "Coins"), credit)
        << "the run's coins, bonuses and all, are the credit";
    std::map<std::string, long long> bests = bestsShown(results);
    ASSERT_EQ(bests.size(), 2u) << results["texts"];
    EXPECT_EQ(bests["Distance"], std::llround(results["distance"].get<double>()));
    EXPECT_EQ(bests["Score"], std::llround(results["score"].get<double>()));

    // What the closed game left in its save is what the results showed.
    EXPECT_EQ(firstValue(save(), "SELECT value FROM configuration WHERE name = 'credit'"),
              std::to_string(credit));
    EXPECT_EQ(savedBest(save(), "distance"), bests["Distance"]);
    EXPECT_EQ(savedBest(save(), "score"), bests["Score"]);

    // The second launch on the same save, later that day: the title offers the first daily
    // reward over the coins kept, the level page counts them, and the run starts without the
    // tutorial.
    const std::vector<nlohmann::json> second =
        launch("second", "2026-06-21T12:30:00Z", "4",
               "until scene app.pages.menu 20000\nwait 3000\nstate\ntap 284 160\nuntil ready true "
               "5000\nstate\n" +
                   INTO_THE_RUN + "tap 200 160\nwait 500\nstate\n" + TO_THE_RESULTS);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[0]["credit"], credit);
    const long long reward = shownAfter(second[0], "Today's reward");
    EXPECT_GT(reward, 0) << second[0]["texts"];
    const long long held = credit + reward;
    EXPECT_EQ(second[1]["credit"], held);
    EXPECT_EQ(second[2]["page"], 3);
    EXPECT_EQ(second[2]["credit"], held);
    EXPECT_TRUE(shows(second[2], std::to_string(25000 - held) + " more coins needed"))
        << second[2]["texts"];
    EXPECT_EQ(second[3]["credit"], held);
    EXPECT_NE(second[4]["phase"], "touchtostart") << "a touch starts the run once taught";

    // The second run stays below the first one's bests, so a best that forgot the first launch
    // would show the second run's own values.
    const nlohmann::json& again = second[5];
    ASSERT_EQ(again["phase"], "gameover");
    ASSERT_LT(again["score"].get<double>(), bests["Score"])
        << "the seed no longer gives a short run";
    ASSERT_LT(again["distance"].get<double>(), bests["Distance"]);
    EXPECT_EQ(bestsShown(again), bests) << again["texts"];
    EXPECT_EQ(savedBest(save(), "score"), bests["Score"]);
    EXPECT_EQ(again["credit"], held + shownAfter(again, "Coins"));
    EXPECT_EQ(firstValue(save(), "SELECT value FROM configuration WHERE name = 'credit'"),
              std::to_string(again["credit"].get<long long>()));
    EXPECT_EQ(again["missing"], nlohmann::json::array());
}

} // namespace
} // namespace wobbletrek::journeys
