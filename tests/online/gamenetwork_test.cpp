/*
 * Runs the game network service over a facade that keeps its scores and achievements in a file.
 * Reports go from the service to the facade, and a test runs a frame before it looks at the
 * result. Reports count only while logged in, and suspend and resume events end and renew the
 * login. The tests also cover other devices, damaged files and a reset.
 */
#include "engine/system/scratch_folder.h"
#include "online/gamenetwork.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

// Time stands still, so nothing here depends on when the test runs.
struct FixedClock : Clock {
    double unixMillis() const override { return 1'780'000'000'000.0; }
};

/// The game network of a phone, over a file in a scratch folder.
struct NetworkFixture {
    explicit NetworkFixture(DeviceKind kind) : kind(kind) {}
    // One frame is enough for a waiting login or report to finish.
    void settle() { runtime.runFrame(runtime.now() + FRAME_TIME); }

    // The order of the members matters: kind and the parts below it are set before the facade, and
    // the facade before the service that refers to it.
    DeviceKind kind;
    testing::ScratchFolder scratch;
    Folders folders{
        {.resources = scratch.path(), .documents = scratch.path(), .temporary = scratch.path()}};
    Files files{folders};
    Runtime runtime;
    FixedClock clock;
    Settings settings;
    GameNetworkFacade facade{runtime, files, clock, kind};
    GameNetworkService service{runtime, facade, kind, settings};
};

TEST(GameNetwork, ReportsWhileLoggedInAndDropsThemOtherwise) {
    NetworkFixture phone(DeviceKind::ios);
    phone.service.setHighscore(500, "classic");
    phone.service.unlockAchievement(
        AchievementReport{.identifier = "early", .percentComplete = 50});
    phone.settle();
    EXPECT_FALSE(phone.service.loggedIn());

    phone.service.init();
    phone.settle();
    ASSERT_TRUE(phone.service.loggedIn());
    // The score of 500 was reported before init, and the login must not bring it back.
    EXPECT_FALSE(phone.facade.bestScore(DEFAULT_CLASSIC_BOARD))
        << "a score made logged out is lost";
    EXPECT_FALSE(phone.facade.achievement("early"));

    // The lower 200 comes after 300 and must not replace it. No value is found for "weekly" below,
    // although 900 was reported.
    phone.service.setHighscore(300, "classic");
    phone.service.setHighscore(200, "classic");
    phone.service.setHighscore(900, "weekly");
    int heard = 0;
    Owner owner;
    phone.service.unlockAchievement(
        AchievementUnlock{.identifier = "only_id",
                          .listener = owner.guarded([&](const GameNetworkEvent&) { ++heard; })});
    phone.settle();
    EXPECT_EQ(phone.facade.bestScore(DEFAULT_CLASSIC_BOARD), 300);
    EXPECT_FALSE(phone.facade.bestScore("weekly"));
    const auto onlyId = phone.facade.achievement("only_id");
    ASSERT_TRUE(onlyId);
    EXPECT_EQ(onlyId->percentComplete, 100) << "a report with only an identifier completes it";
    EXPECT_FALSE(onlyId->showsCompletionBanner);
    EXPECT_EQ(heard, 1);

    // A suspend ends the login; the resume logs in again.
    phone.runtime.system.emit({.type = SystemEvent::Type::suspend});
    EXPECT_FALSE(phone.service.loggedIn());
    // Made between the suspend and the resume, this 1000 is dropped rather than held back, so the
    // best stays 300 after the new login.
    phone.service.setHighscore(1000, "classic");
    phone.runtime.system.emit({.type = SystemEvent::Type::resume});
    phone.settle();
    EXPECT_TRUE(phone.service.loggedIn());
    EXPECT_EQ(phone.facade.bestScore(DEFAULT_CLASSIC_BOARD), 300);

    // The next process reads what this one kept.
    Runtime runtime;
    GameNetworkFacade later{runtime, phone.files, phone.clock, DeviceKind::ios};
    // The file is read during init: the checks follow with no frame run on the new runtime.
    later.init(GameNetworkProvider::gameCenter, {});
    EXPECT_EQ(later.bestScore(DEFAULT_CLASSIC_BOARD), 300);
    EXPECT_TRUE(later.achievement("only_id"));
}

TEST(GameNetwork, ElsewhereNothingAnswersAndNothingIsKept) {
    for (const DeviceKind kind : {DeviceKind::android, DeviceKind::desktop}) {
        NetworkFixture phone(kind);
        phone.service.init();
        phone.settle();
        EXPECT_FALSE(phone.service.loggedIn());
        phone.service.setHighscore(10, "classic");
        phone.settle();
        // Neither the init nor the score may leave a file on these devices.
        EXPECT_FALSE(phone.files.exists(GAME_NETWORK_FILE, Folder::documents));
    }
}

TEST(GameNetwork, ADamagedFileIsReadAsEmpty) {
    // The texts are an object cut short, brackets nested very deep, a list where an object
    // belongs, values of the wrong type, and a well-formed score with no achievements. None may
    // stop the login, and none gives an achievement to hold.
    for (
        const std::string& text : std::vector<std::string>{
            "{\"scores\": [1, 2]", std::string(100'000, '['), "[]",
            R"({"scores": {"classic": "many", "bad\"name": 3}, "achievements": {"a": 5, "b": {}}})",
            R"({"scores": {"com.mossquay.wobbletrek.leaderboard.classic": 42}})"}) {
        NetworkFixture phone(DeviceKind::ios);
        phone.files.write(GAME_NETWORK_FILE, Folder::documents, text);
        phone.service.init();
        phone.settle();
        EXPECT_TRUE(phone.service.loggedIn()) << text.substr(0, 40);
        EXPECT_TRUE(phone.service.held().empty());
        phone.service.setHighscore(7, "classic");
        phone.settle();
        // A score can still be recorded after the damaged file was read.
        EXPECT_TRUE(phone.facade.bestScore(DEFAULT_CLASSIC_BOARD).has_value());
    }
}

TEST(GameNetwork, TheSyncPushesWhatDiffersAndAResetEmptiesTheHeld) {
    NetworkFixture phone(DeviceKind::ios);
    phone.service.init();
    phone.settle();
    phone.service.unlockAchievement(AchievementReport{.identifier = "x", .percentComplete = 40});
    phone.settle();
    // A new login loads what the network holds.
    phone.runtime.system.emit({.type = SystemEvent::Type::suspend});
    phone.runtime.system.emit({.type = SystemEvent::Type::resume});
    phone.settle();
    // The achievement went to the network at 40 and comes back at the same 40 through the login.
    ASSERT_EQ(phone.service.held().size(), 1u);
    EXPECT_EQ(phone.service.held().at("x").percentComplete, 40);

    phone.service.resetAll();
    // The held list is empty at once, but the network forgets the achievement only after a frame
    // has run.
    EXPECT_TRUE(phone.service.held().empty());
    phone.settle();
    EXPECT_FALSE(phone.facade.achievement("x"));
}

} // namespace
} // namespace wobbletrek
