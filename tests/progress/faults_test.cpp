// A save that fails at any write of a purchase holds the state before it or the state after it.
#include "save_fixture.h"
#include "shell/parameters.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

namespace p = parameters;
using testing::SaveFixture;
using testing::WriteFault;

// Buying the last of these changes the status of the three together, so a mixture of owned and
// locked would show a purchase cut in half.
constexpr int NITRO_CHAIN[] = {p::STORE_POWERS_POWER_STAR, p::STORE_POWERS_ULTRA_STAR,
                               p::STORE_POWERS_NITRO_STAR};

/// Every write from the n-th on fails, for n = 1, 2, ... until the action runs whole.
template <class Setup, class Act, class Check>
void failEachWrite(Setup setup, Act act, Check check) {
    for (int n = 1;; ++n) {
        SCOPED_TRACE("writes fail from number " + std::to_string(n));
        // A new save for each round, so that the damage of one fault cannot reach the next.
        SaveFixture save;
        setup(save);
        // Placed after the setup, whose writes must neither fail nor be counted.
        WriteFault fault(save.database);
        fault.failFrom = n;
        act(save);
        // The action ran whole when it made fewer than n writes. With four writes, rounds 1 to 4
        // fail somewhere and round 5 sees 4 < 5, which ends the loop.
        const bool whole = fault.writes < n;
        save.database.setGate({});
        check(save, whole);
        EXPECT_TRUE(save.database.query("PRAGMA integrity_check").size() == 1);
        // The limit stops the loop at round 41 should the action never run whole.
        if (whole || n > 40)
            break;
    }
}

TEST(Faults, AnUnlockIsKeptWholeOrNotAtAll) {
    failEachWrite(
        [](SaveFixture& save) {
            ASSERT_TRUE(save.store.unlockItem(p::STORE_POWERS_MAXI_STAR, true));
            // The purchase costs 95000, so the credit ends at 5000 or stays at 100000.
            save.gamestate.setCredit(std::int64_t{100000});
        },
        [](SaveFixture& save) { save.store.unlockItem(p::STORE_POWERS_NITRO_STAR); },
        [](SaveFixture& save, bool whole) {
            // The stored credit decides which of the two states is expected; the other rows and
            // the state in memory must then agree with it.
            const bool bought = save.row("credit") == "5000";
            // Without this a balance between the two would pass as not bought.
            if (!bought) {
                EXPECT_EQ(save.row("credit"), "100000");
            }
            EXPECT_EQ(save.gamestate.getCredit(), bought ? 5000 : 100000);
            const int expected = bought ? p::ST_OWNED : p::ST_LOCKED;
            for (const int id : NITRO_CHAIN) {
                EXPECT_EQ(save.status(id), expected) << id;
                EXPECT_EQ(save.store.getItemDescriptor(id)->status, expected) << id;
            }
            // A round without a failed write must have bought the items; otherwise a store that
            // refuses each purchase would pass.
            EXPECT_TRUE(!whole || bought);
        });
}

TEST(Faults, ABonusIsKeptWholeOrNotAtAll) {
    failEachWrite([](SaveFixture& save) { save.gamestate.setCredit(std::int64_t{1500}); },
                  [](SaveFixture& save) { save.store.buyItem(p::STORE_BONUS_FASTREPAIR); },
                  [](SaveFixture& save, bool whole) {
                      // The bonus costs 1000: a credit of 1500 becomes 500 in the same step that
                      // raises the count from 0 to 1.
                      const bool bought = save.row("credit") == "500";
                      if (!bought) {
                          EXPECT_EQ(save.row("credit"), "1500");
                      }
                      EXPECT_EQ(save.row("fast_repair"), bought ? "1" : "0");
                      EXPECT_EQ(save.gamestate.getBonusAmount(p::STORE_BONUS_FASTREPAIR),
                                bought ? 1 : 0);
                      EXPECT_EQ(save.gamestate.getCredit(), bought ? 500 : 1500);
                      EXPECT_TRUE(!whole || bought);
                  });
}

TEST(Faults, ALevelIsKeptWholeOrNotAtAll) {
    failEachWrite(
        [](SaveFixture& save) { save.gamestate.setCredit(std::int64_t{50000}); },
        [](SaveFixture& save) { save.store.unlockLevel(3); },
        [](SaveFixture& save, bool whole) {
            // Level 1 is open from the start and unlocking level 3 opens level 2 with it. The
            // count is therefore 3 or 1, and a 2 would mean that the rows were written in part.
            const auto unlocked =
                save.database.query("SELECT * FROM levels_status WHERE status = 1").size();
            const bool bought = save.row("credit") == "0";
            EXPECT_EQ(unlocked, bought ? 3u : 1u);
            EXPECT_EQ(save.gamestate.getCredit(), bought ? 0 : 50000);
            EXPECT_EQ(save.gamestate.getUnlockedLevels(), bought ? 3 : 1);
            EXPECT_TRUE(!whole || bought);
        });
}

/// Buys the third pack through the sandbox and confirms in its alert.
void buyPack(SaveFixture& save) {
    save.store.purchase(p::STORE_COIN_PACK3);
    // ASSERT_TRUE returns from this helper alone, not from the test, and it needs a function that
    // returns void.
    ASSERT_TRUE(save.alerts.open());
    save.alerts.answer(1);
    save.runtime.settle();
}

TEST(Faults, ACoinPackIsCreditedWithItsReceiptOrNotAtAll) {
    // Nothing to set up: the credit starts at 0 and the pack brings it to 155000.
    failEachWrite([](SaveFixture&) {}, buyPack,
                  [](SaveFixture& save, bool whole) {
                      const auto receipts = save.database.query("SELECT * FROM inapp").size();
                      const bool credited = save.row("credit") == "155000";
                      if (!credited) {
                          EXPECT_NE(save.row("credit"), "155000");
                      }
                      // A receipt without its coins, or coins without their receipt, fails here.
                      EXPECT_EQ(receipts, credited ? 1u : 0u);
                      EXPECT_EQ(save.gamestate.getCredit(), credited ? 155000 : 0);
                      // Only a recorded purchase is finished; the rest is delivered again.
                      EXPECT_EQ(save.platformStore.unfinished().size(), credited ? 0u : 1u);
                      EXPECT_TRUE(!whole || credited);
                  });
}

} // namespace
} // namespace wobbletrek
