/*
 * Checks when the daily reward is due, what it pays and what it leaves in the save. DailyReward
 * takes its last time and its day count from two configuration rows at init, compares them with
 * the server time held in `now`, and on collect pays the game state, moves both rows on and
 * reports an event. As that state lives in the rows, a second DailyReward over the same database
 * carries on where the first stopped, which the tests use as a restart.
 */
#include "fixture.h"
#include "rewards/daily.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

class DailyTest : public ::testing::Test, protected testing::RewardsFixture {
protected:
    // Stands for a start of the game: init reads the rows, so a test that alters them does so
    // before calling this. Every instance shares the fixture's `now` and `events`.
    DailyReward fresh() {
        DailyReward daily(database, serverClock(), recorder());
        daily.init();
        return daily;
    }
};

constexpr UnixSeconds T = 1'780'000'000;

TEST_F(DailyTest, NothingIsDueUntilTheServerTimeHasCome) {
    auto daily = fresh();
    EXPECT_EQ(row("daily_reward_time"), "0");
    EXPECT_EQ(row("daily_reward_count"), "1");
    // `now` is still empty, so no server time is known, and a stored time of 0 alone does not make
    // the reward due.
    EXPECT_FALSE(daily.isDailyReward());
    EXPECT_FALSE(daily.collect(gamestate));
    now = T;
    EXPECT_TRUE(daily.isDailyReward());
    const auto credit = gamestate.getCredit();
    EXPECT_EQ(daily.collect(gamestate), 100);
    EXPECT_EQ(gamestate.getCredit(), credit + 100);
    EXPECT_EQ(row("credit"), std::to_string(credit + 100));
    // The event names the day just paid, 1, while the count row already holds the next one, 2.
    EXPECT_EQ(events, (std::vector<std::string>{"daily_reward:1"}));
    EXPECT_EQ(row("daily_reward_time"), std::to_string(T));
    EXPECT_EQ(row("daily_reward_count"), "2");
}

TEST_F(DailyTest, TheNextDayComesAfterADayAndLapsesAfterTwo) {
    struct Case {
        UnixSeconds after;
        bool due;
        int countAfterCheck;
    };
    fresh(); // writes the rows
    // Both limits are tested to the second: exactly a day is too early, exactly DAILY_LAPSE is
    // still in time, and one second more drops the count from 2 to 1.
    for (const auto& c : std::vector<Case>{{DAILY_DAY, false, 2},
                                           {DAILY_DAY + 1, true, 2},
                                           {DAILY_LAPSE, true, 2},
                                           {DAILY_LAPSE + 1, false, 1},
                                           // A collection ahead of the server's clock.
                                           {-DAILY_LAPSE, false, 2},
                                           {-DAILY_LAPSE - 1, false, 1},
                                           {-80'000'000'000, false, 1}}) {
        // The check itself may write a lapse, so both rows are set anew for each case.
        database.exec("UPDATE configuration SET value = ? WHERE name = 'daily_reward_time'",
                      {std::to_string(T)});
        database.exec("UPDATE configuration SET value = '2' WHERE name = 'daily_reward_count'");
        auto daily = fresh();
        now = T + c.after;
        // This call has to come before count(), because the check is what resets a lapsed streak.
        EXPECT_EQ(daily.isDailyReward(), c.due) << c.after;
        EXPECT_EQ(daily.count(), c.countAfterCheck) << c.after;
        if (c.countAfterCheck == 1) {
            // The lapse was written, and the next check finds day 1 due.
            EXPECT_EQ(fresh().count(), 1);
            EXPECT_TRUE(daily.isDailyReward());
            EXPECT_EQ(daily.amount(), 100);
        }
    }
}

TEST_F(DailyTest, TheStreakRunsFiveDaysAndStartsAgain) {
    auto daily = fresh();
    std::vector<std::int64_t> paid;
    for (int day = 0; day < 6; ++day) {
        // Each step lies a day and ten seconds after the last, past the wait and well within the
        // lapse.
        now = T + day * (DAILY_DAY + 10);
        paid.push_back(daily.collect(gamestate).value_or(-1));
    }
    EXPECT_EQ(paid, (std::vector<std::int64_t>{100, 500, 1000, 5000, 10000, 100}));
    EXPECT_EQ(events.back(), "daily_reward:1");
    EXPECT_EQ(events[4], "daily_reward:5") << "the day collected, not the next";
    EXPECT_FALSE(daily.collect(gamestate)) << "once a day";
}

TEST_F(DailyTest, ACollectionThatFailsToSaveKeepsNothingOfIt) {
    auto daily = fresh();
    now = T;
    gamestate.setCredit(7);
    int failures = 0;
    // The gate lets failing - 1 writes through and refuses the rest, so each round breaks the
    // collection one write later, until one goes through and ends the loop.
    for (int failing = 1; failing < 20; ++failing) {
        failWritesFrom(failing);
        const auto paid = daily.collect(gamestate);
        failWritesFrom(0);
        if (paid)
            break;
        ++failures;
        EXPECT_EQ(gamestate.getCredit(), 7) << failing;
        EXPECT_EQ(row("credit"), "7") << failing;
        EXPECT_EQ(row("daily_reward_time"), "0") << failing;
        EXPECT_EQ(row("daily_reward_count"), "1") << failing;
        EXPECT_EQ(daily.count(), 1) << failing;
        EXPECT_TRUE(daily.isDailyReward()) << failing;
    }
    EXPECT_GE(failures, 3) << "both rows and the credit";
    EXPECT_EQ(gamestate.getCredit(), 107);
    EXPECT_EQ(fresh().count(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"daily_reward:1"})) << "told once, when kept";
}

TEST_F(DailyTest, DamagedRowsStartAFreshStreakAndResetMakesItDue) {
    database.exec("UPDATE configuration SET value = 'x' WHERE name = 'daily_reward_time'");
    database.exec("UPDATE configuration SET value = '9' WHERE name = 'daily_reward_count'");
    auto daily = fresh();
    // Neither the text 'x' nor the count 9, past the five days of a streak, is taken over.
    EXPECT_EQ(daily.count(), 1);
    now = T;
    daily.collect(gamestate);
    daily.reset();
    EXPECT_EQ(row("daily_reward_time"), "0");
    EXPECT_EQ(row("daily_reward_count"), "1");
    // `now` has not moved since the collection, so it is the reset that makes the reward due
    // again.
    EXPECT_TRUE(daily.isDailyReward());
}

} // namespace
} // namespace wobbletrek
