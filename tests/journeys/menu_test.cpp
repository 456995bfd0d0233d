// Journeys through the menu: every move between its pages, both ways, by pressing its buttons by
// name; the back key; buying a level; the options and their save; the reset of progress.
#include "journeys/process.h"
#include "journeys/sandbox.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

// Every call of drive starts the program afresh, so each script opens with this wait. It ends in a
// newline, as do the other pieces, because scripts are built by joining strings and the next
// command must start on its own line.
const std::string AT_TITLE = "until scene app.pages.menu 20000\nuntil ready true 5000\n";

/// A page that has finished its entrance: `until` the page, then `until` the buttons.
std::string reach(int page) {
    // reach(2) gives "until page 2 5000", then "until ready true 5000", each on its own line. It
    // does not suit page 4: loading is never expected to be ready, so the scripts wait for that
    // page by hand.
    return "until page " + std::to_string(page) + " 5000\nuntil ready true 5000\n";
}

/// The menu's driver runs over one data folder, kept between them.
class Menu {
public:
    // One finished run of the driver. The tests check the status in outcome before they read
    // answers, which holds one entry for each "state" in the script when the run went through.
    struct Run {
        Outcome outcome;
        std::vector<nlohmann::json> answers;
    };

    // Each call is a new process over the same data folder, so what one run saves is there for the
    // next one, and for query in between. The extra words are options and go before the script's
    // path, which comes last. The status is left for the caller to check.
    Run drive(const std::string& script, std::vector<std::string> extra = {}) const {
        std::vector<std::string> words{DRIVE_PROGRAM, "--data", data().string()};
        words.insert(words.end(), extra.begin(), extra.end());
        words.push_back(scratch_.write("script", script).string());
        // Only outcome is set here. The answers are parsed from its captured output, so they have
        // to be filled in afterwards.
        Run done{.outcome = run(words, scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"})};
        done.answers = answers(done.outcome.out);
        return done;
    }

    std::filesystem::path data() const { return scratch_.path() / "data"; }
    // The program creates this database itself, so a test calls drive once before it queries or
    // edits the save.
    std::filesystem::path save() const { return data() / "db.sqlite"; }

    /// The first column of every row that the query answers, as text.
    std::vector<std::string> query(const std::string& sql) const { return saveColumn(save(), sql); }
    // A missing row gives an empty string, the same as an empty value. The tests that pass the
    // result to std::stoi therefore need the row to exist, since std::stoi throws on an empty
    // string.
    std::string setting(const std::string& name) const {
        const auto values = query("SELECT value FROM configuration WHERE name = '" + name + "'");
        return values.empty() ? "" : values.front();
    }

private:
    // The folder belongs to the Menu: runs on one Menu share a save, and a test that needs a new
    // player makes another Menu.
    Scratch scratch_;
};

// The state is const, and operator[] on a const json object requires the key to exist, so this
// takes only answers that carry "widgets".
std::vector<std::string> widgetNames(const nlohmann::json& state) {
    std::vector<std::string> names;
    for (const nlohmann::json& widget : state["widgets"])
        names.push_back(widget["name"]);
    return names;
}

// The name must match in full. A true result says the widget is listed in the state, not that it
// has been pressed or works.
bool offers(const nlohmann::json& state, const std::string& name) {
    const auto names = widgetNames(state);
    return std::ranges::find(names, name) != names.end();
}

// The script asks for six states, paired by position with the six entries of expected. The second
// visit to the levels asks for none, as it is only the way to the loading page.
TEST(MenuJourney, EveryMoveBetweenThePagesGoesBothWaysByItsButtons) {
    const Menu menu;
    // Each step: press, then the page reached and its widgets. Loading leaves by itself for the
    // run, so it comes last.
    const std::string script = AT_TITLE + "state\n" +                           // title
                               "press optionsButton\n" + reach(2) + "state\n" + // options
                               "press optionsButton\n" + reach(1) + "state\n" + // title again
                               "press playButton\n" + reach(3) + "state\n" +    // levels
                               "press levelsBackButton\n" + reach(1) + "state\n" +
                               "press playButton\n" + reach(3) +
                               "press playButton\nuntil page 4 5000\nstate\n" + // loading
                               "until scene app.pages.game 10000\n";
    const Menu::Run run = menu.drive(script);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    // The names are those that must be present; further widgets on a page do not fail the test.
    // Loading has an empty list here, and its lack of widgets is checked after the loop.
    const std::vector<std::pair<int, std::vector<std::string>>> expected{
        {1, {"playButton", "optionsButton", "helpButton", "leaderboardButton"}},
        {2, {"optionsButton", "musicUpButton", "soundDownButton", "resetSwitch", "tutorialSwitch"}},
        {1, {"playButton", "optionsButton"}},
        {3, {"levelsBackButton", "playButton"}},
        {1, {"playButton", "optionsButton"}},
        {4, {}},
    };
    // This has to stop the test on a mismatch, because the loop indexes answers by the positions
    // of expected.
    ASSERT_EQ(run.answers.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const nlohmann::json& state = run.answers[k];
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_EQ(state["page"], expected[k].first);
        // Ready is expected on every listed page but loading, so for page 4 the comparison is with
        // false.
        EXPECT_EQ(state["ready"], expected[k].first != 4);
        for (const std::string& name : expected[k].second)
            EXPECT_TRUE(offers(state, name)) << name;
        EXPECT_EQ(state["missing"], nlohmann::json::array());
    }
    // Every page has its way in from the title.
    for (const char* corner : {"storeButton", "leaderboardButton"})
        EXPECT_TRUE(offers(run.answers[0], corner)) << corner;
    // Loading takes no touch.
    EXPECT_TRUE(widgetNames(run.answers[5]).empty());
}

TEST(MenuJourney, EveryMoveThroughTheStoreSocialAndLeaderboardGoesBothWaysInEveryLanguage) {
    // On a desktop a block short of coins offers both the free coins and the store. Each step:
    // the button pressed, or a swipe, and the page it leads to or stays on.
    const std::vector<std::pair<std::string, int>> steps{
        {"storeButton", 5},       {"storeBackButton", 1},        // title <-> store
        {"leaderboardButton", 7}, {"leaderboardCloseButton", 1}, // title <-> leaderboard
        {"playButton", 3},        {"swipe", 3},                  // a locked level
        {"coinsStoreButton", 5},  {"storeBackButton", 3},        // levels <-> store
        {"freeButton", 6},        {"socialBackButton", 3},       // levels <-> social
        {"levelsBackButton", 1},  {"storeButton", 5},
        {"pilotsTab", 5},         {"swipe", 5},            // a pilot not bought yet
        {"freeButton", 6},        {"socialBackButton", 5}, // store <-> social
        {"storeBackButton", 1},
    };
    std::string script = AT_TITLE;
    // A swipe or a tab stays on its page, so there is no page change to wait for and a fixed pause
    // stands in. {"pilotsTab", 5} becomes "press pilotsTab", "wait 300", "state"; {"storeButton",
    // 5} becomes the press, the two waits of reach(5) and "state". Each step ends in one state, so
    // answer k belongs to step k.
    for (const auto& [button, page] : steps)
        script += (button == "swipe"         ? "swipe left\nwait 1000\n"
                   : button.ends_with("Tab") ? "press " + button + "\nwait 300\n"
                                             : "press " + button + "\n" + reach(page)) +
                  "state\n";
    // The social page opens only while it has deals, and the deals come from the network.
    const Scratch scratch;
    // One sandbox serves all four languages. It is built on scratch, so it is declared after it
    // and destroyed before it.
    const Sandbox sandbox(scratch);
    ASSERT_NE(sandbox.port(), 0);
    for (const char* language : {"en", "fr", "it", "es"}) {
        SCOPED_TRACE(language);
        // Made inside the loop so that no language starts on the save, or the page history, of the
        // one before.
        const Menu menu;
        const Menu::Run run = menu.drive(script, {"--device", "desktop", "--language", language,
                                                  "--settings", sandbox.settings().string()});
        ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
        ASSERT_EQ(run.answers.size(), steps.size());
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(steps[k].first + " at step " + std::to_string(k));
            // The back buttons must return to the page they were opened from: storeBackButton
            // leads to 1 at step 1, where the title opened the store, but to 3 at step 7, where
            // the levels did.
            EXPECT_EQ(run.answers[k]["page"], steps[k].second);
            EXPECT_EQ(run.answers[k]["ready"], true);
            EXPECT_EQ(run.answers[k]["missing"], nlohmann::json::array());
        }
    }
}

TEST(MenuJourney, TheBackKeyLeadsBackFromEveryPageAndClosesTheResetOverlayFirst) {
    const Menu menu;
    // With the overlay open the script sends the key twice, with a state after each: the first
    // press may only close the overlay, and the second leaves the options for the title.
    const std::string script =
        AT_TITLE + "press playButton\n" + reach(3) + "key back\n" + reach(1) + "state\n" +
        "press optionsButton\n" + reach(2) + "key back\n" + reach(1) + "state\n" +
        "press optionsButton\n" + reach(2) + "press resetSwitch\nwait 1000\nkey back\n" +
        "wait 1000\nstate\n" + "key back\n" + reach(1) + "state\n" +
        // On the loading page the key does nothing; the run's wait carries on into the run.
        "press playButton\n" + reach(3) + "press playButton\nuntil page 4 5000\nkey back\n" +
        "state\nuntil scene app.pages.game 10000\nstate\n";
    const Menu::Run run = menu.drive(script);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    ASSERT_EQ(run.answers.size(), 6u);
    EXPECT_EQ(run.answers[0]["page"], 1) << "from the levels";
    EXPECT_EQ(run.answers[1]["page"], 1) << "from the options";
    EXPECT_EQ(run.answers[2]["page"], 2) << "the overlay closed, the options stay";
    EXPECT_EQ(run.answers[2]["ready"], true);
    // The page number is 2 with the overlay open or closed, so the missing confirmation button is
    // what shows that it closed.
    EXPECT_FALSE(offers(run.answers[2], "resetConfirmButton"));
    EXPECT_EQ(run.answers[3]["page"], 1);
    EXPECT_EQ(run.answers[4]["page"], 4);
    EXPECT_EQ(run.answers[5]["scene"], "app.pages.game");
}

TEST(MenuJourney, ALevelBoughtWithEnoughCoinsOpensAndTheCoinsGo) {
    const Menu menu;
    // A first run to the title creates the save, from which the price is then read, so the test
    // does not depend on a fixed price.
    ASSERT_EQ(menu.drive(AT_TITLE).outcome.status, 0);
    const auto price = menu.query("SELECT price FROM levels WHERE world_id = 1 AND level_id = 2");
    ASSERT_EQ(price.size(), 1u);
    const long long cost = std::stoll(price.front());
    ASSERT_GT(cost, 0);
    // The edit falls between two runs, so the next launch loads it. With a price of 5000 the
    // credit becomes 6000, and the purchase must leave exactly 1000.
    menu.query("UPDATE configuration SET value = '" + std::to_string(cost + 1000) +
               "' WHERE name = 'credit'");

    // The swipe brings up the second level. The three states are taken before the purchase, while
    // its question is open, and after "answer 2" has accepted it.
    const std::string script = AT_TITLE + "press playButton\n" + reach(3) +
                               "swipe left\nwait 1000\nstate\npress unlockButton\nstate\n" +
                               "answer 2\nwait 2000\nstate\n";
    const Menu::Run run = menu.drive(script);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    ASSERT_EQ(run.answers.size(), 3u);
    EXPECT_TRUE(offers(run.answers[0], "unlockButton"));
    EXPECT_EQ(run.answers[0]["credit"], cost + 1000);
    EXPECT_TRUE(run.answers[1]["alert"].is_object()) << "the purchase asks first";
    const nlohmann::json& bought = run.answers[2];
    EXPECT_EQ(bought["credit"], 1000);
    EXPECT_FALSE(offers(bought, "unlockButton"));
    EXPECT_TRUE(offers(bought, "playButton")) << "the level can be flown";
    // The credit and the level's status are read from the database too, so a purchase that changed
    // only the screen would fail.
    EXPECT_EQ(menu.setting("credit"), "1000");
    EXPECT_EQ(menu.query("SELECT status FROM levels_status WHERE world_id = 1 AND level_id = 2"),
              std::vector<std::string>{"1"});
}

TEST(MenuJourney, TheOptionsStepTheVolumesAndSwitchesIntoTheSave) {
    const Menu menu;
    ASSERT_EQ(menu.drive(AT_TITLE).outcome.status, 0);
    // The starting values come from the save rather than from assumed defaults, so the checks
    // below compare against whatever a new save holds.
    const int music = std::stoi(menu.setting("music_volume"));
    const int sound = std::stoi(menu.setting("sound_volume"));
    const std::string reminders = menu.setting("reminders");
    const std::string tutorial = menu.setting("tutorial");

    const std::string script = AT_TITLE + "press optionsButton\n" + reach(2) +
                               "press musicUpButton\nwait 100\npress musicUpButton\nwait 100\n" +
                               "press soundDownButton\nwait 100\n" +
                               "press remindersSwitch\nwait 500\npress tutorialSwitch\nwait 500\n" +
                               "press optionsButton\n" +
                               // With the tutorial seen, the day's reward waits on the title.
                               "wait 3000\ntap 284 160\n" + reach(1);
    const Menu::Run run = menu.drive(script);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    // Two presses up stop at 10: from 9 the expected value is min(11, 10) = 10. One press down
    // stops at 0 in the same way.
    EXPECT_EQ(menu.setting("music_volume"), std::to_string(std::min(music + 2, 10)));
    EXPECT_EQ(menu.setting("sound_volume"), std::to_string(std::max(sound - 1, 0)));
    EXPECT_NE(menu.setting("reminders"), reminders);
    EXPECT_NE(menu.setting("tutorial"), tutorial);
}

TEST(MenuJourney, HoldingTheResetConfirmationResetsTheProgressAndComesBackToTheMenu) {
    const Menu menu;
    // Both runs open the overlay with the same steps, so the position found in the first holds for
    // the presses in the second.
    const std::string overlay =
        AT_TITLE + "press optionsButton\n" + reach(2) + "press resetSwitch\nwait 1000\n";
    // The confirmation's place, from a first look at the open overlay.
    const Menu::Run look = menu.drive(overlay + "state\n");
    ASSERT_EQ(look.outcome.status, 0) << look.outcome.err;
    ASSERT_EQ(look.answers.size(), 1u);
    std::string at;
    for (const nlohmann::json& widget : look.answers[0]["widgets"])
        if (widget["name"] == "resetConfirmButton")
            at = std::to_string(widget["x"].get<double>()) + " " +
                 std::to_string(widget["y"].get<double>());
    // The position stays empty if the button was not listed, and the down and up commands below
    // would then have no coordinates.
    ASSERT_FALSE(at.empty()) << look.answers[0]["widgets"].dump();
    // A credit other than zero makes the reset visible: it must survive the short hold and be 0
    // once the menu is back.
    menu.query("UPDATE configuration SET value = '4321' WHERE name = 'credit'");

    // A short hold does nothing; a hold of three seconds leaves for the reset.
    const Menu::Run reset =
        menu.drive(overlay + "down " + at + "\nwait 1000\nup " + at + "\nwait 500\nstate\ndown " +
                   at + "\nwait 3100\nup " + at + "\nuntil scene app.pages.reset 5000\nstate\n" +
                   "until scene app.pages.menu 30000\nuntil ready true 10000\n"
                   "state\n");
    ASSERT_EQ(reset.outcome.status, 0) << reset.outcome.err;
    // The states come after the short hold, on the reset scene, and on the title again. The second
    // is only counted; reaching that scene is left to the script's wait.
    ASSERT_EQ(reset.answers.size(), 3u);
    EXPECT_EQ(reset.answers[0]["scene"], "app.pages.menu");
    EXPECT_EQ(reset.answers[0]["credit"], 4321);
    EXPECT_EQ(reset.answers[2]["page"], 1);
    EXPECT_EQ(reset.answers[2]["credit"], 0);
    EXPECT_EQ(reset.answers[2]["missing"], nlohmann::json::array());
}

TEST(MenuJourney, EveryPageFindsAllItsFilesAndTextsInEveryLanguage) {
    // Two swipes left and two right end on the level the page opened with, so playButton can be
    // pressed there. The only state is asked for at the end, inside the run, so its "missing" list
    // has to answer for the whole walk.
    const std::string script =
        AT_TITLE + "press optionsButton\n" + reach(2) + "press resetSwitch\nwait 1000\n" +
        "press resetCancelButton\nwait 1000\npress optionsButton\n" + reach(1) +
        "press playButton\n" + reach(3) + "swipe left\nwait 800\nswipe left\nwait 800\n" +
        "swipe right\nwait 800\nswipe right\nwait 800\n" +
        "press playButton\nuntil page 4 5000\nwait 500\n" +
        "until scene app.pages.game 10000\nwait 2000\nstate\n";
    for (const char* language : {"en", "it", "es", "fr"}) {
        SCOPED_TRACE(language);
        const Menu menu;
        const Menu::Run run = menu.drive(script, {"--language", language});
        ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_EQ(run.answers[0]["missing"], nlohmann::json::array());
    }
}

} // namespace
} // namespace wobbletrek::journeys
