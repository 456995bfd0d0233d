/// The page that closes a lost run: it counts the run up, shows its crystals and records, lets the
/// player try again or go back to the levels, shares the score for a few coins and, after a new
/// best score, may ask for a rating.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/signal.h"
#include "engine/core/timers.h"
#include "engine/display/group.h"
#include "online/facebook.h"
#include "online/graph_client.h"
#include "online/twitter.h"
#include "scenes/game/game_scene.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {
class BrowserWindow;
class WebFrames;
class Button;
class Character;
class Emitter;
class Image;
class ParticleLayer;
class Raylights;
class Rect;
class Shake;
class ShadowText;
class WorldParticles;
} // namespace wobbletrek

namespace wobbletrek::game {

// The rules of the page, as plain data.

/// How far the attempt got into the level it ended in, 0 to 1; 1 once a level was repeated.
double levelReached(const GameVars& vars);

/// The count-up lasts this long for a share `f` of the last level.
Millis countUpTime(double f);

/// What the count-up shows.
struct CountUpView {
    double distance = 0;
    double coins = 0;
    /// The progress bar's fill.
    double progress = 0;
    friend bool operator==(const CountUpView&, const CountUpView&) = default;
};

/// The count-up of a distance `d` and coins `c` after `elapsed` ms; once its time is over (at
/// once for a run that ended at a level's start) the final values.
CountUpView countUpAt(double d, double c, double f, Millis elapsed);

/// The crystal types collected in this attempt, in any of the fifteen levels.
std::array<bool, parameters::TOTAL_CRYSTALS> countedCrystals(const CrystalsStatus& crystals);

/// When each step of the page's timeline starts, counted from the end of its fade-in.
struct Timeline {
    Millis crystals = 0;
    Millis score = 0;
    Millis records = 0;
    /// The buttons answer from here on.
    Millis ready = 0;
};
Timeline timelineOf(double f, int countedTypes, bool distanceRecord, bool scoreRecord);

/// A share pays a tenth of the attempt's coins.
int shareReward(int gainedCoins);

/// Whether a feed post went through: the player is logged in and the answer carries no error.
bool feedPostSucceeded(bool logged, const GraphReply& reply);

/// The three answers of the rating question, and a dismissal.
enum class RatingChoice { dismissed = 0, rate = 1, later = 2, never = 3 };

/// What a rating answer leaves: the counter in memory, the row to store (if any), and whether the
/// store's page opens.
struct RatingOutcome {
    int counter = 0;
    std::optional<int> stored;
    bool openPage = false;
    friend bool operator==(const RatingOutcome&, const RatingOutcome&) = default;
};
RatingOutcome ratingOutcome(RatingChoice choice, int counter);

// What the page needs of the two networks.

enum class ShareNetwork { social, microblog };

/// The networks as the page shares on them. Each answer is called at most once; the page guards
/// every answer so that one arriving after the attempt or the scene is over is dropped.
class ScoreNetworks {
public:
    virtual ~ScoreNetworks() = default;
    /// The network's host answers and its account is set up.
    virtual bool reachable(ShareNetwork network) = 0;
    /// Any connection at all, for the rating question.
    virtual bool online() = 0;
    /// Notices a login made meanwhile.
    virtual void refreshLogin() = 0;
    /// Queued posts: a new best score and the open-graph score action.
    virtual void postBestScore(int score) = 0;
    virtual void postScoreAction(GraphParameters parameters) = 0;
    /// The feed post's parameters for a score; nothing when no text can be made.
    virtual std::optional<GraphParameters> feedPayload(int score) = 0;
    /// Sent at once, logging in first when needed; `done` hears whether it went through.
    virtual void postFeed(GraphParameters parameters, Callback<void(bool)> done) = 0;
    virtual std::optional<std::string> tweetText(int score) = 0;
    /// Runs inside the browser window's microblog page.
    virtual void tweet(std::string text, TwitterCallbacks callbacks) = 0;
};

/// The real networks of the services.
std::unique_ptr<ScoreNetworks> onlineNetworks(Services& services);

/// A share button's mark.
enum class ShareMark { none, check, cross };

/// Built once per scene visit, hidden and disabled, in the scene's overlay above the pause page;
/// reused for every attempt.
class ResultsPage : public Owner {
public:
    ResultsPage(GameScene& scene, std::unique_ptr<ScoreNetworks> networks);
    ~ResultsPage();
    /// Shares through other networks from now on; a test's fake.
    void setNetworks(std::unique_ptr<ScoreNetworks> networks) { networks_ = std::move(networks); }
    ResultsPage(const ResultsPage&) = delete;
    ResultsPage& operator=(const ResultsPage&) = delete;

    /// Opens the page for an attempt whose outcome has been saved, and runs its timeline.
    void animate();
    /// Disables and fades the page out, resets it, then runs `then`.
    void deanimate(Action then);
    void enable();
    void disable();
    void reset();
    /// The scene's exit: nothing of the page runs any more.
    void dispose();

    // The commands of the page.
    void touchTryAgain();
    /// Also what the back key does on this page.
    void touchLevels();
    void shareScoreOnFacebook();
    void shareScoreOnTwitter();
    void checkRating();

    // What is shown, for the scene and its tests.
    Group& group() const { return *group_; }
    bool enabled() const { return enabled_; }
    /// The ready step is waiting on its timer.
    bool pendingReady() const { return enableTimer_.active(); }
    Button& tryAgainButton() const { return *tryAgain_; }
    Button& levelsButton() const { return *levels_; }
    Button& facebookButton() const { return *facebook_.button; }
    Button& twitterButton() const { return *twitter_.button; }
    ShareMark mark(ShareNetwork network) const;
    const ShadowText& distanceText() const { return *distance_; }
    const ShadowText& coinsText() const { return *coins_; }
    const ShadowText& creditText() const { return *credit_; }
    const ShadowText& levelHeader() const { return *levelHeader_; }
    const ShadowText& levelName() const { return *levelName_; }
    double progress() const { return progress_; }
    /// Crystal types 1 to 3: the icon's opacity.
    double crystalOpacity(int type) const;
    double crystalX(int type) const;
    BrowserWindow& browserWindow() const { return *browser_; }

private:
    struct ShareButton {
        Button* button = nullptr;
        Image* check = nullptr;
        Image* cross = nullptr;
        std::unique_ptr<Shake> shake;
    };
    struct CrystalIcon {
        Image* icon = nullptr;
        Raylights* rays = nullptr;
    };

    void buildBlocks();
    void buildCentre();
    void buildButtons();
    Button& makeAction(std::string name, std::string_view image, Action command);
    ShareButton makeShare(std::string name, std::string_view image, Action command);
    void updateDistance(double n);
    void updateCoins(double n);
    void updateTotal(double credit);
    void updateProgress(double p);
    void updateLevel(int level);
    void setMark(ShareButton& share, ShareMark mark);
    void prepare();
    void runTimeline();
    void countUp(const FrameEvent& event);
    void revealCrystal(int type, Millis delay);
    void revealScore(Millis delay);
    void revealRecords(Millis delay);
    void ready();
    void fallingStar();
    void emitCrystalBurst(int type, Vec2 at);
    void emitSparks(Vec2 at);
    void emitConfetti();
    /// Holds the page's buttons while `post` starts a share; an unreachable network only says so.
    void startShare(ShareNetwork network, std::string_view name, const std::function<void()>& post);
    void postOnFacebook();
    void postOnTwitter();
    void shareResult(ShareButton& share, bool success);
    void shareFailed(ShareButton& share, std::string title, std::string text);
    void hideBrowser();
    void alert(std::string title, std::string text);
    void onPress();

    GameScene& scene_;
    Services& services_;
    std::unique_ptr<ScoreNetworks> networks_;
    std::unique_ptr<WebFrames> frames_;
    Size content_;
    Group* group_ = nullptr;
    Rect* backdrop_ = nullptr;
    ParticleLayer* stars_ = nullptr;
    std::unique_ptr<Emitter> emitter_;
    std::unique_ptr<WorldParticles> figureParticles_;
    Group* centre_ = nullptr;
    std::array<CrystalIcon, parameters::TOTAL_CRYSTALS> crystals_{};
    Group* scoreBlock_ = nullptr;
    ShadowText* score_ = nullptr;
    ShadowText* scoreBest_ = nullptr;
    Group* bar_ = nullptr;
    Rect* fill_ = nullptr;
    Weak<Character> portrait_;
    ShadowText* distance_ = nullptr;
    ShadowText* distanceBest_ = nullptr;
    Image* recordIcon_ = nullptr;
    ShadowText* coins_ = nullptr;
    ShadowText* credit_ = nullptr;
    Image* coinIcon_ = nullptr;
    ShadowText* levelHeader_ = nullptr;
    ShadowText* levelName_ = nullptr;
    Button* tryAgain_ = nullptr;
    Button* levels_ = nullptr;
    ShareButton facebook_;
    ShareButton twitter_;
    BrowserWindow* browser_ = nullptr;

    double progress_ = 0;
    bool enabled_ = false;
    /// Shown for an attempt and not yet on its way out: one way out is taken, the others ignored.
    bool open_ = false;
    bool disposed_ = false;
    int starFrame_ = -1;
    Listener falling_;
    Listener counting_;
    Timer enableTimer_;
    /// One life per attempt: the count-up, the reveals and every share answer belong to it.
    std::unique_ptr<Owner> attempt_;
    // The count-up's figures, taken when it starts.
    double countDistance_ = 0;
    double countCoins_ = 0;
    double countShare_ = 0;
    Millis countStart_ = 0;
    int countFrame_ = 0;
};

} // namespace wobbletrek::game
