#include "engine/core/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace wobbletrek {
namespace {

TEST(Background, AResultIsTakenOnceAndAKeyNeverAskedForGivesNone) {
    Background<std::string> work;
    std::atomic<int> runs = 0;
    work.ask("a", [&] { return std::to_string(++runs); });
    // Asked again under the same key, the first job stands.
    work.ask("a", [&] { return std::string("again"); });
    EXPECT_EQ(work.take("a"), "1");
    EXPECT_EQ(work.take("a"), std::nullopt);
    EXPECT_EQ(work.take("never"), std::nullopt);
    EXPECT_EQ(runs, 1);
}

TEST(Background, TakingWaitsForTheJobUnderWayAndDoesAQueuedOneItself) {
    Background<std::thread::id> work;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    work.ask("slow", [released] {
        released.wait();
        return std::this_thread::get_id();
    });
    work.ask("queued", [] { return std::this_thread::get_id(); });
    // The second job waits behind the first, so the taker does it on its own thread.
    EXPECT_EQ(work.take("queued"), std::this_thread::get_id());
    auto taken = std::async(std::launch::async, [&] { return work.take("slow"); });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    const auto slow = taken.get();
    ASSERT_TRUE(slow);
    EXPECT_NE(*slow, std::this_thread::get_id());
}

TEST(Background, KeepsOnlyTheNewestResultsThatNobodyTook) {
    Background<int> work(2);
    for (int i = 1; i <= 3; ++i)
        work.ask(std::to_string(i), [i] { return i; });
    // The oldest goes when the third is done.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (work.asked("1") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(work.asked("1"));
    EXPECT_EQ(work.take("2"), 2);
    EXPECT_EQ(work.take("3"), 3);
    // A dropped result is asked for afresh.
    work.ask("1", [] { return 10; });
    EXPECT_EQ(work.take("1"), 10);
}

TEST(Background, GoingAwayWithJobsQueuedDropsThem) {
    std::atomic<int> runs = 0;
    {
        Background<int> work;
        std::promise<void> release;
        auto released = release.get_future().share();
        work.ask("first", [&, released] {
            released.wait();
            return ++runs;
        });
        for (int i = 0; i < 5; ++i)
            work.ask(std::to_string(i), [&] { return ++runs; });
        // The promise goes first, broken, which lets the first job end.
    }
    EXPECT_LE(runs, 1);
}

} // namespace
} // namespace wobbletrek
