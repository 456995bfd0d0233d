// The online services as the game binds and starts them, end to end against the sandbox. There is
// no menu yet to press, so the test calls the services where a page of the menu will.
#include "progress/migration.h"
#include "progress/reminders.h"
#include "sandbox.h"
#include "scenes/boot/steps.h"
#include "scenes/fixture.h"
#include "scenes/names.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace wobbletrek::testing_scenes {
namespace {

// Gives each test a sandbox server of its own, which keeps running while the game is closed and
// booted again. A test can therefore compare what the game remembers after a restart with what the
// server received before it.
class OnlineTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        sandbox::Config config;
        // Port 0 lets the system pick a free one; the control client asks the sandbox for the
        // number it got.
        config.port = 0;
        // Called before the sandbox is built from the configuration, so that a derived fixture's
        // changes take part.
        configure(config);
        sandbox_ = std::make_unique<sandbox::Sandbox>(config);
        ASSERT_TRUE(sandbox_->bind());
        sandbox_->start();
        std::filesystem::create_directories(root());
        settings_ = root() / "settings.toml";
        // Written after the bind, when the port is settled, since this text is what leads the game
        // to the sandbox.
        std::ofstream(settings_) << sandbox_->settingsText();
    }
    void TearDown() override {
        // The game goes down first, so that it does not lose its server while it is still running.
        ScenesTest::TearDown();
        sandbox_->stop();
    }

    virtual void configure(sandbox::Config&) {}

    /// Binds the services over the sandbox's settings and runs every boot step.
    Services& boot() {
        const double now = std::chrono::duration<double, std::milli>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        Services& s = start(DeviceKind::android, true, settings_, now);
        // A second boot in the same test finds the first one's save and counts as an ordinary
        // start. The check comes before the steps, so that a save they write is not taken for an
        // older one.
        facts_.firstInstall = !std::filesystem::exists(root() / "documents" / "db.sqlite");
        for (const BootStep& step : startupSteps(s, facts_))
            step.run();
        return s;
    }

    /// Runs frames, waiting for the replies under way, until `done` or a minute of frames.
    template <class Done>
    bool until(Done done) {
        // 1800 frames to a minute makes 30 a second. This is game time, so a test that waits in
        // vain still ends.
        for (int frame = 0; frame < 1800; ++frame) {
            if (done())
                return true;
            // Frames here run faster than real time while replies come over a real socket; without
            // this wait the frames could run out before a reply arrived.
            if (engine().network().busy())
                engine().network().wait(2000);
            runFor(FRAME_TIME);
        }
        // One more look, as the last frame may have brought what was awaited.
        return done();
    }

    nlohmann::json control(const std::string& method, const std::string& path) {
        httplib::Client client("127.0.0.1", sandbox_->port());
        // Whatever is not GET goes out as a POST.
        const auto reply = method == "GET" ? client.Get(path) : client.Post(path);
        // A body that does not parse gives a discarded value instead of an exception, and no reply
        // at all gives null.
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    nlohmann::json activity(const std::string& kind) {
        const nlohmann::json all = control("GET", "/sandbox/activity");
        // Null and discarded values contain no key, so a failed request also reads as an empty
        // list, and posts() as 0.
        return all.contains(kind) ? all[kind] : nlohmann::json::array();
    }
    std::size_t posts(const std::string& kind) { return activity(kind).size(); }

    /// Runs frames for `span`, each after the replies under way.
    void pass(Millis span) {
        // The end is worked out once, when the lambda is made, and does not move with the clock.
        // The limit in until() still applies, so a span of more than a minute is cut short.
        until(
            [&, end = engine().runtime().now() + span] { return engine().runtime().now() >= end; });
    }

    /// Moves the sandbox's clock on and waits until the game's server time has followed it.
    bool advanceClock(Services& s, UnixSeconds seconds) {
        const auto before = s.time.getTime(TimeForm::utc);
        control("POST", "/sandbox/time?advance=" + std::to_string(seconds));
        // False when the server's time was not known beforehand. The comparison is >= because the
        // clock also runs on by itself while the test waits.
        return before && until([&] {
                   const auto now = s.time.getTime(TimeForm::utc);
                   return now && *now >= *before + seconds;
               });
    }

    bool logIn(Services& s) {
        s.facebook.login();
        // The login is answered over later frames, so its result has to be polled for.
        return until([&] { return s.facebook.isLogged().logged; });
    }

    Owner owner_;

private:
    std::unique_ptr<sandbox::Sandbox> sandbox_;
    std::filesystem::path settings_;
    BootFacts facts_;
};

TEST_F(OnlineTest, TheLoginDialogApprovesAndTheTokenFileKeepsTheLogin) {
    Services& s = boot();
    ASSERT_TRUE(logIn(s));
    EXPECT_EQ(s.graph.pendingLogins(), 0);
    engine().close();
    const auto tokens = root() / "documents" / std::string(TOKEN_FILE);
    ASSERT_TRUE(std::filesystem::exists(tokens));
    // Masking with all leaves out the set-id and sticky bits; what remains must be exactly read
    // and write for the owner.
    EXPECT_EQ(std::filesystem::status(tokens).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Services& again = boot();
    // Nobody logs in after this boot and no further frames are run, so the login must come from
    // the kept file.
    EXPECT_TRUE(again.facebook.isLogged().logged);
}

TEST_F(OnlineTest, TheQueueWaitsThroughAnOutageAndARestartAndPostsOnce) {
    Services& s = boot();
    ASSERT_TRUE(logIn(s));
    s.facebook.queue({.target = "me/feed", .parameters = {{"message", "first"}}});
    ASSERT_TRUE(until([&] { return posts("feed") == 1; }));

    // The feed answers 503 from here until the faults are cleared, which leaves the second post in
    // the queue.
    control("POST", "/sandbox/fault?kind=refuse&path=/me/feed&status=503");
    s.facebook.queue({.target = "me/feed", .parameters = {{"message", "second"}}});
    // Three seconds of frames give the game room to try again, and the refused tries must not
    // count as posts.
    pass(3000);
    EXPECT_EQ(posts("feed"), 1u);
    EXPECT_EQ(s.facebook.queued().size(), 1u) << "a refused post waits, once";
    engine().close();

    // Lifts the fault but keeps the record of posts: the first is still counted below, and the
    // second stands at index 1.
    control("POST", "/sandbox/clear");
    Services& again = boot();
    ASSERT_TRUE(until([&] { return again.facebook.queued().empty(); }));
    // The queue is already empty here; the extra time would let a post sent twice show up as a
    // third.
    pass(3000);
    ASSERT_EQ(posts("feed"), 2u);
    EXPECT_NE(activity("feed")[1].dump().find("second"), std::string::npos);
}

TEST_F(OnlineTest, FriendsArriveWithTheirPicturesInTheTemporaryFolder) {
    Services& s = boot();
    ASSERT_TRUE(logIn(s));
    // Asks again on every frame, as the cache fills only after a reply has come.
    ASSERT_TRUE(until([&] {
        s.friends.getFriends();
        return !s.friends.cache().empty();
    }));
    // One friend's picture at a time, in a random order, each only once it proves a picture.
    const auto pictures = [&] {
        std::vector<std::filesystem::path> found;
        for (const FriendCacheEntry& known : s.friends.cache())
            if (const auto file = root() / "tmp" / friendPictureFile(known.id);
                std::filesystem::exists(file))
                found.push_back(file);
        return found;
    };
    // The friends are polled only while the menu shows.
    s.gamestate.setCurrentPage(scenes::MENU);
    // Two pictures, not one, show that the fetching goes on after the first friend.
    ASSERT_TRUE(until([&] { return pictures().size() >= 2; }));
    for (const auto& file : pictures())
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    const FriendList list = s.friends.getFriends();
    // The list includes the player, who comes last, so more than one entry means at least one
    // friend.
    EXPECT_GT(list.friends.size(), 1u);
    EXPECT_TRUE(list.friends.back().isPlayer);
}

/// Friends who flew an older version: their progress names the game's things on the legacy host.
class LegacyFriendsTest : public OnlineTest {
protected:
    void configure(sandbox::Config& config) override {
        // The sandbox now names its objects on the legacy host, while the settings still send the
        // game to the sandbox itself.
        config.objectHost = SaveHosts{}.legacyObject;
    }
};

TEST_F(LegacyFriendsTest, AFriendsLegacyProgressMatchesTheSavesOwnAddresses) {
    // The settings point the object host at the sandbox, which serves the icons; the save's
    // addresses keep the host they were built with, and a friend's progress must meet those.
    Services& s = boot();
    ASSERT_TRUE(logIn(s));
    s.gamestate.setCurrentPage(scenes::MENU);
    // The address that the save holds for level 5, which a friend's discovered levels must contain
    // to count.
    const std::string level5 = s.store.getLevelDescriptor(5)->facebook_id;
    const auto matched = [&] {
        bool level = false, award = false;
        for (const FriendCacheEntry& known : s.friends.cache())
            level = level || known.discovered.contains(level5);
        // The player stands in the same list and is passed over, as the player's own awards would
        // prove nothing about a friend's.
        for (const FriendStruct& known : s.friends.getFriends().friends)
            award = award || (!known.isPlayer && !known.achievements.empty());
        return level && award;
    };
    EXPECT_TRUE(until(matched)) << "a legacy unlock and award count under the save's addresses";
}

TEST_F(OnlineTest, ATweetWithAnImageAndAFollowReachTheMicroblog) {
    Services& s = boot();
    ASSERT_TRUE(s.twitter.initialised());
    // The file goes into the temporary folder, and the tweet names it by its bare file name.
    std::ofstream(root() / "tmp" / "shot.jpg") << std::string("\xff\xd8\xff\xe0 picture", 12);
    int posted = 0, failed = 0;
    // Only success and failure are counted; a cancelled dialog would leave both at 0 and the wait
    // below would run out.
    const TwitterCallbacks callbacks{.twitterSuccess = owner_.guarded([&] { ++posted; }),
                                     .twitterFailed = owner_.guarded([&] { ++failed; }),
                                     .twitterCancel = owner_.guarded([] {})};
    s.twitter.tweet({.message = "I flew far", .image = TwitterImage{.file = "shot.jpg"}},
                    callbacks);
    // Waits for either outcome, so that a failure ends the wait at once and shows in the counts.
    ASSERT_TRUE(until([&] { return posted + failed > 0; }));
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(s.twitter.isAuthorised());
    s.twitter.follow("wobbletrek", callbacks);
    // The counts carry on from the tweet, so the follow's outcome brings their sum from 1 to 2.
    ASSERT_TRUE(until([&] { return posted + failed > 1; }));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(posts("tweets"), 1u);
    EXPECT_EQ(posts("follows"), 1u);
}

TEST_F(OnlineTest, TheDailyRewardPaysOncePerDayAndTheRemindersAreKept) {
    Services& s = boot();
    // The reward is judged by the server's time, so the test first waits for that to be known.
    ASSERT_TRUE(until([&] { return s.time.getTime(TimeForm::utc).has_value(); }));
    ASSERT_TRUE(s.daily.isDailyReward());
    EXPECT_EQ(s.daily.collect(s.gamestate), std::optional<std::int64_t>(100));
    // The second call on the same day pays nothing and leaves the count at 2.
    EXPECT_EQ(s.daily.collect(s.gamestate), std::nullopt);
    EXPECT_EQ(s.daily.count(), 2);

    // As the game's suspend listener does, once the game scene has enabled the notifications.
    s.notifications.enable();
    ASSERT_TRUE(scheduleReminders(s.gamestate, s.neighbours.notifications(), s.texts));
    EXPECT_EQ(s.notifications.getAll().size(), 2u);
    engine().close();

    Services& again = boot();
    EXPECT_EQ(again.daily.count(), 2) << "the streak is in the save";
    EXPECT_EQ(again.notifications.getBadgeCount(), 2);
}

TEST_F(OnlineTest, TheStreakFollowsTheServersClockAndALapseStartsItAgain) {
    Services& s = boot();
    ASSERT_TRUE(until([&] { return s.time.getTime(TimeForm::utc).has_value(); }));
    ASSERT_EQ(s.daily.collect(s.gamestate), std::optional<std::int64_t>(100));

    // The first step stops 60 seconds short of a day and the second adds 120, which lands 60
    // seconds past it.
    ASSERT_TRUE(advanceClock(s, DAILY_DAY - 60));
    EXPECT_FALSE(s.daily.isDailyReward()) << "not yet a day";
    ASSERT_TRUE(advanceClock(s, 120));
    EXPECT_EQ(s.daily.collect(s.gamestate), std::optional<std::int64_t>(500)) << "day 2";
    EXPECT_EQ(s.daily.count(), 3);

    // Measured from the second collection, and 60 seconds beyond the longest gap that keeps the
    // streak.
    ASSERT_TRUE(advanceClock(s, DAILY_LAPSE + 60));
    // This question also changes the state: it finds the gap, answers no and puts the count back
    // to 1. The collection below depends on it having been asked.
    EXPECT_FALSE(s.daily.isDailyReward()) << "the check that finds the gap";
    EXPECT_EQ(s.daily.count(), 1);
    EXPECT_EQ(s.daily.collect(s.gamestate), std::optional<std::int64_t>(100)) << "day 1 again";
    engine().close();
    // Collecting day 1 again moved the count from 1 to 2, and that is the value a new boot reads
    // back.
    EXPECT_EQ(boot().daily.count(), 2) << "the restarted streak is in the save";
}

} // namespace
} // namespace wobbletrek::testing_scenes
