// Journeys on the social page against the sandbox: every deal taken as a player would, the credit
// it pays, a like that waits for the page to be visited, and a refused post that pays nothing.
#include "journeys/process.h"
#include "journeys/sandbox.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace wobbletrek::journeys {
namespace {

/// The driver over one data folder, with a stand-in for the desktop's opener that visits the
/// address as a browser would and notes it.
class Player {
public:
    Player(const Scratch& scratch, const Sandbox& sandbox) : scratch_(scratch), sandbox_(sandbox) {
        const auto bin = scratch.path() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\ncurl -s -o /dev/null \"$1\"\necho \"$1\" >> "
                                        << opened().string() << "\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        path_ = "PATH=" + bin.string() + ":" + (path ? path : "");
    }

    std::vector<nlohmann::json> drive(const std::string& script) const {
        const Outcome outcome =
            run({DRIVE_PROGRAM, "--data", (scratch_.path() / "data").string(), "--settings",
                 sandbox_.settings().string(), scratch_.write("script", script).string()},
                scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY", path_});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return answers(outcome.out);
    }
    std::filesystem::path opened() const { return scratch_.path() / "opened.txt"; }
    std::string openedText() const {
        std::ifstream in(opened());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    const Scratch& scratch_;
    const Sandbox& sandbox_;
    std::string path_;
};

/// From the title to the social page, through a locked level's more-coins button.
const std::string TO_SOCIAL = "until scene app.pages.menu 20000\nuntil ready true 5000\n"
                              "press playButton\nuntil page 3 5000\nuntil ready true 5000\n"
                              "swipe left\nwait 1000\npress moreCoinsButton\n"
                              "until page 6 5000\nuntil ready true 5000\n";
const std::string NEXT = "swipe left\nwait 800\n";
/// The advert card on a 1280 x 720 screen: its body, and its close button.
const std::string FOLLOW_ADVERT = "tap 284 200\nwait 500\n";
const std::string CLOSE_ADVERT = "tap 530 38\nwait 500\n";

long long credit(const nlohmann::json& state) {
    return state["credit"].get<long long>();
}

bool offers(const nlohmann::json& state) {
    for (const nlohmann::json& widget : state["widgets"])
        if (widget["name"] == "dealButton")
            return true;
    return false;
}

TEST(SocialJourney, EachDealPaysOnceItsActionIsDoneAndALikeOnceThePageWasVisited) {
    const Scratch scratch;
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    const Player player(scratch, sandbox);
    // The deals in the carousel's order: the sponsored app, the video, then the one-off deals.
    const std::string press = "press dealButton\n";
    const auto states =
        player.drive(TO_SOCIAL + "state\n" + press + FOLLOW_ADVERT + "state\n" + NEXT + press +
                     CLOSE_ADVERT + "state\n" + NEXT + press + "wait 3500\nstate\n" + NEXT + press +
                     "wait 2000\nstate\n" + NEXT + press + "wait 2000\nstate\n" + NEXT + press +
                     "wait 2000\nstate\n" + NEXT + press + "wait 2000\nstate\n");
    ASSERT_EQ(states.size(), 8u);
    const long long start = credit(states[0]);
    const long long rewards[] = {1000, 500, 250, 250, 250, 250};
    long long expected = start;
    for (std::size_t deal = 0; deal < 6; ++deal) {
        expected += rewards[deal];
        EXPECT_EQ(credit(states[deal + 1]), expected) << "deal " << deal + 1;
    }
    // The repeatable deals stay offered; the one-off deals turn to their done look.
    EXPECT_TRUE(offers(states[1]));
    EXPECT_TRUE(offers(states[2]));
    for (std::size_t deal = 3; deal < 7; ++deal)
        EXPECT_FALSE(offers(states[deal])) << "deal " << deal;
    // No like yet: the page's profile was opened instead, and nothing paid.
    EXPECT_EQ(credit(states[7]), expected);
    EXPECT_TRUE(offers(states[7]));
    EXPECT_NE(player.openedText().find("/profile.php?id="), std::string::npos);
    EXPECT_NE(player.openedText().find("/pages/rate"), std::string::npos);

    // After that visit the like is there, and pays; the deals taken are gone at the next start.
    // Only the like is left beside the repeatable deals: it is the third block now.
    const auto again =
        player.drive(TO_SOCIAL + "state\n" + NEXT + NEXT + press + "wait 2000\nstate\n");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(credit(again[0]), expected);
    EXPECT_EQ(credit(again[1]), expected + 250);
}

TEST(SocialJourney, ARefusedPostPaysNothingAndTheBackKeyClosesTheBrowserBeforeThePage) {
    const Scratch scratch;
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    sandbox.post("/sandbox/fault?kind=refuse&path=/me/feed&status=503");
    sandbox.post("/sandbox/fault?kind=stall&path=/oauth/request_token&ms=5000");
    const Player player(scratch, sandbox);
    // The share is the fourth deal, the follow the sixth.
    const auto states = player.drive(TO_SOCIAL + "state\n" + NEXT + NEXT + NEXT +
                                     "press dealButton\nwait 2000\nstate\nanswer 1\nwait 300\n" +
                                     NEXT + NEXT + "press dealButton\nwait 1000\nstate\n" +
                                     "key back\nwait 500\nstate\nkey back\nuntil page 3 5000\n" +
                                     "until ready true 5000\nstate\n");
    ASSERT_EQ(states.size(), 5u);
    const long long start = credit(states[0]);
    ASSERT_FALSE(states[1]["alert"].is_null());
    EXPECT_EQ(states[1]["alert"]["title"], "Facebook Error");
    EXPECT_EQ(credit(states[1]), start);
    EXPECT_TRUE(offers(states[1]));

    // The follow waits in its browser window: the back key closes it, and the page stays.
    const auto texts = states[2]["texts"].dump();
    EXPECT_NE(texts.find("Twitter"), std::string::npos);
    EXPECT_EQ(states[3]["page"], 6);
    EXPECT_EQ(states[3]["texts"].dump().find("\"Twitter\""), std::string::npos);
    EXPECT_EQ(credit(states[3]), start);
    EXPECT_EQ(states[4]["page"], 3);
}

} // namespace
} // namespace wobbletrek::journeys
