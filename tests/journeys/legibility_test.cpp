// Every page of the menu, and the run's pause and results pages, read at a glance: in each of the
// four languages every text stands out from what lies behind it by 3:1 or more, no two texts touch,
// and every switch of the options uncovers the colour of its own state.
#include "journeys/prepared_save.h"
#include "journeys/sandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

/// Shown for long enough, and then measured.
struct Walk {
    std::string script;
    std::vector<std::string> pages;

    void step(const std::string& line) { script += line + "\n"; }
    void page(const std::string& name, int wait = 1500) {
        step("wait " + std::to_string(wait));
        step("legibility");
        pages.push_back(name);
    }
    void ready(int page) {
        step("until page " + std::to_string(page) + " 8000");
        step("until ready true 8000");
    }
};

/// A returning player short of coins, with the day's reward due: every page, in the order a
/// player meets them. The advert that may come before a run closes by its mark in the corner.
Walk everyPage(double contentWidth) {
    Walk w;
    w.step("until scene app.pages.menu 20000");
    w.step("wait 2500");
    w.page("daily", 500);
    w.step("tap 100 100");
    w.page("daily collected", 300);
    w.step("until ready true 8000");
    w.page("title");
    w.step("press optionsButton");
    w.ready(2);
    w.page("options", 500);
    w.step("press resetSwitch");
    w.page("reset", 1000);
    w.step("press resetCancelButton");
    w.step("wait 1000");
    w.step("press optionsButton");
    w.ready(1);
    w.step("press playButton");
    w.ready(3);
    w.page("levels");
    w.step("swipe left");
    w.page("a locked level");
    w.step("swipe left");
    w.step("swipe left");
    w.step("swipe left");
    w.page("a later level");
    w.step("press levelsBackButton");
    w.ready(1);
    w.step("press storeButton");
    w.ready(5);
    for (const char* tab : {"powers", "pilots", "bonus"}) {
        w.step(std::string("press ") + tab + "Tab");
        w.page(std::string("store ") + tab);
        w.step("swipe left");
        w.page(std::string("store ") + tab + ", next block");
    }
    w.step("press freeButton");
    w.ready(6);
    w.page("social");
    w.step("swipe left");
    w.page("social, next block");
    w.step("press socialBackButton");
    w.ready(5);
    w.step("press storeBackButton");
    w.ready(1);
    w.step("press leaderboardButton");
    w.ready(7);
    w.page("leaderboard scores");
    w.step("press leaderboardRanksTab");
    w.page("leaderboard ranks");
    w.step("press leaderboardAchievementsTab");
    w.page("leaderboard achievements");
    w.step("press leaderboardCloseButton");
    w.ready(1);
    w.step("press playButton");
    w.ready(3);
    // Back to the first level, which is open.
    for (int k = 0; k < 4; ++k) {
        w.step("swipe right");
        w.step("wait 600");
    }
    w.step("press playButton");
    w.step("until page 4 5000");
    w.page("loading", 200);
    w.step("wait 1500");
    w.step("tap " + std::to_string(contentWidth - 38) + " 38");
    w.step("until scene app.pages.game 20000");
    w.step("until ready true 10000");
    w.step("wait 1500");
    w.step("press pauseButton");
    w.page("pause", 800);
    w.step("press resumeButton");
    w.step("wait 1500");
    w.step("fly 120000 idle");
    w.step("until phase gameover 20000");
    w.page("results", 6000);
    return w;
}

/// A phone's store adds the coin packs.
Walk coinPacks() {
    Walk w;
    w.step("until scene app.pages.menu 20000");
    w.step("wait 2500");
    w.step("tap 100 100");
    w.step("until ready true 8000");
    w.step("press storeButton");
    w.ready(5);
    w.step("press coinsTab");
    w.page("coin packs");
    w.step("swipe left");
    w.page("coin packs, next block");
    return w;
}

const std::string SHORT_OF_COINS = "UPDATE configuration SET value = '0' WHERE name = 'tutorial';"
                                   "UPDATE configuration SET value = '0' WHERE name = 'credit';";

/// The driver's answers that are JSON, whatever their kind.
std::vector<nlohmann::json> lines(const std::string& out) {
    std::vector<nlohmann::json> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("{") || line.starts_with("["))
            found.push_back(nlohmann::json::parse(line));
    return found;
}

class EveryPage : public testing::TestWithParam<const char*> {
protected:
    /// Walks over a fresh save in the language of the test; the measures, page by page.
    std::vector<nlohmann::json> walk(const Walk& w, const std::string& device) {
        const PreparedSave save(scratch_, device, SHORT_OF_COINS);
        const Outcome done =
            run({DRIVE_PROGRAM, "--data", save.data().string(), "--device", device, "--language",
                 GetParam(), "--settings", sandbox_.settings().string(), "--seed", "7", "--date",
                 TODAY, scratch_.write(device + "-walk", w.script).string()},
                scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(done.status, 0) << done.err;
        return lines(done.out);
    }

    static void expectLegible(const Walk& w, const std::vector<nlohmann::json>& measures) {
        ASSERT_EQ(measures.size(), w.pages.size());
        for (std::size_t k = 0; k < measures.size(); ++k) {
            SCOPED_TRACE(w.pages[k]);
            const nlohmann::json& page = measures[k];
            ASSERT_FALSE(page["texts"].empty()) << "a page with words";
            for (const nlohmann::json& text : page["texts"]) {
                if (!text["dimmed"].get<bool>()) {
                    EXPECT_GE(text["contrast"].get<double>(), 3.0) << text["text"];
                }
            }
            EXPECT_EQ(page["overlaps"], nlohmann::json::array());
        }
    }

    Scratch scratch_;
    Sandbox sandbox_{scratch_};
};

TEST_P(EveryPage, EveryTextStandsOutAndNoneTouchesAnother) {
    ASSERT_NE(sandbox_.port(), 0);
    // The driver's screen is 1280 by 720: the content is 320 high and 568.9 wide.
    const Walk desktop = everyPage(320.0 * 1280 / 720);
    expectLegible(desktop, walk(desktop, "desktop"));
    const Walk phone = coinPacks();
    expectLegible(phone, walk(phone, "ios"));
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryPage, testing::Values("en", "fr", "it", "es"));

/// Green with the tick, or berry with the cross.
bool green(const nlohmann::json& rgb) {
    return rgb[1].get<int>() - rgb[0].get<int>() > 30;
}
bool red(const nlohmann::json& rgb) {
    return rgb[0].get<int>() - rgb[1].get<int>() > 30;
}

TEST(SwitchJourney, EverySwitchUncoversTheColourOfItsState) {
    const Scratch scratch;
    // Both sky modes bought and neither chosen, reminders on and the tutorial seen.
    const PreparedSave save(scratch, "switches",
                            returningPlayer() + configurationRow("reminders", "1") +
                                "REPLACE INTO configuration (name, value) VALUES "
                                "('simulation', '2'), ('simulation_selected', '0');");
    // The lever covers one half of its switch; the other half says on (green, left) or off
    // (berry, right). Each switch is looked at just either side of its centre, clear of the tick
    // and the cross, before and after a tap on each but the reset, which asks first.
    const std::vector<std::string> names{"daynightSwitch", "weatherSwitch", "remindersSwitch",
                                         "tutorialSwitch", "resetSwitch"};
    const Outcome first = save.fly("until scene app.pages.menu 20000\nuntil ready true 8000\n"
                                   "press optionsButton\nuntil page 2 5000\nuntil ready true "
                                   "5000\nwait 500\nstate\n");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<nlohmann::json> opened = lines(first.out);
    ASSERT_EQ(opened.size(), 1u);
    std::map<std::string, std::pair<double, double>> at;
    for (const nlohmann::json& widget : opened[0]["widgets"])
        at[widget["name"]] = {widget["x"].get<double>(), widget["y"].get<double>()};
    for (const std::string& name : names)
        ASSERT_TRUE(at.contains(name)) << name;

    std::string look;
    for (const std::string& name : names)
        look += "pixel " + std::to_string(at[name].first - 5) + " " +
                std::to_string(at[name].second) + "\npixel " + std::to_string(at[name].first + 5) +
                " " + std::to_string(at[name].second) + "\n";
    const Outcome done =
        save.fly("until scene app.pages.menu 20000\nuntil ready true 8000\npress optionsButton\n"
                 "until page 2 5000\nuntil ready true 5000\nwait 500\n" +
                 look + "press daynightSwitch\nwait 500\npress weatherSwitch\nwait 500\n" +
                 "press remindersSwitch\nwait 500\npress tutorialSwitch\nwait 500\n" + look);
    ASSERT_EQ(done.status, 0) << done.err;
    const std::vector<nlohmann::json> seen = lines(done.out);
    ASSERT_EQ(seen.size(), 4 * names.size());

    // Before: the sky modes off, reminders on, the tutorial seen (off), the reset off. After the
    // taps, each the other way round but the reset, as the save says.
    const std::map<std::string, std::pair<bool, bool>> states{
        {"daynightSwitch", {false, true}},  {"weatherSwitch", {false, true}},
        {"remindersSwitch", {true, false}}, {"tutorialSwitch", {false, true}},
        {"resetSwitch", {false, false}},
    };
    std::size_t k = 0;
    for (const bool after : {false, true})
        for (const std::string& name : names) {
            SCOPED_TRACE(name + (after ? " after the taps" : " before"));
            const nlohmann::json& left = seen[k++];
            const nlohmann::json& right = seen[k++];
            const bool on = after ? states.at(name).second : states.at(name).first;
            if (on)
                EXPECT_TRUE(green(left)) << left;
            else
                EXPECT_TRUE(red(right)) << right;
        }
    EXPECT_EQ(configuration(save.data(), "simulation_selected"), "2");
    EXPECT_EQ(configuration(save.data(), "reminders"), "0");
    EXPECT_EQ(configuration(save.data(), "tutorial"), "1");
}

} // namespace
} // namespace wobbletrek::journeys
