// The store's rules, and the store page inside a menu scene over a booted game.
#include "../fixture.h"
#include "scenes/boot/steps.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/menu/store_page.h"
#include "scenes/menu/title_page.h"
#include "scenes/names.h"
#include "shell/parameters.h"
#include "widgets/button.h"
#include "widgets/slider.h"

#include <gtest/gtest.h>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

// A block shows less than the item's state. Unlocked, owned, selected and full all look available,
// while an item that can be bought still looks locked: the status tells whether the player has it,
// not whether he can pay.
TEST(StoreRules, ItemStatesGiveBlockStates) {
    for (int state : {p::ST_UNLOCKED, p::ST_OWNED, p::ST_SELECTED, p::ST_FULL})
        EXPECT_EQ(blockStatusOf(state), BlockStatus::available) << state;
    EXPECT_EQ(blockStatusOf(p::ST_UNAVAILABLE), BlockStatus::unavailable);
    for (int state : {p::ST_LOCKED, p::ST_BUYABLE, p::ST_INAPP})
        EXPECT_EQ(blockStatusOf(state), BlockStatus::locked) << state;
}

TEST(StoreRules, TiersTellTheirKindStackAndLevel) {
    const auto nitroLife = powerTier(p::STORE_POWERS_NITRO_LIFE);
    ASSERT_TRUE(nitroLife);
    // The level is one above the tier, so Nitro Life, tier 4, gives level 5. The unlocking test
    // below relies on the same scale: the Maxi star brings the star power to 2.
    EXPECT_EQ(nitroLife->kind, "life");
    EXPECT_EQ(nitroLife->stack, 3);
    EXPECT_EQ(nitroLife->tier, 4);
    EXPECT_EQ(nitroLife->level, 5);
    EXPECT_EQ(powerTier(p::STORE_POWERS_MAXI_CLOAK)->level, 2);
    // Sky modes and bonuses belong to no stack of tiers, so they give an empty result.
    EXPECT_FALSE(powerTier(p::STORE_POWERS_DAYNIGHTSIM));
    EXPECT_FALSE(powerTier(p::STORE_BONUS_SAVINGBOOST));
    // Invisible Start waits for a cloak tier.
    EXPECT_EQ(tabItems(StoreTab::bonus, false).size(), 4u);
    EXPECT_EQ(tabItems(StoreTab::bonus, true)[3], p::STORE_BONUS_INVISIBLESTART);
}

TEST(StoreRules, BadgesCountByTabAndTheMostWinsTheEarlierOnATie) {
    const std::vector<int> ids{p::STORE_POWERS_DAYNIGHTSIM, p::STORE_POWERS_MAXI_STAR,
                               p::STORE_PILOTS_AGNES,       p::STORE_PILOTS_FRED,
                               p::STORE_BONUS_FASTREPAIR,   p::STORE_BONUS_INVISIBLESTART,
                               p::STORE_BONUS_MAGNETICSTART};
    // The sky modes count for no tab.
    EXPECT_EQ(tabCounts(ids), (std::array<int, 3>{1, 2, 3}));
    struct Row {
        // An empty count takes its tab out of the choice, while a count of 0 stays in. So a lone 0
        // for the pilots wins over two empty counts, three zeros give the first tab, and three
        // empty counts give no tab. With 1, 2 and 2 the pilots win as the earlier of the two.
        std::vector<std::optional<int>> counts;
        std::optional<StoreTab> best;
    };
    const std::vector<Row> rows{
        {{1, 2, 2}, StoreTab::pilots},
        {{0, 0, 0}, StoreTab::powers},
        {{std::nullopt, 0, std::nullopt}, StoreTab::pilots},
        {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
        {{0, 1, 3}, StoreTab::bonus},
    };
    for (const Row& row : rows)
        EXPECT_EQ(maxBuyable(row.counts), row.best);
}

TEST(StoreRules, StatBarsAndSavingsAsTheBlocksShowThem) {
    // The bar shows the value plus 5, held between 0.5 and 15: -2 gives 3, while -4.5 and -9 both
    // stop at 0.5 and 12 stops at 15. The lower limit keeps a sliver of the bar in view.
    for (auto [value, units] : std::vector<std::pair<double, double>>{
             {0, 5}, {2, 7}, {-2, 3}, {-4.5, 0.5}, {-9, 0.5}, {10, 15}, {12, 15}})
        EXPECT_EQ(statBarUnits(value), units) << value;
    // The saving is a fraction, shown as a rounded percentage. Small ones keep steps of five, so
    // 6.6 percent shows 5 and 9.9 shows 10, but 54.4 shows 50 and not 55. A negative saving shows
    // 0.
    for (auto [saving, shown] : std::vector<std::pair<double, int>>{{0, 0},
                                                                    {0.066, 5},
                                                                    {0.099, 10},
                                                                    {0.214, 20},
                                                                    {0.544, 50},
                                                                    {0.998, 100},
                                                                    {2.032, 200},
                                                                    {-0.1, 0}})
        EXPECT_EQ(savingPercent(saving), shown) << saving;
}

// Unlike the other page tests, these use the real menu scene, reached through the director, so
// page changes and their transitions actually run. Each open() starts a game again and overwrites
// both pointers; references taken from an earlier call must not be used after it.
class StorePageTest : public testing_scenes::ScenesTest {
protected:
    StorePage& open(DeviceKind device, long long credit, bool dealsDone = false) {
        Services& s = start(device);
        const BootFacts facts{.firstInstall = true};
        for (const BootStep& step : startupSteps(s, facts))
            step.run();
        // The credit is set before the menu scene is entered, so the first choice of tab and the
        // first badges are worked out from it.
        s.gamestate.setCredit(credit);
        if (dealsDone) {
            s.database.exec("UPDATE social SET status = 1");
            // The statement changes only the table, so the social service has to read it again
            // before the menu asks it for deals.
            s.social.reload();
        }
        services = &s;
        s.director.changeScene(scenes::MENU);
        engine().runtime().settle();
        runFor(100);
        scene = dynamic_cast<MenuScene*>(s.director.current());
        return *dynamic_cast<StorePage*>(scene->page(PageId::store));
    }

    void enterStore() {
        scene->changeScene(target::STORE);
        runFor(3000);
        // A failed ASSERT returns only from this helper, so the test that called it still goes on.
        // GoogleTest also requires such a helper to return void.
        ASSERT_EQ(scene->currentPage(), PageId::store);
    }

    Services* services = nullptr;
    MenuScene* scene = nullptr;
};

TEST_F(StorePageTest, AndroidHasThreeTabsAndIgnoresTheCoinsTab) {
    StorePage& page = open(DeviceKind::android, 0);
    EXPECT_EQ(page.tabs().count(), 3);
    EXPECT_EQ(page.slider(StoreTab::coins), nullptr);
    const auto before = page.tabs().selected();
    // Android has no slider behind this tab, so the call must leave the selection where it was
    // instead of moving to an empty tab.
    page.selectTab(StoreTab::coins);
    EXPECT_EQ(page.tabs().selected(), before);
    EXPECT_FALSE(page.tabs().badgeShown(StoreTab::coins));
}

TEST_F(StorePageTest, ACreditChangeAwayFromTheStoreSelectsTheTabWithMostToBuy) {
    StorePage& page = open(DeviceKind::ios, 0);
    // With no coins only the free pilot counts.
    EXPECT_EQ(page.tabs().selected(), StoreTab::pilots);
    EXPECT_FALSE(page.tabs().badgeShown(StoreTab::powers));
    services->gamestate.setCredit(1000000);
    // Setting the credit directly does not go through the scene, so this call passes the change
    // on, as a deal does after it has paid.
    scene->coinsUpdate();
    EXPECT_EQ(page.tabs().buyable(StoreTab::powers), 5) << "one tier of each power";
    EXPECT_EQ(page.tabs().selected(), StoreTab::powers);
    EXPECT_TRUE(page.tabs().badgeShown(StoreTab::powers));

    // On the store page a credit change leaves the tab alone.
    enterStore();
    page.selectTab(StoreTab::bonus);
    // With no coins the rule for other pages would move to the pilots, as it did at the start of
    // this test. Staying on the bonus tab therefore shows that the rule is held back here. Only
    // the slider of the selected tab may be enabled.
    services->gamestate.setCredit(0);
    scene->coinsUpdate();
    EXPECT_EQ(page.tabs().selected(), StoreTab::bonus);
    EXPECT_TRUE(page.slider(StoreTab::bonus)->isEnabled());
    EXPECT_FALSE(page.slider(StoreTab::powers)->isEnabled());
}

TEST_F(StorePageTest, TheTitleTakesItsConnectButtonAlongToTheStoreAndBack) {
    StorePage& page = open(DeviceKind::ios, 0);
    auto* title = dynamic_cast<TitlePage*>(scene->page(PageId::title));
    ASSERT_TRUE(title && title->connectButton()) << "a player who never logged in";
    Button& connect = *title->connectButton();
    // The resting height is noted before the first page change, because both later checks measure
    // against it: one scene height further down at the store, and back home at the title.
    const double home = connect.getY();
    enterStore();
    // Left behind, it would stand over the store's description line.
    EXPECT_NEAR(connect.getY(), home + scene->height(), 0.5);
    scene->changeScene(page.backTarget());
    runFor(3000);
    ASSERT_EQ(scene->currentPage(), PageId::title);
    EXPECT_NEAR(connect.getY(), home, 0.5);
}

TEST_F(StorePageTest, UnlockingATierMovesTheStackOnOnlyWhenConfirmedAndPaid) {
    StorePage& page = open(DeviceKind::ios, 5000);
    enterStore();
    page.selectTab(StoreTab::powers);
    Alerts& alerts = services->engine.alerts();

    page.confirmUnlockItem(p::STORE_POWERS_MAXI_STAR);
    ASSERT_TRUE(alerts.open());
    // The first button declines and the second confirms. confirmUnlockItem() itself only asks, so
    // the credit must be untouched after this answer.
    alerts.answer(1);
    runFor(100);
    EXPECT_EQ(services->gamestate.getCredit(), 5000) << "the first button changes nothing";

    page.confirmUnlockItem(p::STORE_POWERS_MAXI_STAR);
    alerts.answer(2);
    runFor(1000);
    // The 5000 coins given at the start pay for exactly this tier, which also leaves nothing for
    // the attempt on the next one further down.
    EXPECT_EQ(services->gamestate.getCredit(), 0);
    EXPECT_EQ(services->gamestate.getItemPower("star"), 2);
    // A stack keeps one block for all its tiers. Once the first is bought, the next takes its
    // place at position 1, so the block is locked again and not available.
    EXPECT_EQ(page.slider(StoreTab::powers)->blockStatus(1), BlockStatus::locked)
        << "the POWER tier stands there now";
    EXPECT_TRUE(page.slider(StoreTab::powers)->isEnabled()) << "enabled again after the bounce";

    // Without the coins the store refuses, and the block stays as it was.
    page.confirmUnlockItem(p::STORE_POWERS_POWER_STAR);
    alerts.answer(2);
    runFor(1000);
    EXPECT_EQ(services->gamestate.getItemPower("star"), 2);
}

TEST_F(StorePageTest, TheLastUnitOfABonusTurnsItsBlockFull) {
    StorePage& page = open(DeviceKind::ios, 1000000);
    enterStore();
    page.selectTab(StoreTab::bonus);
    Alerts& alerts = services->engine.alerts();
    for (int unit = 1; unit <= p::MAX_CONSUMABLE; ++unit) {
        // The block must still look locked before every purchase, the last one included. Only when
        // the amount reaches MAX_CONSUMABLE does the state become full, which the block shows as
        // available.
        EXPECT_EQ(page.slider(StoreTab::bonus)->blockStatus(1), BlockStatus::locked) << unit;
        page.confirmBuyItem(p::STORE_BONUS_SAVINGBOOST);
        alerts.answer(2);
        // Each purchase gets a second to finish before the next one is asked for, since the slider
        // is disabled during the bounce.
        runFor(1000);
        EXPECT_EQ(services->gamestate.getBonusAmount(p::STORE_BONUS_SAVINGBOOST), unit);
    }
    EXPECT_EQ(page.slider(StoreTab::bonus)->blockStatus(1), BlockStatus::available);
}

TEST_F(StorePageTest, SelectingAPilotIsKeptInTheSettings) {
    StorePage& page = open(DeviceKind::ios, 1000000);
    enterStore();
    page.selectTab(StoreTab::pilots);
    // The pilot is bought first, because selecting is a separate step that needs a pilot the
    // player has.
    page.confirmUnlockItem(p::STORE_PILOTS_AGNES);
    services->engine.alerts().answer(2);
    runFor(1000);
    page.selectPilot(p::STORE_PILOTS_AGNES);
    runFor(1000);
    EXPECT_EQ(services->gamestate.getSelectedPilot(), 2);
    // Reading the table shows that the choice outlives the running game. The value is stored as
    // text, so the pilot number 2 comes back as a string.
    const auto rows =
        services->database.query("SELECT value FROM configuration WHERE name = 'selected_pilot'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("value")), "2");
}

TEST_F(StorePageTest, TheStoreComesIntoViewWhileItsOpenerLeaves) {
    // Each opener's exit and the store's arrival run side by side: the store is ready once its
    // slowest element has arrived and the fade-in of its controls (250 ms) is over.
    StorePage& page = open(DeviceKind::ios, 0);
    const auto readyWithin = [this](std::string_view target, Millis most) {
        scene->changeScene(target);
        runFor(most);
        // Both conditions are needed: the page must be the current one and its buttons must
        // already take presses. The result is kept before the extra wait, so a late arrival cannot
        // pass as a timely one.
        const bool ready = scene->currentPage() == PageId::store && scene->buttons().isEnabled();
        // A late store still arrives, so that the next leg starts from the store at rest.
        runFor(2000);
        return ready;
    };
    // The limit adds the slowest arrival, the fade-in and 100 ms of slack: 1200 + 250 + 100 = 1550
    // ms. Coming back from the social page allows 1400 for the arrival, 1750 ms in all.
    EXPECT_TRUE(readyWithin(target::STORE, 1200 + 250 + 100)) << "from the title";
    // These heights are taken after the first opening has come to rest. Comparing them after two
    // more openings would reveal an element that drifts a little on each trip.
    const double tabsHome = page.tabs().getY(), backHome = page.backButton().getY();
    scene->changeScene(page.backTarget());
    runFor(3000);
    scene->changeScene(target::LEVELS);
    runFor(3000);
    ASSERT_EQ(scene->currentPage(), PageId::levels);
    EXPECT_TRUE(readyWithin(target::STORE, 1200 + 250 + 100)) << "from the level page";
    EXPECT_EQ(page.tabs().selected(), StoreTab::coins);
    scene->changeScene(target::SOCIAL);
    runFor(3000);
    ASSERT_EQ(scene->currentPage(), PageId::social);
    EXPECT_TRUE(readyWithin(target::STORE, 1400 + 250 + 100)) << "back from the social page";
    // Every element stands where the first opening put it.
    EXPECT_NEAR(page.tabs().getY(), tabsHome, 0.5);
    EXPECT_NEAR(page.backButton().getY(), backHome, 0.5);
}

TEST_F(StorePageTest, FreeCoinsLeadToTheDealsOrSayThereAreNone) {
    StorePage& offering = open(DeviceKind::ios, 0);
    enterStore();
    offering.freeCoins();
    runFor(3000);
    EXPECT_FALSE(services->engine.alerts().open());
    EXPECT_EQ(scene->currentPage(), PageId::social);

    // The second half starts a new game whose deals are all marked done. With nothing to offer,
    // the same button opens an alert, keeps the store on screen and leaves its buttons enabled.
    StorePage& page = open(DeviceKind::ios, 0, true);
    enterStore();
    page.freeCoins();
    EXPECT_TRUE(services->engine.alerts().open());
    EXPECT_TRUE(scene->buttons().isEnabled());
    EXPECT_EQ(scene->currentPage(), PageId::store);
}

} // namespace
} // namespace wobbletrek::menu
