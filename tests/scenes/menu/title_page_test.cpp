#include "progress/configuration.h"
#include "rewards/daily_page.h"
#include "scenes/boot/steps.h"
#include "scenes/fixture.h"
#include "scenes/menu/title_page.h"
#include "stand_in_scene.h"
#include "widgets/button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace wobbletrek::menu {
namespace {

class TitlePageTest : public testing_scenes::ScenesTest {
protected:
    /// Booted, with the tutorial seen unless told otherwise.
    Services& boot(int tutorial = 0, std::optional<std::filesystem::path> settings = {}) {
        // A calendar date, so that the phone's clock can stand in for the server's.
        Services& s = start(DeviceKind::android, true, std::move(settings), 1782000000);
        const BootFacts facts{.firstInstall = true};
        for (const BootStep& step : startupSteps(s, facts))
            step.run();
        // Set after the steps have run, so that the page reads this value whatever the steps
        // stored for the switch.
        s.gamestate.setSwitchState("tutorial", tutorial);
        // The server's time arrives as a reply.
        runFor(200);
        return s;
    }

    void touch(TouchEvent::Phase phase, Vec2 at) {
        engine().display().getCurrentStage().dispatchTouch(
            {.phase = phase, .position = at, .time = engine().runtime().now()});
        // Settling here lets a test assert on the outcome straight after a touch, without running
        // frames of its own.
        engine().runtime().settle();
    }
    void tap(Vec2 at) {
        touch(TouchEvent::Phase::began, at);
        touch(TouchEvent::Phase::ended, at);
    }
};

// The reward page is up but deaf at 700 ms and takes touches at 1200. After the tap it is still
// fully opaque at 500 ms, the host is told at 900, and the page is gone at 1200.
TEST_F(TitlePageTest, TheDaysRewardWaitsForItsTouchAndOnlyThenLetsThePlayerIn) {
    Services& s = boot();
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    // Read before the page enters, so that the 100 coins checked below can only have come after
    // this point.
    const std::int64_t credit = s.gamestate.getCredit();
    title.enterPage();
    runFor(700);
    DailyPage* daily = title.dailyPage();
    ASSERT_NE(daily, nullptr) << "a first reward is due at once";
    EXPECT_EQ(host.readied, 0);
    EXPECT_FALSE(title.playButton().isEnabled()) << "the controls wait for the collection";
    EXPECT_FALSE(daily->isEnabled()) << "a grace before a touch collects";
    runFor(500);
    ASSERT_TRUE(daily->isEnabled());

    // A touch that began elsewhere collects nothing.
    touch(TouchEvent::Phase::began, {-50, -50});
    // The touch ends where a full tap does collect, so its start outside the page is the one thing
    // that rules it out.
    touch(TouchEvent::Phase::ended, engine().display().contentCenter());
    EXPECT_EQ(host.readied, 0);

    tap(engine().display().contentCenter());
    EXPECT_EQ(s.gamestate.getCredit(), credit + 100);
    EXPECT_EQ(host.coinUpdates, 1);
    // The count names the day to be paid next: the first collection pays day 1 and stores 2.
    EXPECT_EQ(readRow(s.database, "daily_reward_count"), "2");
    // The page stays long enough for the player to see the coins come in.
    runFor(500);
    // Asks the title again instead of using the earlier pointer, since the title drops the page
    // once it has faded.
    ASSERT_NE(title.dailyPage(), nullptr) << "the collection shows on the page";
    EXPECT_EQ(title.dailyPage()->getTransparency(), 1);
    EXPECT_EQ(host.readied, 0);
    runFor(400);
    EXPECT_EQ(host.readied, 1);
    EXPECT_TRUE(title.playButton().isEnabled());
    runFor(300);
    EXPECT_EQ(title.dailyPage(), nullptr) << "faded out and gone";
    EXPECT_FALSE(s.daily.isDailyReward());
}

TEST_F(TitlePageTest, NoRewardPageWhileTheTutorialIsOnOrNoneIsDue) {
    // Both non-zero values of the switch hold the reward page back, and the host is then readied
    // without a tap.
    for (const int tutorial : {1, 2}) {
        Services& s = boot(tutorial);
        StandInScene host(s, {.opens = true, .current = PageId::options});
        TitlePage title(host);
        title.enterPage();
        runFor(1000);
        EXPECT_EQ(title.dailyPage(), nullptr);
        EXPECT_EQ(host.readied, 1);
        // Disposed while the services it was built on still stand, as the next turn of the loop
        // boots again.
        title.dispose();
    }
}

TEST_F(TitlePageTest, ArrivingAtTheTitleStartsTheGameNetwork) {
    // With the tutorial on there is no reward page to collect, so the title becomes ready by
    // itself.
    Services& s = boot(1);
    EXPECT_FALSE(s.gameNetwork.enabled()) << "the boot leaves it to the title";
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    title.enterPage();
    runFor(1000);
    ASSERT_EQ(host.readied, 1);
    EXPECT_TRUE(s.gameNetwork.enabled());
    title.dispose();
}

TEST_F(TitlePageTest, ARewardThatCanNoLongerBeRecordedClosesThePageAndPaysNothing) {
    Services& s = boot();
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    title.enterPage();
    // Past the grace, which is over by 1200 ms, so the tap below is one that the page listens to.
    runFor(1500);
    ASSERT_NE(title.dailyPage(), nullptr);
    // Collected meanwhile, so the page's touch has nothing left to record.
    ASSERT_TRUE(s.daily.collect(s.gamestate));
    // Read after the direct collection, which pays by itself; any difference later would come from
    // the tap.
    const std::int64_t credit = s.gamestate.getCredit();
    tap(engine().display().contentCenter());
    EXPECT_EQ(s.gamestate.getCredit(), credit);
    EXPECT_EQ(host.coinUpdates, 0);
    // No frames run between the tap and this check: with nothing to show, the page skips the hold
    // that follows a paid reward.
    EXPECT_EQ(host.readied, 1);
}

TEST_F(TitlePageTest, TheConnectButtonSlidesDownToTheStoreWithThePageAndComesBack) {
    Services& s = boot(1);
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    ASSERT_NE(title.connectButton(), nullptr);
    title.enterPage();
    runFor(1000);
    // Taken once the entry has finished, so these are the resting places that the exit is measured
    // from.
    const double home = title.connectButton()->getY();
    const double play = title.playButton().getY();
    title.exitPage("app.pages.store");
    runFor(1200);
    // Both buttons move by exactly one height of the host, which keeps their distance from each
    // other.
    EXPECT_DOUBLE_EQ(title.connectButton()->getY(), home + host.height());
    EXPECT_DOUBLE_EQ(title.playButton().getY(), play + host.height());
    // The store lifts the rest of the page back before the title enters.
    title.playButton().setY(play);
    host.setCurrentPage(PageId::store);
    title.enterPage();
    runFor(1500);
    EXPECT_DOUBLE_EQ(title.connectButton()->getY(), home);
    // Readiness is reported once per entry, and this was the second.
    EXPECT_EQ(host.readied, 2);
    title.dispose();
}

TEST_F(TitlePageTest, TheConnectButtonStandsOnlyWhileLoggedOutAndGoesForGood) {
    Services& s = boot(1);
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    ASSERT_NE(title.connectButton(), nullptr);
    title.enterPage();
    runFor(1000);
    EXPECT_TRUE(title.connectButton()->isEnabled());
    EXPECT_DOUBLE_EQ(title.connectButton()->getTransparency(), 1);
    EXPECT_EQ(title.connectButton()->restingText()->getText(), "Connect");
    // Takes effect at once: the pointer is null in the next line with no frame run, so the exit
    // and the entry that follow have no button to move.
    title.removeConnectButton();
    EXPECT_EQ(title.connectButton(), nullptr);
    title.exitPage("app.pages.options");
    runFor(600);
    title.enterPage();
    runFor(1000);
    EXPECT_EQ(host.readied, 2) << "the page comes and goes without it";
}

TEST_F(TitlePageTest, WithoutAccountsConnectAndHelpSayTheNetworkCannotBeReached) {
    // No settings at all: neither the social network nor a support address is set up.
    Services& s = boot(1);
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    title.enterPage();
    runFor(1000);
    ASSERT_NE(title.connectButton(), nullptr);
    const std::string header =
        s.translation.getLocalizedString("alerts_network_unreachable_header");
    for (Button* button : {title.connectButton(), &title.helpButton()}) {
        ASSERT_TRUE(button->release());
        const auto open = s.engine.alerts().open();
        ASSERT_TRUE(open) << "no button is dead";
        EXPECT_EQ(open->title, header);
        // The alert is answered before the next button is pressed, so that the alert found then is
        // that button's own.
        s.engine.alerts().answer(1);
        runFor(100);
    }
    EXPECT_EQ(host.readied, 1) << "the page stays where it is";
    title.dispose();
}

TEST_F(TitlePageTest, TheHelpMailOpensOncePerVisit) {
    std::filesystem::create_directories(root() / "bin");
    const auto settings = root() / "settings.toml";
    std::ofstream(settings) << "[pages]\nsupport_email = \"help@wobbletrek.example\"\n";
    // The mail pop-up hands its address to the desktop's opener: a stand-in that does nothing.
    const auto opener = root() / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // An unset PATH becomes an empty string, because a std::string cannot be built from a null
    // pointer.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((root() / "bin").string() + ":" + path).c_str(), 1);

    Services& s = boot(1, settings);
    StandInScene host(s, {.opens = true, .current = PageId::options});
    TitlePage title(host);
    title.enterPage();
    runFor(1000);
    ASSERT_TRUE(title.helpButton().release());
    EXPECT_FALSE(s.engine.alerts().open()) << "the mail opens";
    // The second press in the same visit is still accepted, but it ends in an alert instead of
    // another mail.
    ASSERT_TRUE(title.helpButton().release());
    const auto open = s.engine.alerts().open();
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->title, "Mail Error");
    title.dispose();
}

} // namespace
} // namespace wobbletrek::menu
