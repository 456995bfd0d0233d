// The leaderboard against the sandbox: a player logged in to the social network sees the friends
// who play, with the scores and pictures the poller fetched, and leaves by the close button.
#include "journeys/process.h"
#include "journeys/sandbox.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

namespace wobbletrek::journeys {
namespace {

bool shows(const std::vector<std::string>& shown, const std::string& text) {
    return std::ranges::find(shown, text) != shown.end();
}

TEST(Leaderboard, ALoggedInPlayerSeesTheSandboxFriendsWhoPlay) {
    const Scratch scratch;
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    const std::string token = sandbox.userToken();
    ASSERT_FALSE(token.empty());
    // The token a login would have stored, good for as long as the sandbox's.
    const auto data = scratch.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "fbtoken.ini")
        << "user_access_token=\"" << token << "\";\nuser_token_expiration=\"4102444800\";\n"
        << "user_token_scopes=\"publish_stream,publish_actions,friends_games_activity\";\n";

    // A minute on the menu lets the poller read every friend's progress, one each 5 s.
    const std::string script = "until scene app.pages.menu 20000\nwait 60000\n"
                               "until ready true 20000\npress leaderboardButton\nwait 1000\n"
                               "state\npress leaderboardRanksTab\nwait 500\nstate\n"
                               "press leaderboardCloseButton\nuntil page 1 5000\n"
                               "until ready true 5000\nstate\n";
    const Outcome first =
        run({DRIVE_PROGRAM, "--data", data.string(), "--settings", sandbox.settings().string(),
             scratch.write("script", script).string()},
            scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(first.status, 0) << first.err;

    std::vector<std::vector<std::string>> states;
    for (const nlohmann::json& state : answers(first.out))
        states.push_back(state["texts"].get<std::vector<std::string>>());
    ASSERT_EQ(states.size(), 3u);
    // Scores and ranks: the first friends of the sandbox, the one who does not play left out.
    for (const auto& shown : {states[0], states[1]}) {
        EXPECT_TRUE(shows(shown, "Maple Quill"));
        EXPECT_TRUE(shows(shown, "Otto Brisk"));
        EXPECT_TRUE(shows(shown, "You"));
    }
    EXPECT_TRUE(shows(states[1], "Space Pup"));
    EXPECT_FALSE(shows(states[2], "Maple Quill"));
    // The poller kept their pictures, which the rows show.
    EXPECT_TRUE(std::filesystem::exists(data / "tmp" / "fbfriend_10001.jpg"));
}

TEST(Leaderboard, WithoutFriendsThePlayerStandsAloneAndTheBackKeyLeaves) {
    const Scratch scratch;
    const std::string script = "until scene app.pages.menu 20000\nuntil ready true 20000\n"
                               "press leaderboardButton\nuntil page 7 5000\nuntil ready true 5000\n"
                               "state\nkey back\nuntil page 1 5000\nstate\n";
    const Outcome outcome = run({DRIVE_PROGRAM, "--data", (scratch.path() / "data").string(),
                                 scratch.write("script", script).string()},
                                scratch.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<nlohmann::json> states = answers(outcome.out);
    ASSERT_EQ(states.size(), 2u);
    const auto shown = states[0]["texts"].get<std::vector<std::string>>();
    EXPECT_TRUE(shows(shown, "You"));
    EXPECT_TRUE(shows(shown, "Scores"));
    EXPECT_EQ(states[1]["page"], 1);
}

} // namespace
} // namespace wobbletrek::journeys
