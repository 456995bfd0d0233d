/*
 * Runs the advert module on a virtual clock with different networks configured, and checks which
 * card comes up, what the caller's callback hears and which links are handed out. Network requests
 * stay pending until runtime.settle() runs, so a check before it sees the waiting state and one
 * after it sees the answer. The usual path is init, settle, showInterstitial, a tap on the card,
 * then a look at the recorded events. The last test needs no device and turns stored settings into
 * a configuration.
 */
#include "advert_fixture.h"
#include "engine/system/url.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace wobbletrek {
namespace {

const AdvertConfig::Accounts PRIMARY{.ios = {.id = "i1", .signature = "s1"}};
const AdvertConfig::Placements SECOND_PLACES{
    .id = "n1", .linkPlacement = "link1", .interstitialPlacement = "full1"};
const AdvertConfig::SecondNetwork SECOND{.ios = SECOND_PLACES, .android = SECOND_PLACES};
// Both secrets contain hush, the text that the sponsor test searches for in the logged lines, so a
// changed secret must still contain it.
const AdvertConfig::Sponsor SPONSOR{.ios = {.token = "t1", .secret = "hush-ios"},
                                    .android = {.token = "t2", .secret = "hush-android"}};
const AdvertConfig::Ids SERVICE{.ios = "svc1", .android = "svc2"};

/// A second network whose placements it has no advert for.
AdvertConfig::SecondNetwork secondWithout(bool link, bool fullscreen) {
    // Works on a copy, and clears the placement on both platforms so the result does not depend on
    // the device kind. For example, secondWithout(true, false) keeps link1 and blanks full1.
    AdvertConfig::SecondNetwork second = SECOND;
    for (auto* places : {&second.ios, &second.android}) {
        if (!link)
            places->linkPlacement.clear();
        if (!fullscreen)
            places->interstitialPlacement.clear();
    }
    return second;
}

enum class Shown { primary, second, sponsor, service, none };

/// Which network's card is up.
Shown shownBy(Interstitials& adverts, AdvertService& service) {
    // Follows the order in which the networks are preferred, so with two cards up the earlier one
    // is reported. Each pointer is checked before its card, since it can be null, as
    // fullscreenAdvert() is after a failed request.
    if (adverts.client() && adverts.client()->card())
        return Shown::primary;
    if (adverts.fullscreenAdvert() && adverts.fullscreenAdvert()->card())
        return Shown::second;
    if (adverts.sponsor() && adverts.sponsor()->card())
        return Shown::sponsor;
    return service.card() ? Shown::service : Shown::none;
}

// shownBy has already found both the network object and its card, so the pointers are used here
// without another check. Returns null when no card is up.
AdvertCard* cardOf(Interstitials& adverts, AdvertService& service) {
    switch (shownBy(adverts, service)) {
    case Shown::primary:
        return adverts.client()->card();
    case Shown::second:
        return adverts.fullscreenAdvert()->card();
    case Shown::sponsor:
        return adverts.sponsor()->card();
    case Shown::service:
        return service.card();
    case Shown::none:
        break;
    }
    return nullptr;
}

std::vector<std::string> namesOf(const std::vector<InterstitialEvent>& events) {
    std::vector<std::string> names;
    for (const auto& event : events)
        names.push_back(event.name);
    return names;
}

// Pulls the click_url parameter out of the link's address, which the partner link test uses to
// tell links apart. An address that does not parse yields an empty string.
std::string clickUrlOf(const AdLink& link) {
    const auto address = parseUrl(link.clickUrl());
    return address ? parseQuery(address->query)["click_url"] : "";
}

TEST_F(AdvertsTest, AnInterstitialComesFromTheFirstNetworkThatHasOne) {
    struct Row {
        const char* what;
        AdvertConfig config;
        Shown expected;
        std::vector<std::string> atOnce; // what the caller hears before any touch
        std::vector<std::string> closed; // and once the card is closed
    };
    // Events accumulate within a row, so closed holds the whole list, including what atOnce had.
    // The service row therefore has adStart in both: closing its card tells the caller nothing
    // more.
    const std::vector<Row> rows{
        {"all four: the first network's cached advert",
         {.primaryNetwork = PRIMARY,
          .secondaryNetwork = SECOND,
          .sponsorNetwork = SPONSOR,
          .serviceNetwork = SERVICE},
         Shown::primary,
         {},
         {"didCloseInterstitial"}},
        {"no first network: the second's full-screen advert",
         {.secondaryNetwork = SECOND, .sponsorNetwork = SPONSOR, .serviceNetwork = SERVICE},
         Shown::second,
         {},
         {"didCloseInterstitial"}},
        {"a second network that received no advert gives way to the sponsored content",
         {.secondaryNetwork = secondWithout(true, false),
          .sponsorNetwork = SPONSOR,
          .serviceNetwork = SERVICE},
         Shown::sponsor,
         {},
         {"didCloseInterstitial"}},
        {"the service network alone, which tells its start",
         {.serviceNetwork = SERVICE},
         Shown::service,
         {"adStart"},
         {"adStart"}},
        {"no network", {}, Shown::none, {"interstitial"}, {"interstitial"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh service and module for each row keep cached adverts and the spacing between
        // adverts from carrying over. The events list belongs to the fixture and has to be cleared
        // by hand.
        AdvertService service{display};
        Interstitials adverts{runtime, display, device, service};
        events.clear();
        adverts.init(row.config);
        adverts.cacheInterstitial();
        runtime.settle();

        adverts.showInterstitial(record());
        EXPECT_EQ(shownBy(adverts, service), row.expected);
        EXPECT_EQ(namesOf(events), row.atOnce);
        if (auto* up = cardOf(adverts, service))
            tap(up->closeButton());
        EXPECT_EQ(namesOf(events), row.closed);
        EXPECT_EQ(shownBy(adverts, service), Shown::none);
    }
}

TEST_F(AdvertsTest, TheSecondNetworksAdvertTellsAClickAndIsReplacedAndSpacingHolds) {
    interstitials.init({.secondaryNetwork = SECOND});
    runtime.settle();
    ASSERT_TRUE(interstitials.hasCachedInterstitial(AdvertNetwork::secondary));
    interstitials.showInterstitial(record());
    auto* shown = interstitials.fullscreenAdvert();
    ASSERT_NE(shown->card(), nullptr);
    tap(shown->card()->body());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "didClickInterstitial");
    EXPECT_EQ(events[0].data, "interstitial");
    ASSERT_NE(interstitials.fullscreenAdvert(), nullptr) << "a new advert is asked for";

    runtime.settle();
    interstitials.showInterstitial(record());
    EXPECT_EQ(interstitials.fullscreenAdvert()->card(), nullptr) << "within 45 s";
    ASSERT_EQ(events.size(), 2u);
    // isError is optional, and an empty optional does not equal true, so this also fails when the
    // flag was never set.
    EXPECT_EQ(events[1].isError, true);
}

TEST_F(AdvertsTest, AnAdvertNotReceivedIsDroppedAndAskedForAgain) {
    interstitials.init({.secondaryNetwork = secondWithout(true, false)});
    EXPECT_TRUE(interstitials.hasCachedInterstitial(AdvertNetwork::secondary))
        << "the advert exists until the network answers";
    runtime.settle();
    // Has to come before the next question: hasCachedInterstitial asks for a new advert when it
    // finds none, after which the pointer is set again.
    EXPECT_EQ(interstitials.fullscreenAdvert(), nullptr);
    EXPECT_FALSE(interstitials.hasCachedInterstitial(AdvertNetwork::secondary));
    EXPECT_NE(interstitials.fullscreenAdvert(), nullptr) << "the question asked for another";
}

TEST_F(AdvertsTest, AnAdvertAskedToShowThatNeverArrivesEndsTheWait) {
    interstitials.init({.secondaryNetwork = secondWithout(true, false)});
    // There is no settle between init and this call, so the request is still open and the caller
    // is made to wait. The settle below brings the refusal, which ends the wait with a single
    // event.
    interstitials.showInterstitial(record());
    EXPECT_TRUE(events.empty()) << "the advert may still come";
    runtime.settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "interstitial");
    EXPECT_EQ(events[0].isError, true);
}

TEST_F(AdvertsTest, EachPartnerLinkIsHandedOutOnce) {
    EXPECT_EQ(interstitials.getPartnerURL(), nullptr) << "before init";
    interstitials.init({.secondaryNetwork = SECOND});
    EXPECT_EQ(interstitials.getPartnerURL(), nullptr) << "the link has not come yet";
    runtime.settle();

    std::vector<std::unique_ptr<AdLink>> handed;
    // Each round takes a link and settles so that its successor can arrive. The loop ends when the
    // successor is one already given out: getPartnerURL then returns null although adLink() still
    // holds it.
    while (auto link = interstitials.getPartnerURL()) {
        EXPECT_EQ(interstitials.getPartnerURL(), nullptr) << "its successor has not come yet";
        handed.push_back(std::move(link));
        runtime.settle();
        ASSERT_LT(handed.size(), 10u) << "the network's links go round";
    }
    std::set<std::string> urls;
    for (const auto& link : handed)
        urls.insert(clickUrlOf(*link));
    EXPECT_EQ(urls.size(), handed.size()) << "no click URL twice";
    // Rules out an empty or single-link run, which would pass the duplicate check without proving
    // anything.
    EXPECT_GT(urls.size(), 1u);
    ASSERT_NE(interstitials.adLink(), nullptr);
    EXPECT_EQ(urls.count(clickUrlOf(*interstitials.adLink())), 1u)
        << "the link kept back is one already handed out";
}

TEST_F(AdvertsTest, TheFirstNetworkKeepsALinkForEveryAdvertItPrepares) {
    interstitials.init({.primaryNetwork = PRIMARY});
    interstitials.cacheInterstitial();
    runtime.settle();
    ASSERT_EQ(interstitials.partnerLinks().size(), 1u);
    const PartnerLink first = interstitials.partnerLinks()[0];
    EXPECT_EQ(first.partner, PRIMARY_PROVIDER);
    EXPECT_EQ(first.count, 1);
    EXPECT_FALSE(first.used);
    EXPECT_FALSE(first.url.empty());

    interstitials.showInterstitial(record());
    auto* card = interstitials.client()->card();
    ASSERT_NE(card, nullptr);
    tap(card->closeButton());
    interstitials.cacheInterstitial();
    runtime.settle();
    ASSERT_EQ(interstitials.partnerLinks().size(), 2u);
    EXPECT_EQ(interstitials.partnerLinks()[1].count, 2) << "the partner's running count";
    EXPECT_NE(interstitials.partnerLinks()[1].url, first.url);
}

TEST_F(AdvertsTest, ALinkNotReceivedIsDropped) {
    interstitials.init({.secondaryNetwork = secondWithout(false, true)});
    runtime.settle();
    EXPECT_EQ(interstitials.adLink(), nullptr);
    EXPECT_EQ(interstitials.getPartnerURL(), nullptr);
    EXPECT_NE(interstitials.fullscreenAdvert(), nullptr) << "the full-screen advert stays";
}

TEST_F(AdvertsTest, NothingIsHandedOutWhileSwitchedOff) {
    interstitials.init({.secondaryNetwork = SECOND});
    // Settling first lets a link arrive, so the null below comes from the switch and not from a
    // link still on its way.
    runtime.settle();
    interstitials.setEnabled(false);
    EXPECT_EQ(interstitials.getPartnerURL(), nullptr);
}

TEST_F(AdvertsTest, TheSponsoredContentTellsHowItWasDismissed) {
    interstitials.init({.sponsorNetwork = SPONSOR});
    ASSERT_TRUE(interstitials.hasCachedInterstitial(AdvertNetwork::sponsor));
    struct Row {
        const char* what;
        bool clicked;
        std::string name;
    };
    for (const Row& row : {Row{"close button", false, "didCloseInterstitial"},
                           Row{"a tap on the content", true, "didClickInterstitial"}}) {
        SCOPED_TRACE(row.what);
        events.clear();
        // Moves the clock one past the spacing, since the second row would otherwise be refused as
        // too soon after the first.
        runtime.runFrame(runtime.now() + INTERSTITIAL_SPACING + 1);
        interstitials.showInterstitial(record());
        auto* card = interstitials.sponsor()->card();
        ASSERT_NE(card, nullptr);
        tap(row.clicked ? card->body() : card->closeButton());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, row.name);
        EXPECT_EQ(events[0].data, "interstitial");
        EXPECT_FALSE(events[0].isError.has_value());
        runtime.settle();
    }
    for (const auto& line : logged)
        EXPECT_EQ(line.find("hush"), std::string::npos) << line;
}

TEST_F(AdvertsTest, SponsoredContentWithNoneToShowIsADismissalInError) {
    interstitials.init({.sponsorNetwork = SPONSOR});
    interstitials.showMoreApps();
    ASSERT_NE(interstitials.sponsor()->card(), nullptr) << "the page of more games";
    // With the page of more games up, this request gives no event at first. The settle brings a
    // dismissal with isError set, unlike a normal close, which leaves it empty.
    interstitials.showInterstitial(record());
    EXPECT_TRUE(events.empty());
    runtime.settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "didDismissInterstitial");
    EXPECT_EQ(events[0].isError, true);
}

class SimulatorAdverts : public AdvertsTest {
protected:
    // The kind goes through the base constructor because the device is built there from it;
    // setting the field later would leave the device unchanged.
    SimulatorAdverts() : AdvertsTest(DeviceKind::simulator) {}
};

TEST_F(SimulatorAdverts, TheSponsoredContentEndsAtOnceWithAnEmptyEvent) {
    interstitials.init({.sponsorNetwork = SPONSOR});
    interstitials.showInterstitial(record());
    // Checked with no settle in between: the event is delivered inside showInterstitial itself.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "");
    EXPECT_FALSE(events[0].data.has_value());
    EXPECT_FALSE(events[0].isError.has_value());
    runtime.settle();
    EXPECT_EQ(events.size(), 1u) << "the plug-in's own answer finds no one waiting";
}

TEST(AdvertSettings, ANetworkIsConfiguredOnlyWhenItsKeysAreSet) {
    Settings settings;
    const AdvertConfig none = advertConfig(settings);
    EXPECT_FALSE(none.secondaryNetwork || none.sponsorNetwork || none.serviceNetwork);

    // One platform's id is enough to configure the second network, and its link placement comes
    // out filled though no setting here names it.
    settings.set(setting::secondAndroidId, "n2");
    // The part after the prefix becomes the interest's name, so this entry reads back as genre
    // with the value arcade.
    settings.set(std::string(setting::secondInterestsPrefix) + "genre", "arcade");
    settings.set(setting::sponsorIosSecret, "hush");
    settings.set(setting::serviceIosId, "svc1");
    const AdvertConfig some = advertConfig(settings);
    ASSERT_TRUE(some.secondaryNetwork);
    EXPECT_EQ(some.secondaryNetwork->android.id, "n2");
    EXPECT_FALSE(some.secondaryNetwork->android.linkPlacement.empty());
    EXPECT_EQ(some.secondaryNetwork->interests,
              (std::map<std::string, std::string>{{"genre", "arcade"}}));
    EXPECT_FALSE(some.sponsorNetwork) << "a secret without a token";
    ASSERT_TRUE(some.serviceNetwork);
    EXPECT_EQ(some.serviceNetwork->ios, "svc1");

    // This token is for Android while the secret stored earlier is for iOS, yet together they
    // configure the sponsor: the two are not matched by platform.
    settings.set(setting::sponsorAndroidToken, "t2");
    const AdvertConfig sponsored = advertConfig(settings);
    ASSERT_TRUE(sponsored.sponsorNetwork);
    EXPECT_EQ(sponsored.sponsorNetwork->ios.secret, "hush");
    EXPECT_FALSE(sponsored.sponsorNetwork->buttonOverPath.empty());
}

} // namespace
} // namespace wobbletrek
