// The social page over a stand-in for its scene: its deals, what pays and what does not, and what
// each button does without the accounts it needs.
#include "../fixture.h"
#include "scenes/boot/steps.h"
#include "scenes/menu/social_page.h"
#include "stand_in_scene.h"
#include "widgets/browser_window.h"
#include "widgets/slider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace wobbletrek::menu {
namespace {

class SocialPageTest : public testing_scenes::ScenesTest {
protected:
    void TearDown() override {
        // The page refers to the scene, and the scene's destructor takes its group off the stage.
        // Both must therefore go, in this order, before the base class tears down; leaving it to
        // the member destructors would be too late.
        page_.reset();
        scene_.reset();
        ScenesTest::TearDown();
        // The environment belongs to the whole process, so a changed PATH would reach the tests
        // that run afterwards.
        if (oldPath_)
            setenv("PATH", oldPath_->c_str(), 1);
    }

    /// The game booted on `device`, with `settings` lines when given, and the page built over it.
    SocialPage& open(DeviceKind device, const std::string& settings = {}) {
        // Without settings this stays empty, and start() is given no settings file.
        std::optional<std::filesystem::path> file;
        if (!settings.empty()) {
            std::filesystem::create_directories(root());
            file = root() / "settings.toml";
            std::ofstream(*file) << settings;
            // The mail pop-up hands its address to the desktop's opener: a stand-in that does
            // nothing takes it here.
            const auto bin = root() / "bin";
            std::filesystem::create_directories(bin);
            std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
            // A file written through a stream gets no execute permission, and without it the
            // search along PATH would pass over the script.
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
            oldPath_ = std::getenv("PATH");
            setenv("PATH", (bin.string() + ":" + oldPath_.value_or("")).c_str(), 1);
        }
        const double now = std::chrono::duration<double, std::milli>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        Services& s = start(device, true, file, now);
        const BootFacts facts{.firstInstall = true};
        for (const BootStep& step : startupSteps(s, facts))
            step.run();
        // The server time comes in a reply; deals are booked by it.
        for (int frame = 0; frame < 300 && !s.time.getTime(); ++frame) {
            // The loop blocks on the network only while a request is under way, then runs a frame
            // so that the game can take up the reply. It ends as soon as a server time is known,
            // or after 300 frames without one.
            if (engine().network().busy())
                engine().network().wait(2000);
            runFor(FRAME_TIME);
        }
        services_ = &s;
        scene_ = std::make_unique<StandInScene>(s, StandInScene::Options{.opens = true});
        page_ = std::make_unique<SocialPage>(*scene_);
        page_->load();
        // No entry transition runs here: ready() makes the social page current and enables the
        // scene's buttons directly, and the slider is enabled by hand to match a page at rest.
        scene_->ready(PageId::social);
        page_->slider().enable();
        return *page_;
    }

    // Positions count from 1, as the slider's blocks do, which leaves 0 free to mean that the deal
    // is not on offer.
    int positionOf(const std::string& name) const {
        const auto& names = page_->dealNames();
        const auto found = std::ranges::find(names, name);
        return found == names.end() ? 0 : int(found - names.begin()) + 1;
    }
    long long credit() const { return services_->gamestate.getCredit(); }
    std::optional<AlertView> alert() const { return services_->engine.alerts().open(); }

    Services* services_ = nullptr;
    std::unique_ptr<StandInScene> scene_;
    std::unique_ptr<SocialPage> page_;
    std::optional<std::string> oldPath_;
};

const std::string NEWSLETTER = "[pages]\nnewsletter = \"news@wobbletrek.example\"\n";

TEST(SocialRules, EveryDealNameHasItsActionAndAnyOtherNone) {
    // Two names share the mail action, so an action does not identify its deal. Unknown and empty
    // names give no action instead of falling back on one.
    const std::pair<std::string_view, std::optional<DealAction>> rows[] = {
        {"zazozirur", DealAction::rate},
        {"likeonfacebook", DealAction::like},
        {"followontwitter", DealAction::follow},
        {"tweetaboutus", DealAction::tweet},
        {"shareonfacebook", DealAction::share},
        {"stayintouch", DealAction::mail},
        {"tellafriend", DealAction::mail},
        {"watchvideo", DealAction::video},
        {"downloadapp", DealAction::sponsoredApp},
        {"somethingelse", std::nullopt},
        {"", std::nullopt}};
    for (const auto& [name, action] : rows)
        EXPECT_EQ(dealAction(name), action) << name;
}

TEST(SocialRules, TitlesBreakAtTheTwoCharactersAndProfilesNeedAHostAndASafeId) {
    // The break is a backslash followed by the letter n, two characters inside the text, and not a
    // real line feed.
    EXPECT_EQ(dealTitleLines("Stay in\\ntouch!"), (std::vector<std::string>{"Stay in", "touch!"}));
    EXPECT_EQ(dealTitleLines("Rate us!"), std::vector<std::string>{"Rate us!"});

    // A bare host gets https in front, while an address that already names its scheme is kept,
    // even with plain http and a port.
    EXPECT_EQ(webProfileAddress("social.example", "123"),
              "https://social.example/profile.php?id=123");
    EXPECT_EQ(webProfileAddress("http://127.0.0.1:8000", "p_1"),
              "http://127.0.0.1:8000/profile.php?id=p_1");
    EXPECT_EQ(webProfileAddress("", "123"), std::nullopt);
    EXPECT_EQ(webProfileAddress("social.example", ""), std::nullopt);
    // This id would add a second parameter to the query, so no address is built, just as for an
    // empty host or an empty id.
    EXPECT_EQ(webProfileAddress("social.example", "1&id=2"), std::nullopt);
}

TEST(SocialRules, OnlyAListWithAnEntryUnderDataIsALike) {
    EXPECT_TRUE(likesPage(Json::parse(R"({"data": [{"id": "1"}]})")));
    EXPECT_FALSE(likesPage(Json::parse(R"({"data": []})")));
    // The entry sits directly under data as an object, not in a list, so it does not count,
    // although its id looks like that of a real like.
    EXPECT_FALSE(likesPage(Json::parse(R"({"data": {"id": "1"}})")));
    EXPECT_FALSE(likesPage(Json::parse(R"({"error": {"code": 190}})")));
    EXPECT_FALSE(likesPage(Json(true)));
    EXPECT_FALSE(likesPage(std::nullopt));
}

TEST_F(SocialPageTest, TheCarouselHoldsTheDealsOnOfferHighestRewardFirstAllOffered) {
    SocialPage& page = open(DeviceKind::android);
    const std::vector<std::string>& names = page.dealNames();
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "downloadapp");
    EXPECT_EQ(names[1], "watchvideo");
    // The newsletter is a deal of one phone only.
    EXPECT_EQ(std::ranges::count(names, "stayintouch"), 0);
    // The slider must hold one block for each name. Locked is how a deal still on offer looks; a
    // block becomes available once its deal is done.
    EXPECT_EQ(page.slider().getAmount(), 7);
    for (int position = 1; position <= 7; ++position)
        EXPECT_EQ(page.slider().blockStatus(position), BlockStatus::locked);
}

TEST_F(SocialPageTest, APaidDealTurnsItsBlockDoneAndADealThatPaidNothingStaysOffered) {
    SocialPage& page = open(DeviceKind::android);
    const int like = positionOf("likeonfacebook");
    const long long before = credit();
    page.rewardSocial("likeonfacebook", like);
    EXPECT_EQ(credit(), before + 250);
    EXPECT_EQ(page.slider().blockStatus(like), BlockStatus::available);
    EXPECT_EQ(scene_->coinUpdates, 1);

    // Taken already: a second payment is refused, and nothing is counted again.
    page.rewardSocial("likeonfacebook", like);
    EXPECT_EQ(credit(), before + 250);
    EXPECT_EQ(scene_->coinUpdates, 1);

    // The newsletter holds no deal on this phone: the block pressed must not show as done.
    const int follow = positionOf("followontwitter");
    // Name and position differ on purpose: the position belongs to the follow deal, so the block
    // would change if the page turned it without asking whether anything had been paid.
    page.rewardSocial("stayintouch", follow);
    EXPECT_EQ(credit(), before + 250);
    EXPECT_EQ(page.slider().blockStatus(follow), BlockStatus::locked);

    // Repeatable deals pay every time and their blocks stay offered.
    const int video = positionOf("watchvideo");
    page.rewardSocial("watchvideo", video);
    // A reward may come without a block, and it still pays. The total adds 250 for the like, 500
    // for the video and 1000 for the app, 1750 in all.
    page.rewardSocial("downloadapp", std::nullopt);
    EXPECT_EQ(credit(), before + 250 + 500 + 1000);
    EXPECT_EQ(page.slider().blockStatus(video), BlockStatus::locked);
    EXPECT_EQ(page.slider().blockStatus(positionOf("downloadapp")), BlockStatus::locked);
}

TEST_F(SocialPageTest, WithoutTheAccountsEveryButtonStillAnswersWithAnAlertAndPaysNothing) {
    SocialPage& page = open(DeviceKind::android);
    const std::string offline =
        services_->translation.getLocalizedString("alerts_network_unreachable_header");
    struct Row {
        std::string_view deal;
        std::function<void(SocialPage&, int)> press;
        std::string title;
    };
    const Row rows[] = {
        {"zazozirur", [](SocialPage& p, int at) { p.rateThisGame(at); }, offline},
        {"likeonfacebook", [](SocialPage& p, int at) { p.likeFacebook(at); }, offline},
        {"followontwitter", [](SocialPage& p, int at) { p.followTwitter(at); }, offline},
        {"tweetaboutus", [](SocialPage& p, int at) { p.tweetAboutUs(at); }, offline},
        {"shareonfacebook", [](SocialPage& p, int at) { p.shareFacebook(at); }, offline},
        {"stayintouch", [](SocialPage& p, int at) { p.stayInTouch(at); }, "Mail Error"},
        {"watchvideo", [](SocialPage& p, int) { p.watchVideo(); }, offline},
        {"downloadapp", [](SocialPage& p, int) { p.downloadApp(); }, "App Unavailable"},
    };
    const long long before = credit();
    for (const Row& row : rows) {
        // The newsletter is not offered on this device, so its position here is 0. The button's
        // method must cope with that and still answer with an alert.
        row.press(page, positionOf(std::string(row.deal)));
        // The wait runs past the pay delay, so a reward wrongly booked for later would show in the
        // credit compared after the loop.
        runFor(SocialPage::PAY_DELAY + 100);
        const auto shown = alert();
        ASSERT_TRUE(shown) << row.deal;
        EXPECT_EQ(shown->title, row.title) << row.deal;
        // Closing the alert lets the next row see its own alert and not this one. The browser must
        // be hidden and the slider enabled again after each row, or one failed deal would block
        // the others.
        services_->engine.alerts().answer(1);
        EXPECT_FALSE(page.browser().getVisibility()) << row.deal;
        EXPECT_TRUE(page.slider().isEnabled()) << row.deal;
    }
    EXPECT_EQ(credit(), before);
    // The rating flow did not get as far as giving up the rating prompt.
    EXPECT_NE(services_->gamestate.getRating(), -1);
}

TEST_F(SocialPageTest, AMailRewardPaysAfterItsDelay) {
    SocialPage& page = open(DeviceKind::ios, NEWSLETTER);
    const int mail = positionOf("stayintouch");
    ASSERT_NE(mail, 0);
    const long long before = credit();
    page.stayInTouch(mail);
    EXPECT_FALSE(alert());
    // The two runs end 200 ms before the delay and 100 ms after it, so the payment has to fall
    // between them.
    runFor(SocialPage::PAY_DELAY - 200);
    EXPECT_EQ(credit(), before);
    runFor(300);
    EXPECT_EQ(credit(), before + 250);
    EXPECT_EQ(page.slider().blockStatus(mail), BlockStatus::available);
}

TEST_F(SocialPageTest, OnceTheSceneHasClearedThePageNoDelayedRewardPays) {
    SocialPage& page = open(DeviceKind::ios, NEWSLETTER);
    const int mail = positionOf("stayintouch");
    const long long before = credit();
    page.stayInTouch(mail);
    runFor(1000);
    // The page is cleared while the mail reward is still pending, and the next run carries the
    // clock past the moment it was due.
    page.dispose();
    runFor(SocialPage::PAY_DELAY);
    // This deal is repeatable and would pay on an open page, so the refusal must lie in
    // rewardSocial() itself and not only in a cancelled timer.
    page.rewardSocial("watchvideo", std::nullopt);
    EXPECT_EQ(credit(), before);
    EXPECT_EQ(scene_->coinUpdates, 0);
}

TEST_F(SocialPageTest, TheBackKeyLeadsWhereTheOpenerSaidAndClosesAnOpenBrowserFirst) {
    SocialPage& page = open(DeviceKind::android);
    EXPECT_EQ(page.back().target, "app.pages.levels");
    page.setBackTarget("app.pages.store");
    BackKey back = page.back();
    EXPECT_EQ(back.kind, BackKey::Kind::go);
    EXPECT_EQ(back.target, "app.pages.store");

    // The state of an open browser is set up by hand: slider off, browser visible and enabled. The
    // first back key only undoes this and stays; the next one leaves.
    page.slider().disable();
    page.browser().setVisibility(true);
    page.browser().enable();
    back = page.back();
    EXPECT_EQ(back.kind, BackKey::Kind::stay);
    EXPECT_FALSE(page.browser().getVisibility());
    EXPECT_TRUE(page.slider().isEnabled());
    EXPECT_EQ(page.back().kind, BackKey::Kind::go);
}

} // namespace
} // namespace wobbletrek::menu
