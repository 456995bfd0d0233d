/*
 * Checks what the store charges, refuses and records, from the price of one item to whole chains
 * of prerequisites. The buying tests set a credit in the game state, let the store unlock or buy,
 * and compare the credit left, the saved rows, the posts told and the achievement percentages.
 * Store and game state work on the same save, so a purchase must show in both. The last tests put
 * broken chains, prices and credits into that save and expect refusals or clamped values.
 */
#include "save_fixture.h"
#include "shell/parameters.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>

namespace wobbletrek {
namespace {

namespace p = parameters;
using testing::SaveFixture;

// The descriptor is an optional that is dereferenced unchecked, so id must be one the store knows.
double price(SaveFixture& save, int id) {
    return save.store.getItemDescriptor(id)->price;
}

TEST(StorePrices, ChainOverTheLockedPrerequisites) {
    SaveFixture save;
    // With the first tier owned, the nitro star costs its own 50000 plus the locked 30000 and
    // 15000, 95000 in all. The 5000 of the owned tier is left out of the sum, though that tier
    // still reports it as its own price.
    ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_MAXI_STAR, true));
    EXPECT_EQ(price(save, p::STORE_POWERS_NITRO_STAR), 50000 + 30000 + 15000);
    EXPECT_EQ(price(save, p::STORE_POWERS_POWER_STAR), 15000);
    EXPECT_EQ(price(save, p::STORE_POWERS_MAXI_STAR), 5000);
    EXPECT_EQ(price(save, p::STORE_POWERS_LOCALWEATHER), 35000);
    EXPECT_EQ(save.gamestate.getItemPower("star"), 2);
}

TEST(StorePrices, CoinPacksSaveAgainstTheFirst) {
    SaveFixture save;
    // The first pack is the yardstick, hence its saving of 0; the others are fractions, compared
    // to within 0.001. The loop counts up from STORE_COIN_PACK1, so the seven pack ids have to
    // stay consecutive.
    const double savings[] = {0, 0.066, 0.099, 0.214, 0.544, 0.998, 2.032};
    for (int n = 0; n < 7; ++n) {
        const auto pack = save.store.getItemDescriptor(p::STORE_COIN_PACK1 + n).value();
        EXPECT_NEAR(pack.saving, savings[n], 0.001) << n;
        EXPECT_EQ(pack.status, p::ST_INAPP);
    }
    EXPECT_EQ(save.store.getProductPrice(103).text, "3.99 $");
    EXPECT_EQ(save.store.getProductPrice(21).text, "0 $");
}

TEST(StorePrices, LevelsChargeEachLockedLevelUpToTheOneBought) {
    SaveFixture save;
    save.gamestate.setUnlockedLevels(2);
    // Levels 3, 4 and 5 are still locked and cost 100000 together. A level already unlocked costs
    // 0, which differs from the nullopt that 0 and 16 get for having no price at all.
    EXPECT_EQ(save.store.getLevelPrice(5), 100000);
    EXPECT_EQ(save.store.getLevelPrice(2), 0);
    EXPECT_EQ(save.store.getLevelPrice(0), std::nullopt);
    EXPECT_EQ(save.store.getLevelPrice(16), std::nullopt);
}

TEST(StorePrices, InvisibleStartWaitsForACloak) {
    SaveFixture save;
    EXPECT_EQ(save.store.getItemDescriptor(p::STORE_BONUS_INVISIBLESTART)->status,
              p::ST_UNAVAILABLE);
    // A granted cloak is enough to lift the bonus from unavailable to buyable; the bonus itself is
    // not bought here.
    ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_MAXI_CLOAK, true));
    EXPECT_EQ(save.store.getItemDescriptor(p::STORE_BONUS_INVISIBLESTART)->status, p::ST_BUYABLE);
    EXPECT_EQ(save.status(p::STORE_BONUS_INVISIBLESTART), p::ST_BUYABLE);
}

TEST(StoreUnlock, TheWholeLockedChainIsBoughtAtOnce) {
    SaveFixture save;
    ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_MAXI_STAR, true));
    save.gamestate.setCredit(std::int64_t{100000});
    // The grant above may have told posts of its own, and the count of three below is meant for
    // the purchase alone.
    save.told.posts.clear();

    ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_NITRO_STAR));
    // Unlocking tells other kinds of post as well, so those are dropped before the posts are
    // counted and indexed.
    std::erase_if(save.told.posts,
                  [](const SocialPost& post) { return post.target != "me/wobbletrek:unlock"; });
    // The three missing tiers cost 95000 of the 100000, in one charge for one call.
    EXPECT_EQ(save.gamestate.getCredit(), 5000);
    EXPECT_EQ(save.row("credit"), "5000");
    for (const int id : {22, 23, 24})
        EXPECT_EQ(save.status(id), p::ST_OWNED) << id;
    ASSERT_EQ(save.told.posts.size(), 3u);
    EXPECT_EQ(save.told.posts[0].parameters.at("power"),
              save.store.getItemDescriptor(23)->facebook_id);
    EXPECT_EQ(save.told.posts[2].parameters.at("power"),
              save.store.getItemDescriptor(24)->facebook_id);
    EXPECT_EQ(save.percent("starpower"), 100);
    EXPECT_EQ(save.percent("shopping"), 100);
    EXPECT_EQ(save.percent("empowered"), 80);
    // The granted tier had brought the power to 2; three more tiers add one step each and end at
    // 5.
    EXPECT_EQ(save.gamestate.getItemPower("star"), 5);
    EXPECT_TRUE(save.gamestate.getStatistics().contains("store_22"));
}

TEST(StoreUnlock, AFreeGrantSkipsTheChargeAndThePurchaseAchievements) {
    SaveFixture save;
    ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_LOCALWEATHER, true));
    // The credit was 0 from the start, so the grant succeeds without asking for money, and its
    // prerequisite becomes owned along with it.
    EXPECT_EQ(save.gamestate.getCredit(), 0);
    EXPECT_EQ(save.status(p::STORE_POWERS_DAYNIGHTSIM), p::ST_OWNED);
    EXPECT_EQ(save.gamestate.getSimulationLevel(), p::SIMULATION_WEATHER);
    EXPECT_EQ(save.row("simulation_selected"), "2");
    // The sun of the new mode needs a fresh fix, not a place stored before.
    EXPECT_EQ(save.forgottenPositions, 1);
    EXPECT_EQ(save.percent("shopping"), 0);

    // Refusals come back as false. The weather mode is already owned by now, and the credit is
    // still 0.
    EXPECT_FALSE(save.store.unlockItem(p::STORE_POWERS_LOCALWEATHER));
    EXPECT_FALSE(save.store.unlockItem(p::STORE_PILOTS_ZIBBO));
    EXPECT_FALSE(save.store.unlockItem(p::STORE_BONUS_SAVINGBOOST));
}

TEST(StoreUnlock, APilotJoinsTheTeam) {
    SaveFixture save;
    // A credit equal to the price is enough: 5000 pays for the pilot and leaves 0.
    save.gamestate.setCredit(std::int64_t{5000});
    ASSERT_TRUE(save.store.unlockItem(p::STORE_PILOTS_RUDI));
    EXPECT_EQ(save.gamestate.getUnlockedPilots(), (std::vector<int>{1, 4}));
    EXPECT_EQ(save.percent("twolittlebirds"), 100);
    EXPECT_EQ(save.gamestate.getCredit(), 0);
}

TEST(StoreBuy, SavingBoostsCostThreeTimesMoreEachAndFillUp) {
    SaveFixture save;
    save.gamestate.setCredit(std::int64_t{10000});
    ASSERT_TRUE(save.store.buyItem(p::STORE_BONUS_SAVINGBOOST));
    EXPECT_EQ(save.gamestate.getCredit(), 9500);
    // The price grows with the boosts held: 500 for the first, 500 * 3 = 1500 for the second, 1500
    // * 3 = 4500 for the third. The three come to 6500 and leave 3500 of the 10000.
    EXPECT_EQ(price(save, p::STORE_BONUS_SAVINGBOOST), 1500);
    ASSERT_TRUE(save.store.buyItem(p::STORE_BONUS_SAVINGBOOST));
    ASSERT_TRUE(save.store.buyItem(p::STORE_BONUS_SAVINGBOOST));
    EXPECT_EQ(save.gamestate.getCredit(), 10000 - 500 - 1500 - 4500);
    // Three boosts fill the stock, and from then on the status is ST_FULL and a further purchase
    // is refused.
    EXPECT_EQ(save.store.getItemDescriptor(p::STORE_BONUS_SAVINGBOOST)->status, p::ST_FULL);
    EXPECT_EQ(save.row("saving_boost"), "3");
    EXPECT_FALSE(save.store.buyItem(p::STORE_BONUS_SAVINGBOOST));
}

TEST(StoreLevels, BuyingALevelUnlocksEveryOneBeforeIt) {
    SaveFixture save;
    save.gamestate.setUnlockedLevels(2);
    // One coin short of the 100000 for levels 3 to 5. The refusal must take nothing, not even the
    // price of the levels the credit would cover.
    save.gamestate.setCredit(std::int64_t{99999});
    EXPECT_FALSE(save.store.unlockLevel(5));
    EXPECT_EQ(save.gamestate.getCredit(), 99999);

    save.gamestate.setCredit(std::int64_t{100000});
    ASSERT_TRUE(save.store.unlockLevel(5));
    EXPECT_EQ(save.gamestate.getCredit(), 0);
    EXPECT_EQ(save.gamestate.getUnlockedLevels(), 5);
    // Five rows are open, the two from before and the three bought, while the statistic counts
    // just the three. The posts start with level 3, the lowest one bought.
    EXPECT_EQ(save.database.query("SELECT * FROM levels_status WHERE status = 1").size(), 5u);
    EXPECT_EQ(save.gamestate.getStatistics().at("level_unlocked").amount, 3);
    ASSERT_EQ(save.told.posts.size(), 3u);
    EXPECT_EQ(save.told.posts[0].parameters.at("level"),
              save.store.getLevelDescriptor(3)->facebook_id);
}

TEST(StoreBuyable, OnlyTheFirstLockedTierIsOffered) {
    SaveFixture save;
    // The credit is ample so that a missing item is missing because of its locked prerequisite,
    // not its price.
    save.gamestate.setCredit(std::int64_t{1'000'000});
    bool maxi = false;
    for (const auto& item : save.store.getBuyableItems()) {
        EXPECT_NE(item.id, p::STORE_POWERS_POWER_STAR);
        EXPECT_NE(item.status, p::ST_INAPP);
        maxi = maxi || item.id == p::STORE_POWERS_MAXI_STAR;
    }
    // Without this flag an empty list would pass the loop above unnoticed.
    EXPECT_TRUE(maxi);
}

TEST(StoreDamaged, EndlessChainsAndPricesBeyondAnyCreditAreNotForSaleAndSaidOnce) {
    SaveFixture save;
    // A placeholder can stand for a value but not for a column, so the column name is formatted
    // into the statement and the value and id are bound.
    const auto set = [&](std::string_view column, std::int64_t value, int id) {
        save.database.exec(fmt::format("UPDATE store SET {} = ? WHERE id = ?", column),
                           {value, std::int64_t{id}});
    };
    // The star's tiers come round to themselves; the shield's first two need each other.
    set("depend", p::STORE_POWERS_NITRO_STAR, p::STORE_POWERS_MAXI_STAR);
    set("depend", p::STORE_POWERS_POWER_SHIELD, p::STORE_POWERS_MAXI_SHIELD);
    set("price", std::numeric_limits<std::int64_t>::max(), p::STORE_PILOTS_AGNES);
    set("price", std::numeric_limits<std::int64_t>::min(), p::STORE_POWERS_MAXI_MAGNET);
    set("price", std::numeric_limits<std::int64_t>::min(), p::STORE_BONUS_FASTREPAIR);
    // These prices sit at both ends of the 64-bit range: adding to the largest would overflow, and
    // charging a negative one would raise the credit. Level 3 lies on the way to level 5, so its
    // price spoils that sum too.
    save.database.exec("UPDATE levels SET price = ? WHERE world_id = 1 AND level_id = 3",
                       {std::numeric_limits<std::int64_t>::min()});
    // The rows were changed directly in the database, so the store has to start again and take
    // them in before anything is checked.
    save.store.init();
    save.store.update();
    // With the fullest purse allowed, a refusal below cannot come from a lack of credit.
    save.gamestate.setCredit(MAX_CREDIT);

    for (const int id :
         {p::STORE_POWERS_MAXI_STAR, p::STORE_POWERS_NITRO_STAR, p::STORE_POWERS_MAXI_SHIELD,
          p::STORE_PILOTS_AGNES, p::STORE_POWERS_MAXI_MAGNET}) {
        EXPECT_FALSE(save.store.unlockItem(id)) << id;
        EXPECT_EQ(save.status(id), p::ST_LOCKED) << id;
    }
    EXPECT_FALSE(save.store.buyItem(p::STORE_BONUS_FASTREPAIR));
    EXPECT_EQ(save.store.getLevelPrice(5), std::nullopt);
    EXPECT_FALSE(save.store.unlockLevel(5));
    EXPECT_EQ(save.gamestate.getCredit(), MAX_CREDIT);
    for (const auto& item : save.store.getBuyableItems()) {
        EXPECT_NE(item.id, p::STORE_POWERS_MAXI_STAR);
        EXPECT_NE(item.id, p::STORE_PILOTS_AGNES);
    }
    // The rest of the store sells as before; a grant still reaches the end of a damaged chain.
    EXPECT_TRUE(save.store.unlockItem(p::STORE_POWERS_MAXI_CLOAK));
    EXPECT_TRUE(save.store.unlockItem(p::STORE_POWERS_POWER_SHIELD, true));

    // Several items and calls run into the same damage, yet the first and last position of each
    // message must coincide, which means it was logged exactly once.
    const std::string said = save.errors.str();
    for (const std::string_view line : {"go round in a loop", "beyond any credit"}) {
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << "said once: " << said;
    }
}

TEST(StoreDamaged, ACreditBeyondAnyPlayStaysWithinBounds) {
    SaveFixture save;
    // setCredit clamps to the range from 0 to MAX_CREDIT, and the saved row gets the clamped value
    // too.
    save.gamestate.setCredit(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(save.gamestate.getCredit(), MAX_CREDIT);
    EXPECT_EQ(save.row("credit"), std::to_string(MAX_CREDIT));
    save.gamestate.setCredit(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(save.gamestate.getCredit(), 0);
    // A coin pack on a full purse keeps the purse full and the receipt.
    save.gamestate.setCredit(MAX_CREDIT);
    save.store.purchase(p::STORE_COIN_PACK7);
    // The purchase waits on an alert, so it has to be open before it is answered, and the runtime
    // has to settle before the credit is read.
    ASSERT_TRUE(save.alerts.open());
    save.alerts.answer(1);
    save.runtime.settle();
    EXPECT_EQ(save.gamestate.getCredit(), MAX_CREDIT);
}

} // namespace
} // namespace wobbletrek
