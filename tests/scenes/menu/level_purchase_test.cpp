/*
 * Buys levels against a save made for the test and checks that the level, its price and its gifts
 * are kept together or not at all. levelGifts() works out the gifts, buyLevel() carries out the
 * purchase, and the results are read both from the database and from the game state and store in
 * memory, since the two have to agree. One test repeats a purchase with the failing write moved
 * one further each time.
 */
#include "progress/save_fixture.h"
#include "scenes/menu/level_page.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;
using testing::SaveFixture;
using testing::saveText;
using testing::WriteFault;

constexpr long long CREDIT = 1'000'000;

// Ties a purchase to one fixture's database, state and store, so what it changes can be read back
// from that same fixture.
LevelPurchase access(SaveFixture& save) {
    return {save.database, save.gamestate, save.store};
}

// Counts in the database itself and not in the game state, which could be right in memory while
// the save is wrong.
int unlockedInSave(SaveFixture& save) {
    const auto rows = save.database.query(
        "SELECT COUNT(*) AS n FROM levels_status WHERE world_id = 1 AND status = 1");
    return static_cast<int>(std::get<std::int64_t>(rows.at(0).at("n")));
}

TEST(LevelPurchase, KeepsTheLevelItsPriceAndItsGiftsTogether) {
    SaveFixture save;
    save.gamestate.setCredit(CREDIT);
    const long long price = save.store.getLevelPrice(5).value();
    const LevelGifts gifts = levelGifts(5, 1, 0);
    // Level 5 has to bring both gifts, or the checks of them below would have nothing to show.
    ASSERT_TRUE(gifts.maxInFlight && gifts.skyItem);
    ASSERT_TRUE(buyLevel(5, gifts, access(save)));

    EXPECT_EQ(save.row("credit"), std::to_string(CREDIT - price));
    // From level 1, buying level 5 opens the levels between as well, so five are open.
    EXPECT_EQ(unlockedInSave(save), 5);
    EXPECT_EQ(save.row("max_in_flight"), "2");
    EXPECT_EQ(save.status(p::STORE_POWERS_LOCALWEATHER), p::ST_OWNED);
    EXPECT_EQ(save.gamestate.getCredit(), CREDIT - price);
    EXPECT_EQ(save.gamestate.getUnlockedLevels(), 5);
    EXPECT_EQ(save.gamestate.getMaxInFlight(), 2);
    EXPECT_EQ(save.gamestate.getSimulationLevel(), p::SIMULATION_WEATHER);
}

TEST(LevelPurchase, TellsOfTheLevelsFirstThenOfTheSkyModeGift) {
    SaveFixture save;
    save.gamestate.setCredit(CREDIT);
    const LevelGifts gifts = levelGifts(3, 1, 0);
    ASSERT_EQ(gifts.skyItem, p::STORE_POWERS_DAYNIGHTSIM);
    ASSERT_TRUE(buyLevel(3, gifts, access(save)));

    std::vector<std::string> posted;
    for (const SocialPost& post : save.told.posts)
        for (const auto& [name, value] : post.parameters)
            posted.push_back(name + " " + value);
    const auto level = [&](int n) {
        return "level " + save.store.getLevelDescriptor(n)->facebook_id;
    };
    ASSERT_EQ(posted.size(), 3u);
    // Going from level 1 to 3 opens two levels, and each is told in rising order before the gift.
    EXPECT_EQ(posted[0], level(2));
    EXPECT_EQ(posted[1], level(3));
    EXPECT_TRUE(posted[2].ends_with(
        " " + save.store.getItemDescriptor(p::STORE_POWERS_DAYNIGHTSIM)->facebook_id))
        << posted[2];
    EXPECT_EQ(save.status(p::STORE_POWERS_DAYNIGHTSIM), p::ST_OWNED);
}

TEST(LevelPurchase, AFailedWriteAnywhereKeepsNothingOfIt) {
    int failures = 0;
    // Every round starts from a new save and lets the writes fail from number failing on. The loop
    // ends with the first purchase that succeeds, so it covers each write without knowing how many
    // there are.
    for (int failing = 1;; ++failing) {
        SaveFixture save;
        save.gamestate.setCredit(CREDIT);
        const std::string before = saveText(save.database);
        const long long price = save.store.getLevelPrice(5).value();
        bool bought = false;
        {
            WriteFault fault(save.database);
            fault.failFrom = failing;
            bought = buyLevel(5, levelGifts(5, 1, 0), access(save));
        }
        // The gate is cleared before the save is read again and compared.
        save.database.setGate({});
        if (bought)
            break; // the commit is behind this write
        ++failures;
        EXPECT_EQ(saveText(save.database), before) << "write " << failing;
        EXPECT_TRUE(save.told.posts.empty()) << "nothing is told of a purchase undone: " << failing;
        EXPECT_EQ(save.gamestate.getCredit(), CREDIT) << failing;
        EXPECT_EQ(save.gamestate.getUnlockedLevels(), 1) << failing;
        EXPECT_EQ(save.gamestate.getMaxInFlight(), 1) << failing;
        EXPECT_EQ(save.gamestate.getSimulationLevel(), 0) << failing;
        EXPECT_EQ(save.gamestate.getSimulationSelected(), 0) << failing;
        EXPECT_EQ(save.store.getItemDescriptor(p::STORE_POWERS_LOCALWEATHER)->status, p::ST_LOCKED)
            << failing;
        EXPECT_EQ(save.store.getLevelPrice(5), price) << failing;
        // Ends the loop if a purchase never succeeds.
        ASSERT_LT(failing, 100);
    }
    EXPECT_GE(failures, 4) << "the team, the sky modes, the levels and the credit";
}

TEST(LevelPurchase, ALevelTheCreditDoesNotCoverWritesNothing) {
    SaveFixture save;
    save.gamestate.setCredit(0);
    const std::string before = saveText(save.database);
    // The gifts are asked for too, and must not be given when the level is refused.
    EXPECT_FALSE(buyLevel(5, levelGifts(5, 1, 0), access(save)));
    EXPECT_EQ(saveText(save.database), before);
    EXPECT_EQ(save.gamestate.getMaxInFlight(), 1);
    EXPECT_EQ(save.gamestate.getSimulationLevel(), 0);
}

} // namespace
} // namespace wobbletrek::menu
