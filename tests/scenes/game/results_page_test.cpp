/*
 * Tests the results page in two layers. The rules for the count-up, the timeline, crystals,
 * rewards and rating are called as plain functions with known numbers; then the page runs inside
 * the real game scene. There enter() gives the page fake networks, lose() sets up a known attempt
 * and opens the results, and runFor carries the timeline on. The fakes keep the page's callbacks
 * in a log shared with the test, so an answer can come at once, after a restart or after the scene
 * has been left.
 */
#include "progress/configuration.h"
#include "scenes/fixture.h"
#include "scenes/game/results_page.h"
#include "scenes/game/scoring.h"
#include "scenes/names.h"
#include "shell/parameters.h"
#include "shell/shadow_text.h"
#include "widgets/browser_window.h"
#include "widgets/button.h"

#include <memory>

namespace wobbletrek::testing_scenes {
namespace {

using namespace game;
namespace p = parameters;

// The rules, worked out by hand.

TEST(ResultsRules, CountUpShowsItsShareOfTheRunAndThenTheFinalValues) {
    struct Case {
        // The part of the last level that was covered. It sets the length of the count-up, 2000 ms
        // times f, and is the value progress ends at. With f = 0.5, 250 ms are a quarter of the
        // way: 1168 / 4 = 292 and 0.5 / 4 = 0.125.
        double f;
        Millis elapsed;
        CountUpView shown;
    };
    // d = 1168, c = 14; with f = 0.5 the count-up lasts 1000 ms.
    const Case cases[] = {
        {0.5, 0, {0, 0, 0}},
        {0.5, 250, {292, 4, 0.125}}, // 3.5 coins round up
        {0.5, 999.9, {1168, 14, 0.49995}},
        {0.5, 1000, {1168, 14, 0.5}},
        {0.5, 5000, {1168, 14, 0.5}},
        // A run that ended right at a level's start has no time to count in: the final values.
        {0, 0, {1168, 14, 0}},
        {0, 40, {1168, 14, 0}},
        {1, 500, {292, 4, 0.25}},
    };
    for (const Case& c : cases) {
        // Distance and coins are rounded to whole numbers, progress is not. At 999.9 of 1000 ms
        // the distance 1167.88 already shows as 1168, while progress is still 0.49995.
        const CountUpView view = countUpAt(1168, 14, c.f, c.elapsed);
        EXPECT_DOUBLE_EQ(view.distance, c.shown.distance) << c.f << " at " << c.elapsed;
        EXPECT_DOUBLE_EQ(view.coins, c.shown.coins) << c.f << " at " << c.elapsed;
        EXPECT_NEAR(view.progress, c.shown.progress, 1e-9) << c.f << " at " << c.elapsed;
    }
}

TEST(ResultsRules, HowFarTheLastLevelGot) {
    GameVars v;
    // Only the part after the last full level counts: 4.25 widths give 0.25, and exactly 3 widths
    // give 0.
    v.world_X_offset = 4.25 * p::LEVEL_WIDTH;
    EXPECT_DOUBLE_EQ(levelReached(v), 0.25);
    v.world_X_offset = 3 * p::LEVEL_WIDTH;
    EXPECT_DOUBLE_EQ(levelReached(v), 0);
    // The repeat overrides the position, which is still at a level's start here.
    v.level_repeated = 1;
    EXPECT_DOUBLE_EQ(levelReached(v), 1) << "a repeated level shows a full bar";
}

TEST(ResultsRules, ThePageAnswersAfterItsTimeline) {
    // 2000 f + 500 per crystal type + 1300, and 1000 per record.
    EXPECT_EQ(timelineOf(0, 0, false, false).ready, 1300);
    EXPECT_EQ(timelineOf(0.5, 2, false, false).ready, 1000 + 1000 + 1300);
    EXPECT_EQ(timelineOf(0.5, 2, true, false).ready, 3300 + 1000);
    EXPECT_EQ(timelineOf(0.5, 2, false, true).ready, 3300 + 1000);
    EXPECT_EQ(timelineOf(0.5, 2, true, true).ready, 3300 + 2000);
    // Of the fixed 1300 ms, 300 fall between the last crystal and the score, and 1000 between the
    // score and the records. Two records then take the page from 4800 to 6800 ms.
    const Timeline line = timelineOf(1, 3, true, true);
    EXPECT_EQ(line.crystals, 2000);
    EXPECT_EQ(line.score, 2000 + 1500 + 300);
    EXPECT_EQ(line.records, 3800 + 1000);
}

TEST(ResultsRules, EveryLevelsCrystalsCountThoseOfTheLastOneToo) {
    CrystalsStatus crystals;
    EXPECT_EQ(countedCrystals(crystals), (std::array<bool, 3>{false, false, false}));
    // The arguments are level and type, both counted from 1, while the result is indexed from 0:
    // type 3 on the last level sets element 2, and type 1 on level 2 sets element 0.
    crystals.at(p::TOTAL_LEVELS, 3).collected = true;
    crystals.at(2, 1).collected = true;
    EXPECT_EQ(countedCrystals(crystals), (std::array<bool, 3>{true, false, true}));
}

TEST(ResultsRules, AShareTellsSuccessOnlyForAnAnswerWithoutError) {
    // The values fit a tenth of the coins rounded to the nearest whole, with halves going up: 1.4
    // gives 1 and 1.5 gives 2.
    EXPECT_EQ(shareReward(14), 1);
    EXPECT_EQ(shareReward(15), 2);
    EXPECT_EQ(shareReward(0), 0);

    // The first argument is the login, the second the answer, empty if none came. A transfer that
    // worked still counts as failed when its answer carries an error.
    EXPECT_TRUE(feedPostSucceeded(true, Json{{"id", "1_2"}}));
    EXPECT_TRUE(feedPostSucceeded(true, Json(true))) << "a plain answer of a good transfer";
    EXPECT_FALSE(feedPostSucceeded(false, Json{{"id", "1_2"}})) << "not logged in";
    EXPECT_FALSE(feedPostSucceeded(true, std::nullopt)) << "a failed transfer or a refused login";
    EXPECT_FALSE(feedPostSucceeded(true, Json{{"error", {{"code", 200}}}}));
}

TEST(ResultsRules, TheRatingAnswers) {
    // The outcome holds the rating for this session, the rating to save, if any, and whether to
    // open the store page. Later and a dismissal save nothing, so the question can return after a
    // restart.
    EXPECT_EQ(ratingOutcome(RatingChoice::rate, 0), (RatingOutcome{-1, -1, true}));
    EXPECT_EQ(ratingOutcome(RatingChoice::later, 0), (RatingOutcome{-1, std::nullopt, false}));
    EXPECT_EQ(ratingOutcome(RatingChoice::never, 0), (RatingOutcome{-1, -1, false}));
    EXPECT_EQ(ratingOutcome(RatingChoice::dismissed, 0), (RatingOutcome{-1, std::nullopt, false}));
}

// The page in a running scene, sharing through networks that answer when the test says.

struct NetworkLog {
    // The four flags steer what the fake reports and may be changed during a test; the counters
    // below record what the page asked for.
    bool social = true;
    bool microblog = true;
    bool online = true;
    bool feedText = true;
    int feedPosts = 0;
    int actions = 0;
    int bestScores = 0;
    int tweets = 0;
    // The answer to the latest feed post, kept until the test calls it; another post replaces it.
    Callback<void(bool)> feedAnswer;
    // Empty until a tweet is sent, so the counter is best checked before it is used.
    std::optional<TwitterCallbacks> tweetAnswer;
};

// Records requests and answers none of them by itself. The page owns this object, but the log is
// shared with the test, so counters and waiting callbacks remain after the page has dropped its
// networks.
class FakeNetworks final : public ScoreNetworks {
public:
    explicit FakeNetworks(std::shared_ptr<NetworkLog> log) : log_(std::move(log)) {}
    bool reachable(ShareNetwork network) override {
        return network == ShareNetwork::social ? log_->social : log_->microblog;
    }
    bool online() override { return log_->online; }
    void refreshLogin() override {}
    void postBestScore(int) override { ++log_->bestScores; }
    void postScoreAction(GraphParameters) override { ++log_->actions; }
    std::optional<GraphParameters> feedPayload(int) override {
        // Without a text there is nothing to post, which the page learns from the empty result.
        if (!log_->feedText)
            return std::nullopt;
        return GraphParameters{{"message", "a score"}};
    }
    void postFeed(GraphParameters, Callback<void(bool)> done) override {
        ++log_->feedPosts;
        // Holding the callback back is what keeps a post under way for as long as the test wants.
        log_->feedAnswer = std::move(done);
    }
    std::optional<std::string> tweetText(int) override { return "a score"; }
    void tweet(std::string, TwitterCallbacks callbacks) override {
        ++log_->tweets;
        log_->tweetAnswer = std::move(callbacks);
    }

private:
    std::shared_ptr<NetworkLog> log_;
};

class ResultsPageTest : public ScenesTest {
protected:
    /// The scene of a player past the tutorial, ready for its first touch, with every crystal
    /// type unlocked.
    GameScene& enter() {
        Services& s = start();
        runBoot(s);
        s.gamestate.setSwitchState("tutorial", 0);
        // Done before the scene is entered, so that it starts with the crystal types already
        // unlocked.
        s.gamestate.setUnlockedLevels(p::TOTAL_LEVELS);
        s.director.changeScene(scenes::GAME);
        runFor(600);
        services_ = &s;
        auto* scene = dynamic_cast<GameScene*>(s.director.current());
        EXPECT_NE(scene, nullptr);
        // The fake goes in before any results are shown, and reset() then prepares the page with
        // it in place, so no request goes to a real network.
        scene->resultsPage()->setNetworks(std::make_unique<FakeNetworks>(log_));
        scene->resultsPage()->reset();
        return *scene;
    }

    /// An attempt caught at half way through level 2, with 14 tier-2 coins and a crystal of the
    /// first and of the last level; its outcome saved and the page opened.
    void lose(GameScene& scene) {
        GameVars& v = scene.vars();
        v.game_phase = GamePhase::captured;
        v.current_level = 2;
        // One and a half widths put the level's share at 0.5, which gives a count-up of 1000 ms.
        v.world_X_offset = 1.5 * p::LEVEL_WIDTH;
        // The page shows the covered distance divided by 550, so this reads as 800.
        v.distance_covered = 550 * 800;
        v.collected_objects.at(ItemType::coin, 2).amount = 14;
        v.crystals_status.at(1, 1).collected = true;
        v.crystals_status.at(p::TOTAL_LEVELS, 3).collected = true;
        scene.showResults();
    }

    /// Fade in (500 ms), count-up (1000), two crystals, the score and two records.
    static constexpr Millis OPEN = 500 + 1000 + 1000 + 1300 + 2000 + 100;

    std::string text(const ShadowText& shown) { return shown.getText(); }

    void shot(const std::string& name) { writeShot("results-" + name); }

    Services* services_ = nullptr;
    std::shared_ptr<NetworkLog> log_ = std::make_shared<NetworkLog>();
};

TEST_F(ResultsPageTest, ALostRunCountsUpRevealsItsCrystalsAndThenAnswers) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    // Type 2 sits in the middle, with types 1 and 3 the same distance to its left and right.
    EXPECT_DOUBLE_EQ(page.crystalX(2), 0);
    EXPECT_DOUBLE_EQ(page.crystalX(1), -1.25 * 60);
    EXPECT_DOUBLE_EQ(page.crystalX(3), 1.25 * 60);
    // Read before the loss, because opening the results banks the coins at once and not after the
    // count-up.
    const auto credit = services_->gamestate.getCredit();
    lose(scene);
    const int gained = gainedCoins(scene.vars());
    EXPECT_EQ(scene.vars().game_phase, GamePhase::gameover);
    EXPECT_EQ(services_->gamestate.getCredit(), credit + gained) << "the outcome is saved first";
    ASSERT_TRUE(scene.vars().isDistanceRecord && scene.vars().isScoreRecord);

    // The fade ends at 500 ms, so this is the middle of the count-up, with progress near 0.25. The
    // wide bounds leave room for frame steps.
    runFor(500 + 500);
    EXPECT_GT(page.progress(), 0.1);
    EXPECT_LT(page.progress(), 0.4) << "half way through a count-up to 0.5";
    // Now 1600 ms in, 100 past the count-up: the values are final, but crystals, score and records
    // still hold the buttons back.
    runFor(600);
    EXPECT_EQ(text(page.distanceText()), "800");
    EXPECT_EQ(text(page.coinsText()), std::to_string(gained));
    EXPECT_NEAR(page.progress(), 0.5, 1e-9);
    EXPECT_EQ(text(page.levelHeader()), "Level 2");
    EXPECT_FALSE(page.enabled());

    // Brings the total to OPEN, 5900 ms. The fade and the timeline of 5300 end at 5800.
    runFor(OPEN - 1600);
    EXPECT_TRUE(page.enabled());
    EXPECT_DOUBLE_EQ(page.crystalOpacity(1), 1);
    EXPECT_DOUBLE_EQ(page.crystalOpacity(2), 0.1) << "no crystal of that type in this attempt";
    EXPECT_DOUBLE_EQ(page.crystalOpacity(3), 1) << "the last level's crystal counts too";
    EXPECT_EQ(log_->bestScores, 1) << "a new best score is posted";
    shot("open");
}

TEST_F(ResultsPageTest, ARunEndedAtALevelsStartShowsItsFinalValuesAtOnce) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    GameVars& v = scene.vars();
    v.game_phase = GamePhase::captured;
    // A whole number of widths makes the share 0, so the count-up takes no time. Dividing by its
    // length would fail here.
    v.world_X_offset = 2 * p::LEVEL_WIDTH;
    v.distance_covered = 550 * 40;
    scene.showResults();
    runFor(500 + 2 * FRAME_TIME);
    EXPECT_EQ(text(page.distanceText()), "40");
    EXPECT_DOUBLE_EQ(page.progress(), 0);
    // The step that enables the page is still scheduled, though the numbers are final.
    EXPECT_TRUE(page.pendingReady());
    // No crystals in this attempt, so the 1300 fixed ms and two records are all that is left.
    runFor(1300 + 2000);
    EXPECT_TRUE(page.enabled()) << "crystals, score and records still come";
}

TEST_F(ResultsPageTest, ASharePaysOnceAnAttemptAndOnlyOnSuccess) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    runFor(OPEN);
    const auto credit = services_->gamestate.getCredit();
    const int gained = gainedCoins(scene.vars());

    // The post goes out at once but its answer is held back, so the state in between can be
    // checked: buttons on, nothing paid.
    page.facebookButton().release();
    ASSERT_EQ(log_->feedPosts, 1);
    EXPECT_EQ(log_->actions, 1) << "the open-graph action, once an attempt";
    EXPECT_TRUE(scene.buttons().isEnabled()) << "the page answers while the post is under way";
    log_->feedAnswer(true);
    EXPECT_EQ(page.mark(ShareNetwork::social), ShareMark::check);
    EXPECT_FALSE(page.facebookButton().isEnabled());
    // The reward goes to the credit and also into the number of coins on the page.
    EXPECT_EQ(services_->gamestate.getCredit(), credit + shareReward(gained));
    EXPECT_EQ(text(page.coinsText()), std::to_string(gained + shareReward(gained)));

    page.twitterButton().release();
    ASSERT_EQ(log_->tweets, 1) << "the microblog page starts the tweet";
    EXPECT_TRUE(page.browserWindow().getVisibility());
    // The second success gets its mark and closes the browser window, but the attempt has already
    // been paid for, so the credit stays.
    log_->tweetAnswer->twitterSuccess();
    EXPECT_FALSE(page.browserWindow().getVisibility());
    EXPECT_EQ(page.mark(ShareNetwork::microblog), ShareMark::check);
    EXPECT_EQ(services_->gamestate.getCredit(), credit + shareReward(gained))
        << "both networks together pay once";
}

TEST_F(ResultsPageTest, AFailedRefusedOrUnreachableShareMarksACrossAndPaysNothing) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    runFor(OPEN);
    const auto credit = services_->gamestate.getCredit();

    page.facebookButton().release();
    log_->feedAnswer(false);
    EXPECT_EQ(page.mark(ShareNetwork::social), ShareMark::cross);
    ASSERT_TRUE(services_->engine.alerts().open());
    EXPECT_EQ(services_->engine.alerts().open()->title, "Facebook Error");
    // The alert has to be closed here, or the later check that a cancel opens none would find this
    // one.
    services_->engine.alerts().answer(1);

    page.twitterButton().release();
    log_->tweetAnswer->twitterCancel();
    EXPECT_EQ(page.mark(ShareNetwork::microblog), ShareMark::cross);
    EXPECT_FALSE(services_->engine.alerts().open()) << "a cancel has no alert";
    EXPECT_EQ(services_->gamestate.getCredit(), credit);
    // Neither failure uses up the attempt's reward.
    EXPECT_FALSE(scene.vars().scoreShared);
    EXPECT_TRUE(scene.buttons().isEnabled());
}

TEST_F(ResultsPageTest, AnUnreachableNetworkShowsTheAlertAndLeavesTheButtonsAnswering) {
    log_->social = false;
    log_->microblog = false;
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    runFor(OPEN);
    // Both buttons have to take the same path: an alert, no request sent, and a button that still
    // works afterwards. Each alert is answered before the next button is tried.
    for (Button* button : {&page.facebookButton(), &page.twitterButton()}) {
        button->release();
        ASSERT_TRUE(services_->engine.alerts().open());
        EXPECT_EQ(services_->engine.alerts().open()->title, "Host Unreachable");
        services_->engine.alerts().answer(1);
        EXPECT_TRUE(scene.buttons().isEnabled());
        EXPECT_TRUE(button->isEnabled()) << "it may be tried again";
    }
    EXPECT_EQ(log_->feedPosts + log_->tweets, 0);
}

TEST_F(ResultsPageTest, AnAnswerAfterARestartNeitherPaysNorMarksTheNewAttempt) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    runFor(OPEN);
    // Both shares are left without an answer, so their callbacks still belong to this attempt when
    // the next one begins.
    page.facebookButton().release();
    page.twitterButton().release();
    const auto credit = services_->gamestate.getCredit();

    page.tryAgainButton().release();
    runFor(300);
    EXPECT_EQ(scene.vars().game_phase, GamePhase::touchtostart);
    EXPECT_DOUBLE_EQ(page.group().getTransparency(), 0);
    EXPECT_FALSE(page.browserWindow().getVisibility());

    // Each callback has to notice that its attempt is over. Paying here would credit the new
    // attempt for a share of the old one, and a mark would show on a fresh page.
    log_->feedAnswer(true);
    log_->tweetAnswer->twitterSuccess();
    EXPECT_EQ(services_->gamestate.getCredit(), credit);
    EXPECT_FALSE(scene.vars().scoreShared);
    EXPECT_EQ(page.mark(ShareNetwork::social), ShareMark::none);
    EXPECT_EQ(page.mark(ShareNetwork::microblog), ShareMark::none);

    // The second attempt of the visit: the feed post and the tweet are not sent again.
    lose(scene);
    runFor(OPEN);
    page.facebookButton().release();
    page.twitterButton().release();
    EXPECT_EQ(log_->feedPosts, 1);
    EXPECT_EQ(log_->tweets, 1) << "the late tweet still counts for the visit";
    // The count goes from 1 to 2 although no second post was sent, because this limit is per
    // attempt and the other per visit.
    EXPECT_EQ(log_->actions, 2) << "the open-graph action goes once an attempt";
}

TEST_F(ResultsPageTest, AnAnswerAfterTheExitReachesNothing) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    runFor(OPEN);
    page.facebookButton().release();
    const auto credit = services_->gamestate.getCredit();
    // Leaves with a post still under way; 1000 ms let the change to the menu finish.
    page.levelsButton().release();
    runFor(1000);
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
    // The scene has been left, so the callback must not reach into the page. From here on the test
    // reads only the services.
    log_->feedAnswer(true);
    EXPECT_EQ(services_->gamestate.getCredit(), credit);
}

TEST_F(ResultsPageTest, TheBackKeyDuringTheCountUpLeavesForTheLevelsAndStopsTheTimeline) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    lose(scene);
    // 400 ms into a count-up of 1000, so the numbers are still moving when the key comes.
    runFor(500 + 400);
    ASSERT_TRUE(page.pendingReady());
    // Set to another page first, so that the 3 at the end can come only from the back key.
    services_->gamestate.setTargetPage(1);
    engine().key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::down});
    engine().key({.key = KeyEvent::Key::back, .phase = KeyEvent::Phase::up});
    EXPECT_FALSE(page.pendingReady()) << "the ready step is cancelled";
    // Taken right after the key and compared 100 ms later: a count-up still running would have
    // changed it.
    const std::string shown = text(page.distanceText());
    runFor(100);
    EXPECT_EQ(text(page.distanceText()), shown) << "the count-up stops";
    EXPECT_FALSE(page.enabled());
    runFor(1000);
    EXPECT_EQ(services_->director.scene(), scenes::MENU);
    EXPECT_EQ(services_->gamestate.getTargetPage(), 3);
}

TEST_F(ResultsPageTest, TheRatingQuestionComesOnlyAtZeroAndOnline) {
    GameScene& scene = enter();
    ResultsPage& page = *scene.resultsPage();
    Alerts& alerts = services_->engine.alerts();
    GameState& state = services_->gamestate;

    // Any rating other than 0 means the question is settled for now, even with a network.
    state.setRating(1);
    page.checkRating();
    EXPECT_FALSE(alerts.open());
    state.setRating(0);
    log_->online = false;
    page.checkRating();
    EXPECT_FALSE(alerts.open()) << "not asked without a network";
    // Being offline must not use the question up; it stays due for the next time.
    EXPECT_EQ(state.getRating(), 0);

    log_->online = true;
    page.checkRating();
    ASSERT_TRUE(alerts.open());
    EXPECT_EQ(alerts.open()->title, "Enjoying Wobbletrek?");
    // Button 2 is later: the session's rating becomes -1 and stops further questions, while the
    // saved row stays different.
    alerts.answer(2);
    EXPECT_EQ(state.getRating(), -1);
    EXPECT_NE(readRow(services_->database, "rating").value_or(""), "-1")
        << "later: asked again next launch";

    // Put back to 0 by hand, since the answer before closed the question for this session.
    state.setRating(0);
    page.checkRating();
    // Button 1 is rate: -1 is saved this time, and then the store page is tried, which opens a
    // second alert.
    alerts.answer(1);
    EXPECT_EQ(readRow(services_->database, "rating").value_or(""), "-1");
    ASSERT_TRUE(alerts.open()) << "no store page is set up here";
    EXPECT_EQ(alerts.open()->title, "Host Unreachable");
}

} // namespace
} // namespace wobbletrek::testing_scenes
