/*
 * Checks purchases at two levels: the platform store by itself, with a listener collecting its
 * transactions, and then the game's store from the fixture, which credits the player and writes
 * the database. A purchase opens an alert, the answer picks a button, and the runtime is settled
 * before the outcome is read. Each test builds its own save, so receipts, credit and statistics do
 * not carry over between tests.
 */
#include "save_fixture.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

#include <set>

namespace wobbletrek {
namespace {

namespace p = parameters;
using testing::SaveFixture;

// Keeps the transactions in the order they arrive, so a test can compare receipts by position or
// look at the latest with back().
struct Heard : Owner {
    InAppStore::TransactionListener listener() {
        return guarded([this](const StoreTransaction& t) { transactions.push_back(t); });
    }
    std::vector<StoreTransaction> transactions;
};

TEST(SandboxStore, ConfirmsWithoutChargingAndIssuesUniqueReceipts) {
    SaveFixture save;
    InAppStore store{save.runtime, save.files,      save.alerts,
                     save.clock,   DeviceKind::ios, InAppStore::coinPacks()};
    EXPECT_FALSE(store.available(StoreKind::google));
    Heard heard;
    store.init(StoreKind::apple, heard.listener());
    std::set<std::string> receipts;
    // The same product each time, so receipts cannot differ merely through the product name.
    for (int n = 0; n < 3; ++n) {
        store.purchase({"com.mossquay.wobbletrek.inapp.consumable.pack07"});
        const auto alert = save.alerts.open();
        ASSERT_TRUE(alert);
        EXPECT_NE(alert->text.find("no money is charged"), std::string::npos);
        save.alerts.answer(1);
        save.runtime.settle();
    }
    ASSERT_EQ(heard.transactions.size(), 3u);
    for (const auto& t : heard.transactions) {
        EXPECT_EQ(t.state, TransactionState::purchased);
        receipts.insert(t.receipt);
    }
    // The set drops duplicates, so three entries mean three different receipts.
    EXPECT_EQ(receipts.size(), 3u);

    store.purchase({"com.mossquay.wobbletrek.inapp.consumable.pack01"});
    // The second button declines. The listener still hears of it, as a cancelled transaction.
    save.alerts.answer(2);
    save.runtime.settle();
    EXPECT_EQ(heard.transactions.back().state, TransactionState::cancelled);
}

TEST(SandboxStore, DeliversWhatWasNotFinishedAtTheNextStart) {
    SaveFixture save;
    // Declared outside the block so that it outlives the first store, and its receipts can be
    // compared after the restart.
    Heard first;
    {
        // Leaving the block destroys this store, which stands for the game closing. The next one
        // is built over the same files, so what was not finished can be found there.
        InAppStore store{save.runtime, save.files,          save.alerts,
                         save.clock,   DeviceKind::android, InAppStore::coinPacks()};
        store.init(StoreKind::google, first.listener());
        for (int n = 0; n < 2; ++n) {
            store.purchase({"com.mossquay.wobbletrek.inapp.consumable.pack02"});
            save.alerts.answer(1);
            save.runtime.settle();
        }
        ASSERT_EQ(first.transactions.size(), 2u);
        // Only the first of the two is finished, so exactly the second must come back.
        store.finishTransaction(first.transactions[0]);
    }
    InAppStore again{save.runtime, save.files,          save.alerts,
                     save.clock,   DeviceKind::android, InAppStore::coinPacks()};
    Heard second;
    again.init(StoreKind::google, second.listener());
    // Nothing has been bought from the new store yet; starting it is enough to deliver the
    // leftover transaction.
    save.runtime.settle();
    ASSERT_EQ(second.transactions.size(), 1u);
    EXPECT_EQ(second.transactions[0].receipt, first.transactions[1].receipt);

    // A new purchase after the restart does not repeat an old receipt.
    again.purchase({"com.mossquay.wobbletrek.inapp.consumable.pack02"});
    save.alerts.answer(1);
    save.runtime.settle();
    ASSERT_EQ(second.transactions.size(), 2u);
    EXPECT_NE(second.transactions[1].receipt, first.transactions[0].receipt);
    EXPECT_NE(second.transactions[1].receipt, first.transactions[1].receipt);
}

TEST(CoinPacks, AReceiptIsCreditedOnceAndFinishedEachTime) {
    SaveFixture save;
    int redraws = 0;
    Owner menu;
    save.store.setPurchaseCallback(menu.guarded([&] { ++redraws; }));
    save.store.purchase(p::STORE_COIN_PACK3);
    save.alerts.answer(1);
    save.runtime.settle();
    EXPECT_EQ(save.gamestate.getCredit(), 155000);
    EXPECT_EQ(save.told.bells, 1);
    EXPECT_EQ(redraws, 1);
    // Nothing is left for a next start to deliver again.
    EXPECT_TRUE(save.platformStore.unfinished().empty());
    const auto rows = save.database.query("SELECT * FROM inapp");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("state")), "purchased");
    // The attempt is counted as a statistic of its own, beside the row in the inapp table.
    EXPECT_EQ(save.gamestate.getStatistics().at("purchase_attempt").amount, 1);
}

TEST(CoinPacks, APurchaseThatIsNotACoinPackDoesNothing) {
    SaveFixture save;
    save.store.purchase(p::STORE_POWERS_MAXI_STAR);
    EXPECT_FALSE(save.alerts.open());
    // The entry must be absent, not merely zero: the purchase is turned away before it counts as
    // an attempt.
    EXPECT_FALSE(save.gamestate.getStatistics().contains("purchase_attempt"));
}

TEST(CoinPacks, WithoutAStoreThePlayerIsTold) {
    // The desktop device has no store to buy from, so the alert comes directly from the purchase
    // call, with no settling needed.
    SaveFixture save{DeviceKind::desktop};
    save.store.purchase(p::STORE_COIN_PACK1);
    ASSERT_TRUE(save.alerts.open());
    EXPECT_EQ(save.alerts.open()->title, "Store Not Available");
}

} // namespace
} // namespace wobbletrek
