/*
 * Drives the advert classes and the page tracker through short scenarios and checks what their
 * callers get back. The advert tests hand listeners to the calls, move the runtime's clock by
 * hand, tap cards as a player would, and compare the events collected so far. The tracker test
 * builds its own runtime and network and reads the query text directly.
 */
#include "advert_fixture.h"
#include "online/adverts.h"
#include "online/page_tracker.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace wobbletrek {
namespace {

using namespace std::chrono_literals;

// Ids are given for iOS alone; the test without ids passes an empty config instead.
const AdvertConfig CONFIGURED{
    .primaryNetwork = AdvertConfig::Accounts{.ios = {.id = "i1", .signature = "s1"}},
    .videoNetwork = AdvertConfig::Ids{.ios = "v1"},
};

TEST_F(AdvertsTest, AClosedAdvertEndsTheWaitAndTheNextWithin45SecondsFailsAtOnce) {
    ASSERT_TRUE(device.isNetworkReachable().reachable);
    interstitials.init(CONFIGURED);
    interstitials.cacheInterstitial();
    runtime.settle();
    ASSERT_TRUE(interstitials.hasCachedInterstitial(AdvertNetwork::primary));

    interstitials.showInterstitial(record());
    ASSERT_NE(interstitials.client()->card(), nullptr) << "a card is up";
    EXPECT_TRUE(events.empty()) << "the caller waits for the card";
    tap(interstitials.client()->card()->closeButton());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "didCloseInterstitial");

    runtime.settle();
    // One frame jumps 30'000 ms ahead, which is still inside the 45 seconds. The count must then
    // rise from 1 to 2 with no frame run after the call, so the refusal arrives during it.
    runtime.runFrame(runtime.now() + 30'000);
    interstitials.showInterstitial(record());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "interstitial");
    EXPECT_EQ(events[1].isError, true);
}

TEST_F(AdvertsTest, WithoutIdsNothingShowsAndTheCallerHearsSoAtOnce) {
    interstitials.init({});
    EXPECT_FALSE(interstitials.hasCachedInterstitial(AdvertNetwork::primary));
    interstitials.showInterstitial(record());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].isError, true);
    EXPECT_EQ(display.getCurrentStage().overlay().numChildren(), 0);
}

TEST_F(AdvertsTest, AVideoTellsItsStartAndItsEnd) {
    interstitials.init(CONFIGURED);
    std::vector<std::string> heard;
    interstitials.showVideo(
        owner.guarded([&](const AdvertEvent& event) { heard.push_back(event.type); }));
    ASSERT_NE(ads.card(), nullptr);
    tap(ads.card()->body());
    // Compared only after the tap, so this pins the order and that neither event repeats, not the
    // moment of the start.
    EXPECT_EQ(heard, (std::vector<std::string>{"adStart", "adEnd"}));
}

TEST_F(AdvertsTest, TheAdvertManagerShowsOnlyTheVideoNetwork) {
    std::vector<bool> errors;
    const auto listener =
        owner.guarded([&](const AdvertEvent& event) { errors.push_back(event.isError); });
    AdvertManager manager{ads};
    // This refusal comes before any listener is given, so it leaves no flag in errors.
    EXPECT_FALSE(manager.show("interstitial"));
    manager.init("primaryNetwork", "id", listener);
    EXPECT_FALSE(manager.show("interstitial"));
    manager.init(VIDEO_PROVIDER, "id", listener);
    EXPECT_TRUE(manager.show("interstitial"));
    EXPECT_EQ(errors, (std::vector<bool>{true, false})) << "the refused init kept the listener";
}

TEST(PageTracker, SendsOnlyOnceFullyConfigured) {
    Runtime runtime;
    testing::ScratchFolder scratch;
    Folders folders{{scratch.path(), scratch.path(), scratch.path()}};
    VirtualClock clock{1'780'000'000'000.0, runtime};
    Settings settings;
    Network network{runtime, folders, clock, settings};
    Random random{9};
    PageTracker tracker{network, random, clock};
    tracker.init({.utmac = "UA-1", .utmhn = "game.example"});
    // App and referer are still unset, so the tracker stays off until the fuller init.
    EXPECT_FALSE(tracker.initialised());
    tracker.init({.utmac = "UA-1", .utmhn = "game.example", .app = "wobbletrek", .referer = "-"});
    ASSERT_TRUE(tracker.initialised());
    const std::string query = tracker.query("menu");
    // The value after utmn= is left out of the checks; only the text around it is matched. In that
    // text %3D and %3B are the escaped = and ;.
    EXPECT_TRUE(query.starts_with("utmwv=1&utmn=")) << query;
    EXPECT_NE(query.find("&utmhn=game.example&utmr=-&utmp=/app/wobbletrek/menu&utmac=UA-1&utmcc="
                         "__utma%3D"),
              std::string::npos)
        << query;
    EXPECT_TRUE(query.ends_with(".menu%3B")) << query;
    tracker.logEvent("menu");
    EXPECT_EQ(network.inFlight(), 0) << "with no analytics host nothing leaves";
}

} // namespace
} // namespace wobbletrek
