// Journeys through the store: one of each kind bought by pressing the blocks' buttons, kept in the
// save and shown again after a restart.
#include "journeys/process.h"
#include "journeys/states.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace wobbletrek::journeys {
namespace {

const std::string AT_STORE = "until scene app.pages.menu 20000\nuntil ready true 5000\n"
                             "press storeButton\nuntil page 5 5000\nuntil ready true 5000\n";
/// Presses a button of the current block and confirms the purchase in the alert that follows.
std::string buy(const std::string& button, int confirm) {
    return "press " + button + "\nwait 300\nanswer " + std::to_string(confirm) +
           "\nwait 1200\nuntil ready true 5000\n";
}

class Shop {
public:
    struct Run {
        Outcome outcome;
        std::vector<nlohmann::json> answers;
    };

    /// With `log` the game's log lines come out among the answers.
    Run drive(const std::string& script, const std::string& device, bool log = false) const {
        std::vector<std::string> words{DRIVE_PROGRAM, "--data", data().string(), "--device",
                                       device,        "--size", "1280x720"};
        if (log)
            words.push_back("--log");
        words.push_back(scratch_.write("script", script));
        Run done{.outcome = run(words, scratch_.path(), {"DISPLAY", "WAYLAND_DISPLAY"})};
        done.answers = answers(done.outcome.out);
        return done;
    }

    std::filesystem::path data() const { return scratch_.path() / "data"; }

    /// The first column of every row the statement answers, as text.
    std::vector<std::string> sql(const std::string& statement) const {
        return saveColumn(data() / "db.sqlite", statement);
    }
    std::string one(const std::string& statement) const {
        const auto values = sql(statement);
        return values.empty() ? "" : values.front();
    }
    std::string setting(const std::string& name) const {
        return one("SELECT value FROM configuration WHERE name = '" + name + "'");
    }
    std::string status(int id) const {
        return one("SELECT status FROM store_status WHERE id = " + std::to_string(id));
    }

private:
    Scratch scratch_;
};

bool shows(const nlohmann::json& state, const std::string& text) {
    const auto& texts = state["texts"];
    return std::ranges::find(texts, nlohmann::json(text)) != texts.end();
}

bool offers(const nlohmann::json& state, const std::string& name) {
    return std::ranges::any_of(
        state["widgets"], [&](const nlohmann::json& widget) { return widget["name"] == name; });
}

TEST(StoreJourney, APowerTierAPilotABonusAndACoinPackStayBoughtAfterARestart) {
    const Shop shop;
    ASSERT_EQ(shop.drive("until scene app.pages.menu 20000\n", "ios").outcome.status, 0);
    shop.sql("UPDATE configuration SET value = '20000' WHERE name = 'credit'");

    // The sandbox store asks with "Buy" first; the game's own confirmation has it second.
    const std::string script = AT_STORE + "press powersTab\nwait 300\n" + buy("unlockButton", 2) +
                               "press pilotsTab\nwait 300\nswipe left\nwait 800\n" +
                               buy("unlockButton", 2) + "press selectButton\nwait 1200\n" +
                               "press bonusTab\nwait 300\n" + buy("buyButton", 2) +
                               "press coinsTab\nwait 300\n" + buy("buyButton", 1) + "state\n";
    const Shop::Run bought = shop.drive(script, "ios");
    ASSERT_EQ(bought.outcome.status, 0) << bought.outcome.err;
    ASSERT_EQ(bought.answers.size(), 1u);
    // 20000 less the Maxi Star's 5000, Agnes' 5000 and a Saving Boost's 500, plus the small pack.
    EXPECT_EQ(bought.answers[0]["credit"], 44500);
    EXPECT_EQ(bought.answers[0]["missing"], nlohmann::json::array());

    EXPECT_EQ(shop.setting("credit"), "44500");
    EXPECT_EQ(shop.status(21), "6") << "Maxi Star owned";
    EXPECT_EQ(shop.status(202), "6") << "Agnes owned";
    EXPECT_EQ(shop.setting("selected_pilot"), "2");
    EXPECT_EQ(shop.setting("saving_boost"), "1");
    EXPECT_EQ(shop.one("SELECT COUNT(*) FROM inapp"), "1") << "the receipt is kept";

    // After a restart the store shows the same: the star stack has moved on to its next tier,
    // and Zibbo, no longer the one selected, can be selected again.
    const Shop::Run again = shop.drive(AT_STORE + "press powersTab\nwait 300\nstate\n"
                                                  "press pilotsTab\nwait 300\nstate\n",
                                       "ios");
    ASSERT_EQ(again.outcome.status, 0) << again.outcome.err;
    ASSERT_EQ(again.answers.size(), 2u);
    EXPECT_EQ(again.answers[0]["credit"], 44500);
    EXPECT_TRUE(shows(again.answers[0], "Power Star"));
    EXPECT_FALSE(shows(again.answers[0], "Maxi Star"));
    EXPECT_TRUE(offers(again.answers[1], "selectButton"));

    // The next run flies with the star the store sold.
    const Shop::Run flight = shop.drive("until scene app.pages.menu 20000\nuntil ready true 5000\n"
                                        "press playButton\nuntil page 3 5000\n"
                                        "until ready true 5000\npress playButton\n"
                                        "until scene app.pages.game 10000\n",
                                        "ios", true);
    ASSERT_EQ(flight.outcome.status, 0) << flight.outcome.err;
    EXPECT_NE(flight.outcome.out.find("POWER LEVEL star -> 2"), std::string::npos);
    EXPECT_NE(flight.outcome.out.find("POWER LEVEL shield -> 1"), std::string::npos);
}

TEST(StoreJourney, OnAndroidTheBarHasNoCoinsTabAndTheBackButtonLeadsHome) {
    const Shop shop;
    const Shop::Run run =
        shop.drive(AT_STORE + "press powersTab\nwait 300\nstate\npress storeBackButton\n"
                              "until page 1 5000\nuntil ready true 5000\nstate\n",
                   "android");
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    ASSERT_EQ(run.answers.size(), 2u);
    for (const char* tab : {"powersTab", "pilotsTab", "bonusTab"})
        EXPECT_TRUE(offers(run.answers[0], tab)) << tab;
    EXPECT_FALSE(offers(run.answers[0], "coinsTab"));
    // Short of coins, Android offers one way to more coins and no store button.
    EXPECT_TRUE(offers(run.answers[0], "moreCoinsButton"));
    EXPECT_FALSE(offers(run.answers[0], "coinsStoreButton"));
    EXPECT_TRUE(offers(run.answers[1], "storeButton"));
}

} // namespace
} // namespace wobbletrek::journeys
