/*
 * Runs SocialDeals on the fixture's database, game state and clock, with texts and banners held in
 * memory. The reward tests build their deals through start(), move the shared `now`, call
 * rewardItem() or updateStatus(), and then check the credit, stored rows, events, banners or
 * offers. Since start() can run again on the same database, they also see what a new SocialDeals
 * reads back. The last test leaves rewards aside and compares payloads with the settings and texts
 * filled in by the constructor.
 */
#include "engine/system/settings.h"
#include "fixture.h"
#include "rewards/social.h"

#include <gtest/gtest.h>

namespace wobbletrek {
namespace {

struct MapTexts : Texts {
    std::string text(std::string_view key) const override {
        // The map's default ordering cannot look up a string_view, so the key is copied into a
        // string. An unknown key yields an empty text, not an error.
        const auto found = map.find(std::string(key));
        return found == map.end() ? std::string() : found->second;
    }
    std::map<std::string, std::string> map;
};

struct BannerLog : Banners {
    void notify(std::string_view text, const BannerLook& look) override {
        // Text and icon are joined by a space, so one string comparison checks both.
        shown.push_back(std::string(text) + " " + look.icon);
    }
    std::vector<std::string> shown;
};

constexpr UnixSeconds T = 1'780'000'000;

// TEST_F derives a class from this one for each test, so the fixture's members must stay reachable
// there: protected inheritance allows that, private would not.
class SocialTest : public ::testing::Test, protected testing::RewardsFixture {
protected:
    SocialTest() {
        settings.set(setting::androidSocialPage, "http://example.org/wobbletrek");
        settings.set(setting::microblogUser, "wobbletrek");
        settings.set(setting::videoHost, "video.example");
        settings.set(setting::videoImageHost, "img.video.example");
        settings.set(setting::videoCode, "abc123");
        settings.set(setting::newsletterAddress, "news@example.org");
        texts.map = {
            {"app_name", "Wobbletrek"},
            {"social_twitter_share_message001", "Fly __APP_NAME__ __TARGET_URL__"},
            {"social_item_tweetaboutus", "Tweet @__TWITTER_USER__ __TARGET_URL__"},
            {"social_twitter_score_message001", "I scored __SCORE__ on __DEVICE_MODEL__"},
            {"social_mail_subscribe_message001", "code __SUBSCRIPTION_CODE__"},
            {"social_twitter_leaderboard_achievements_message001",
             "__USER_ACHIEVEMENTS__/__TOTAL_ACHIEVEMENTS__ __USER_POINTS__/__TOTAL_POINTS__"},
            {"notification_free_deals_banner", "Free deals!"}};
    }
    // Every call makes a new SocialDeals on the same database and runs init() before returning it,
    // so a second call acts as a restart. The designated initialisers must keep the order in which
    // the fields are declared.
    SocialDeals start(Platform platform = Platform::android) {
        SocialDeals deals({.database = database,
                           .gamestate = gamestate,
                           .settings = settings,
                           .texts = texts,
                           .banners = banners,
                           .random = random,
                           .clock = serverClock(),
                           .events = recorder(),
                           .platform = platform,
                           .deviceModel = "Desk",
                           .deviceCode = [] { return std::string("c0de"); }});
        deals.init();
        return deals;
    }
    std::vector<std::string> offered(const SocialDeals& deals) {
        std::vector<std::string> out;
        for (const auto& offer : deals.getSocialAvailable())
            out.push_back(offer.name);
        return out;
    }

    Settings settings;
    MapTexts texts;
    BannerLog banners;
};

TEST_F(SocialTest, OneOffDealsPayOnceAndRepeatableOnesAlways) {
    auto deals = start();
    EXPECT_EQ(offered(deals).front(), "downloadapp") << "highest price first";
    gamestate.setCredit(0);
    deals.rewardItem("tweetaboutus");
    EXPECT_EQ(gamestate.getCredit(), 0) << "no server time, no pay";
    now = T;
    // The first tweetaboutus pays 250 and its repeat nothing, watchvideo pays 500 both times, and
    // the last two names pay nothing on Android: 250 + 2 * 500 = 1250.
    for (const char* name :
         {"tweetaboutus", "tweetaboutus", "watchvideo", "watchvideo", "stayintouch", "nosuchdeal"})
        deals.rewardItem(name);
    EXPECT_EQ(gamestate.getCredit(), 250 + 2 * 500);
    // One event per payment, in order; the refused repeat and the two unpaid names leave none.
    EXPECT_EQ(events, (std::vector<std::string>{"social_3:", "social_7:", "social_7:"}));
    const auto names = offered(deals);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tweetaboutus"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "watchvideo"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "stayintouch"), 0) << "iOS only";
    EXPECT_EQ(database.query("SELECT last_deal FROM social WHERE id = 3")[0].at("last_deal"),
              SqlValue(std::int64_t{T}));
    EXPECT_EQ(start(Platform::ios).deals().size(), 8u);
}

TEST_F(SocialTest, AFailedWriteNeitherPaysNorClosesTheDeal) {
    now = T;
    auto deals = start();
    gamestate.setCredit(0);
    // Reads the stored row, not the object, so a deal closed in memory alone would not count as
    // closed.
    const auto closed = [&] {
        return database.query("SELECT status FROM social WHERE id = 3")[0].at("status") ==
               SqlValue(std::int64_t{1});
    };
    int failures = 0;
    // Each round lets the failure start one write later, until the reward gets through and the
    // credit changes. If paying takes two writes, rounds 1 and 2 fail and round 3 pays, giving two
    // failures. The bound of 20 ends the loop if it never pays.
    for (int failing = 1; failing < 20; ++failing) {
        failWritesFrom(failing);
        deals.rewardItem("tweetaboutus");
        failWritesFrom(0);
        if (gamestate.getCredit() != 0)
            break;
        ++failures;
        // The stored credit is checked besides the one in memory, as a failed write must leave
        // both at 0.
        EXPECT_EQ(row("credit"), "0") << failing;
        EXPECT_FALSE(closed()) << failing;
        const auto names = offered(deals);
        EXPECT_EQ(std::count(names.begin(), names.end(), "tweetaboutus"), 1) << failing;
    }
    EXPECT_GE(failures, 2) << "the credit and the deal's row";
    EXPECT_EQ(gamestate.getCredit(), 250);
    EXPECT_EQ(row("credit"), "250");
    EXPECT_TRUE(closed());
    EXPECT_EQ(events, (std::vector<std::string>{"social_3:"})) << "told once, when kept";
}

TEST_F(SocialTest, AShareDealComesBackTheSecondAfterItsDay) {
    now = T;
    auto deals = start();
    deals.rewardItem("tweetaboutus");
    // Exactly SOCIAL_DELAY after the reward the deal is still closed; the comparison turns one
    // second later.
    now = T + SOCIAL_DELAY;
    deals.updateStatus();
    EXPECT_TRUE(banners.shown.empty());
    now = T + SOCIAL_DELAY + 1;
    deals.updateStatus();
    EXPECT_EQ(banners.shown,
              (std::vector<std::string>{
                  "Free deals! media/images/universal/notifications/icons/coin_icon.png"}));
    EXPECT_EQ(start().getSocialAvailable().size(), 7u) << "written to its row";
}

TEST_F(SocialTest, PayloadsFillTheirTexts) {
    auto deals = start();
    EXPECT_EQ(std::get<std::string>(*deals.getSharePayload("twitter")),
              "Fly Wobbletrek example.org/wobbletrek");
    const auto offers = deals.getSocialAvailable();
    const auto tweet = std::find_if(offers.begin(), offers.end(),
                                    [](const SocialOffer& o) { return o.name == "tweetaboutus"; });
    // Must stop the test here, since the lines below dereference the iterator.
    ASSERT_NE(tweet, offers.end());
    EXPECT_EQ(tweet->title, "Tweet @wobbletrek http://example.org/wobbletrek")
        << "keeps the scheme";
    EXPECT_EQ(tweet->img_path, "media/images/universal/slides/social/tweetaboutus.png");
    const auto feed = std::get<FeedPayload>(*deals.getSharePayload("facebook"));
    EXPECT_EQ(feed.link, "https://video.example/watch?v=abc123");
    EXPECT_EQ(feed.source, "https://video.example/v/abc123");
    EXPECT_EQ(feed.picture, "https://img.video.example/vi/abc123/0.jpg");
    const auto mail = std::get<MailMessage>(*deals.getSharePayload("mail"));
    EXPECT_EQ(mail.to, (std::vector<std::string>{"news@example.org"}));
    EXPECT_EQ(mail.body, "code c0de");
    EXPECT_FALSE(deals.getSharePayload("fax"));
    EXPECT_EQ(std::get<std::string>(*deals.getScorePayload("twitter", 5000)),
              "I scored 5000 on Desk");
    // The four numbers differ, so a value put into the wrong placeholder would show.
    EXPECT_EQ(deals.getLeaderboardPayload("twitter", {.type = "achievements",
                                                      .achievements = 3,
                                                      .total_achievements = 37,
                                                      .points = 40,
                                                      .total = 500}),
              "3/37 40/500");
    EXPECT_EQ(deals.getLeaderboardPayload("mail", {.type = "score"}), "");
}

} // namespace
} // namespace wobbletrek
