/*
 * Drives the request queue, and the server time built on it, through simulated frames, so order
 * and spacing are measured in runtime milliseconds and nothing really waits. The fixture's
 * requests push a mark and the moment of their answer into one list, which the tests read after
 * running enough intervals for the queue to drain. The server time tests use that same queue and
 * judge the result by the value returned and the lines logged.
 */
#include "shell/netmanager.h"
#include "shell/time.h"
#include "support/network_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace wobbletrek {
namespace {

/// The queue over a network without hosts, which answers the server time from the clock and
/// refuses every other address: both answers come in the frame after a request leaves.
class NetManagerTest : public ::testing::Test, protected testing::NetworkRig<> {
protected:
    void frame() { runtime.runFrame(runtime.now() + FRAME_TIME); }
    // The end is fixed before the first step and only whole frames are run, so the runtime can
    // stop up to one frame past it.
    void runFor(Millis time) {
        const Millis end = runtime.now() + time;
        while (runtime.now() < end)
            frame();
    }
    /// A request whose answer notes the time it came.
    void queue(int mark) {
        net.request({.url = std::string(SERVER_TIME_PATH)},
                    owner.guarded([this, mark](const HttpResponse&) {
                        answers.push_back({mark, runtime.now()});
                    }));
    }

    Random random{7};
    NetManager net{runtime, network, random};
    Owner owner;
    std::vector<std::pair<int, Millis>> answers;
};

TEST(NetManagerInterval, IsDrawnOnceFromOneTwoOrThreeDispatchesASecond) {
    std::vector<double> seen;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Runtime runtime;
        Random random{seed};
        testing::ScratchFolder scratch;
        Folders folders{{scratch.path(), scratch.path(), scratch.path()}};
        VirtualClock clock{0, runtime};
        Settings settings;
        Network network{runtime, folders, clock, settings};
        // The queue is a temporary that ends with this statement; only the drawn number is kept.
        // The three values are 1000 / 1, 1000 / 2 and 1000 / 3 ms.
        const Millis interval = NetManager(runtime, network, random).interval();
        EXPECT_TRUE(interval == 1000 || interval == 500 || interval == 1000.0 / 3) << interval;
        if (std::ranges::find(seen, interval) == seen.end())
            seen.push_back(interval);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(NetManagerTest, RequestsLeaveInQueueOrderOneIntervalApart) {
    const Millis interval = net.interval();
    for (int mark = 1; mark <= 3; ++mark)
        queue(mark);
    EXPECT_EQ(net.queued(), 3);
    // One request leaves per interval, so three need at most three intervals; the fourth leaves
    // room for the last answer, which comes a frame after its request.
    runFor(4 * interval);
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].first, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_NEAR(answers[i].second - answers[i - 1].second, interval, FRAME_TIME);
        }
    }
    EXPECT_EQ(net.queued(), 0) << "what has left is dropped from the queue";
    EXPECT_EQ(net.inFlight(), 0) << "and what has been answered is forgotten";
}

TEST_F(NetManagerTest, AfterAQuietTimeARequestWaitsOnlyForTheNextCheck) {
    queue(0);
    runFor(10'000);
    ASSERT_EQ(answers.size(), 1u);
    // The checks go on in the quiet: the next one is at most an interval away.
    const Millis queuedAt = runtime.now();
    queue(1);
    // One interval reaches the next check, and the two frames cover a check that falls between
    // frames and the answer that follows a frame later.
    runFor(net.interval() + 2 * FRAME_TIME);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_LE(answers[1].second - queuedAt, net.interval() + 2 * FRAME_TIME);
}

TEST_F(NetManagerTest, IncompleteRequestsAreNeverQueuedAndCancelledOnesNeverAnswer) {
    // Four refusals, with one thing lacking in each: the callback, the address, the method and the
    // target file name. A refused call hands back nothing and leaves the queue empty.
    EXPECT_FALSE(net.request({.url = std::string(SERVER_TIME_PATH)}, {}));
    EXPECT_FALSE(net.request({.url = ""}, owner.guarded([] {})));
    EXPECT_FALSE(net.request({.method = "", .url = "/time.php"}, owner.guarded([] {})));
    EXPECT_FALSE(
        net.download({.url = "http://127.0.0.1:9/x"}, "", Folder::temporary, owner.guarded([] {})));
    EXPECT_EQ(net.queued(), 0);

    queue(1);
    // The network refuses this address, and a refusal is an answer too: were the request not
    // cancelled, mark 2 would appear in the list.
    const auto second = net.request({.url = "http://refused here"}, owner.guarded([this] {
        answers.push_back({2, 0});
    }));
    queue(3);
    ASSERT_TRUE(second);
    net.cancel(*second);
    runFor(4 * net.interval());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, 1);
    EXPECT_EQ(answers[1].first, 3);
}

TEST_F(NetManagerTest, ACallerThatIsGoneHearsNothingAndLeavesNothingBehind) {
    {
        // The owner ends with this block, while the request is still queued, and its guard then
        // keeps the callback from running.
        Owner gone;
        net.request({.url = std::string(SERVER_TIME_PATH)}, gone.guarded([this] {
            answers.push_back({1, 0});
        }));
    }
    runFor(2 * net.interval());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(net.inFlight(), 0);
    EXPECT_EQ(network.inFlight(), 0);
}

TEST(ServerTimeBody, OnlyAPlainDecimalTimeOfASuccessfulAnswerCounts) {
    struct Case {
        int status;
        const char* body;
        std::optional<UnixSeconds> time;
    };
    // The upper limit is inclusive: 253402300799 passes and one second more does not. A number too
    // long for 64 bits is refused rather than wrapped. Blanks around the digits are dropped, but
    // one between digits spoils the body.
    for (const Case& c : {
             Case{200, "1782043200", 1'782'043'200},
             Case{200, " 1782043200\r\n", 1'782'043'200},
             Case{204, "1", 1},
             Case{200, "253402300799", LATEST_SERVER_TIME},
             Case{200, "253402300800", std::nullopt},
             Case{200, "99999999999999999999999", std::nullopt},
             Case{200, "0", std::nullopt},
             Case{200, "", std::nullopt},
             Case{200, "-1782043200", std::nullopt},
             Case{200, "+1782043200", std::nullopt},
             Case{200, "1782043200.5", std::nullopt},
             Case{200, "1.7e9", std::nullopt},
             Case{200, "0x6A3B", std::nullopt},
             Case{200, "1782043200 1", std::nullopt},
             Case{200, "<html>1782043200</html>", std::nullopt},
             Case{404, "1782043200", std::nullopt},
             Case{500, "1782043200", std::nullopt},
             Case{302, "1782043200", std::nullopt},
         }) {
        EXPECT_EQ(parseServerTime({.status = c.status, .body = c.body}), c.time)
            << c.status << " '" << c.body << "'";
    }
    // The error flag outweighs a good status and a readable body.
    EXPECT_EQ(parseServerTime({.status = 200, .body = "1782043200", .isError = true}),
              std::nullopt);
}

/// Sets the process's time zone for one test.
class ZoneOverride {
public:
    explicit ZoneOverride(const char* zone) {
        // The old value is copied at once, since setenv may overwrite the string getenv points to.
        // An empty optional records that the variable was not set at all, so the destructor
        // removes it instead of leaving it blank.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneOverride() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(NetManagerTest, ServerTimeAnswersOnlyOnceTheServerHasAndAsksAgainUntilThen) {
    // POSIX counts the offset westward, so the minus means east. The object needs a name: a
    // temporary would put the old zone back before the next statement.
    const ZoneOverride zone("UTC-2"); // two hours east
    std::vector<std::string> lines;
    ServerTime time(runtime, net, clock, [&](std::string_view line) { lines.emplace_back(line); });
    runFor(5000);
    EXPECT_EQ(time.getTime(), std::nullopt);
    EXPECT_EQ(time.getTime(TimeForm::utc), std::nullopt);
    EXPECT_EQ(net.queued(), 2) << "each ask before the answer queues one more request";

    time.init();
    time.init();
    // The two init calls add a single request to the two already waiting.
    EXPECT_EQ(net.queued(), 3);
    runFor(4 * net.interval());
    const auto utc = time.getTime(TimeForm::utc);
    ASSERT_TRUE(utc);
    EXPECT_NEAR(static_cast<double>(*utc), static_cast<double>(clock.unixSeconds()), 1);
    EXPECT_EQ(*time.getTime(TimeForm::local) - *utc, 7200);
    const auto said = [&](std::string_view start) {
        return std::ranges::any_of(
            lines, [&](const std::string& line) { return line.starts_with(start); });
    };
    // The prefix leaves out the last two digits, so a time from 1782043200 to 1782043299 matches.
    EXPECT_TRUE(said("time --> RESPONSE TIME: 17820432"));
    EXPECT_TRUE(said("time --> Init Time = "));

    // It then runs with the application clock, whatever the phone's clock does.
    clock.set(0);
    runFor(60'000);
    EXPECT_NEAR(static_cast<double>(*time.getTime(TimeForm::utc)), static_cast<double>(*utc + 60),
                1);
}

TEST_F(NetManagerTest, AServerTimeFarFromTheDevicesClockIsRefusedAndSaid) {
    // The server answers from the rig's clock; the device's own clock is set apart from it.
    const UnixSeconds server = clock.unixSeconds();
    // A device 300 days behind the server still believes it; one three years behind or ahead does
    // not. The LL is needed in the longest case: 3100 × 365 × 24 × 3600 is about 97.8 billion, far
    // past a 32-bit int.
    const struct {
        double deviceSeconds;
        bool believed;
    } cases[] = {
        {static_cast<double>(server), true},
        {static_cast<double>(server - 300 * 24 * 3600), true},
        {static_cast<double>(server - 3100LL * 365 * 24 * 3600) + 1e9, false},
        {static_cast<double>(server + 3 * 366 * 24 * 3600), false},
        {static_cast<double>(server - 3 * 366 * 24 * 3600), false},
    };
    for (const auto& [deviceSeconds, believed] : cases) {
        SCOPED_TRACE(deviceSeconds);
        VirtualClock device{deviceSeconds * 1000, runtime};
        std::vector<std::string> lines;
        ServerTime time(runtime, net, device,
                        [&](std::string_view line) { lines.emplace_back(line); });
        time.init();
        runFor(4 * net.interval());
        EXPECT_EQ(time.getTime(TimeForm::utc).has_value(), believed);
        const bool refused = std::ranges::any_of(
            lines, [](const std::string& line) { return line.starts_with("time --> Refused"); });
        EXPECT_EQ(refused, !believed);
    }
}

} // namespace
} // namespace wobbletrek
