/*
 * Runs the page shown after a run: it counts the distance, coins and progress up, reveals
 * crystals, score and records in turn, then opens the buttons for a retry, the level list and
 * sharing. Free functions turn the run's variables into plain numbers and times, and the page
 * applies them through timers, transitions and a frame listener. The constructor builds the
 * display tree once; after that a visit goes animate, runTimeline, ready and deanimate. Callbacks
 * that belong to one visit are guarded by attempt_, which deanimate revokes, while those that must
 * outlive the visit are guarded by the page and end in dispose. Sharing goes through
 * ScoreNetworks, with flags in the run's variables that stop repeated posts and rewards.
 */
#include "scenes/game/results_page.h"

#include "actors/character.h"
#include "engine/core/math.h"
#include "progress/configuration.h"
#include "scenes/game/scoring.h"
#include "scenes/game/tuning.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/browser_window.h"
#include "widgets/button.h"
#include "world/animations.h"
#include "world/effects.h"
#include "world/particle.h"

#include <algorithm>
#include <variant>

namespace wobbletrek::game {
namespace {

namespace p = parameters;

constexpr std::string_view BUTTONS = "media/images/universal/buttons/";
constexpr std::string_view ICONS = "media/images/universal/icons/";
constexpr std::string_view BUTTON_SOUND = "BUTTON_SOUND_INDEX";
constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr Color GREEN{0, 255, 0};
constexpr Color RED{255, 0, 0};
constexpr double BACKDROP_ALPHA = 0.9;
constexpr double SHADE_ALPHA = 0.5;
/// The share of the height at which the corner blocks set their figures, clear of the captions.
constexpr double VALUE_Y = 0.12;
/// And of their best lines under them.
constexpr double BEST_Y = 0.19;
constexpr double SKY_DARKENING = 0.75;
constexpr double ACTION_SIZE = 84;
constexpr double SHARE_SIZE = 32;
constexpr double MARK_SIZE = 16;
constexpr double CRYSTAL_SIZE = 60;
constexpr Size RECORD_ICON{68, 56};
constexpr double FLAG_SIZE = 32;
constexpr double BAR_HEIGHT = 6;
// The progress bar's length as a share of the content width: 480 wide gives a bar of 276. Building
// the bar and placing the portrait both use it, so the portrait stays in step with the fill.
constexpr double BAR_SHARE = 0.575;
constexpr double PORTRAIT_SCALE = 0.35;
constexpr double PORTRAIT_PAST_FILL = 0.2;
constexpr Millis PAGE_FADE_IN = 500;
constexpr Millis PAGE_FADE_OUT = 200;
constexpr Millis FLASH_FADE = 150;
constexpr Millis MUSIC_OUT = 500;
constexpr Millis MUSIC_IN = 250;
/// The count-up over a whole level.
constexpr Millis COUNT_UP_TIME = 2000;
// The gap between two crystal reveals. It is longer than CRYSTAL_FADE, so one icon is fully shown,
// with its burst and sound, before the next begins to fade in.
constexpr Millis CRYSTAL_STEP = 500;
constexpr Millis CRYSTAL_FADE = 250;
constexpr Millis RAYS_FADE = 500;
constexpr Millis SCORE_PAUSE = 300;
constexpr Millis SCORE_GROW = 300;
constexpr Millis SCORE_HIT_DELAY = 150;
constexpr Millis RECORD_PAUSE = 1000;
constexpr Millis ONE_RECORD = 1000;
// The time kept free for the record effects before the buttons open. With both records the
// confetti waits for the icon to land, hence the longer wait.
constexpr Millis TWO_RECORDS = 2000;
constexpr Millis RECORD_LANDING = 500;
constexpr Millis CONFETTI_DELAY = 10;
/// The falling stars and the portrait's glances come once in this many frames.
constexpr int STAR_PERIOD = 60;
constexpr int CONFETTI = 100;
constexpr int SPARKS = 30;
constexpr int BURST = 20;
/// The fixed English texts of the platform's alerts.
constexpr std::string_view UNREACHABLE = "Host Unreachable";
constexpr std::string_view OK = "Ok";

/// A whole number without a fraction, as the counters show it.
std::string numberText(double number) {
    return std::to_string(static_cast<long long>(math::round(number)));
}

std::string twoDigits(int number) {
    return utils::normalizeNumber(number, 2);
}

// The share is what remains, not what is taken away: 0.75 turns {200, 100, 40} into {150, 75, 30},
// and 1 leaves the colour as it is.
Color darkened(Color color, double share) {
    return {color.r * share, color.g * share, color.b * share};
}

/// Puts an object's shown left edge at `x`, and its centre at `y`.
void placeLeft(DisplayObject& object, double x, double y) {
    // The shift is the gap between the wanted edge and the shown one, so it works whatever the
    // text's width. With x at 100 and the shown left edge at 80, a wanted edge of 10 gives 100 +
    // 10 - 80 = 30. The page's group is neither moved nor scaled, so content coordinates and its
    // own agree here.
    object.setY(y);
    object.setX(object.getX() + x - object.contentBounds().left);
}

void placeRight(DisplayObject& object, double x, double y) {
    object.setY(y);
    object.setX(object.getX() + x - object.contentBounds().right());
}

/// The place of a crystal icon, in icon widths from the middle, for the types unlocked.
double crystalSlot(int type, int maxType) {
    switch (maxType) {
    case 1:
        return 0;
    case 2:
        return type == 1 ? -0.75 : 0.75;
    default:
        return (type - 2) * 1.25;
    }
}

/// The feed post's parameters: only the fields that hold something.
GraphParameters feedParameters(const FeedPayload& payload) {
    // The first pair in the list is spelled out because the element type is deduced from it; the
    // rest can then be bare braces. The pairs hold pointers, so a string is copied only when it
    // goes into the result.
    GraphParameters parameters;
    for (const auto& [key, value] : {std::pair{"message", &payload.message},
                                     {"name", &payload.name},
                                     {"link", &payload.link},
                                     {"caption", &payload.caption},
                                     {"description", &payload.description},
                                     {"source", &payload.source},
                                     {"picture", &payload.picture}})
        if (!value->empty())
            parameters[key] = *value;
    return parameters;
}

/// The browser window's pages through the engine's web pop-up and the microblog client.
class ServiceFrames final : public WebFrames {
public:
    explicit ServiceFrames(Services& services) : services_(services) {}
    void setMicroblogWindow(Box frame) override {
        services_.twitter.setWindowSize(frame.width, frame.height, frame.left, frame.top);
    }
    // The frame is not used: the pop-up is shown with the address alone. The handler is guarded by
    // this object's own owner, not by the page.
    void openWebPopup(Box, std::string address) override {
        services_.webPopup.show(address, owner_.guarded([](const std::string&) { return false; }));
    }
    void closeWebPopup() override { services_.webPopup.close(); }

private:
    Services& services_;
    Owner owner_;
};

// The live implementation of the page's network interface. It is an Owner as well, so the replies
// that use this object are guarded by its own lifetime rather than by a visit to the page.
class OnlineNetworks final : public ScoreNetworks, public Owner {
public:
    explicit OnlineNetworks(Services& services) : s_(services) {}

    bool reachable(ShareNetwork network) override {
        const Settings& settings = s_.engine.settings();
        if (network == ShareNetwork::social) {
            // The host is asked about last: with the client not ready or no host in the settings,
            // the answer is false without a look at the network.
            const auto host = settings.text(setting::socialGraphHost);
            return s_.facebook.ready() && host && s_.device.isHostReachable(*host);
        }
        const auto host = settings.text(setting::microblogApiHost);
        return s_.twitter.initialised() && host && s_.device.isHostReachable(*host);
    }
    bool online() override { return s_.device.isNetworkReachable().reachable; }
    void refreshLogin() override { s_.facebook.isLogged(); }
    void postBestScore(int score) override {
        // The reply is written to the log and nowhere else, so a failed post leaves no trace on
        // the page.
        s_.facebook.execGraph({.target = "me/scores",
                               .method = "POST",
                               .parameters = {{"score", std::to_string(score)}}},
                              guarded([this](const GraphReply& reply) {
                                  s_.log(std::string("SCORE POSTED: ") +
                                         (reply ? reply->dump() : "nil"));
                              }),
                              ExecMode::queued);
    }
    void postScoreAction(GraphParameters parameters) override {
        // An empty callback: the caller gets no word of the outcome and must not wait for one.
        s_.facebook.execGraph({.target = "me/wobbletrek:score",
                               .method = "POST",
                               .parameters = std::move(parameters)},
                              {}, ExecMode::queued, AccessType::app);
    }
    std::optional<GraphParameters> feedPayload(int score) override {
        // The payload is a variant whose kind depends on the network. Having none, or one of the
        // other kind, gives nullopt, which the page reports as a failed share.
        const auto payload = s_.social.getScorePayload("facebook", score);
        if (!payload || !std::holds_alternative<FeedPayload>(*payload))
            return std::nullopt;
        return feedParameters(std::get<FeedPayload>(*payload));
    }
    void postFeed(GraphParameters parameters, Callback<void(bool)> done) override {
        s_.facebook.execGraph(
            {.target = "me/feed", .method = "POST", .parameters = std::move(parameters)},
            guarded([this, done](const GraphReply& reply) {
                // The login is looked up when the reply arrives, not when the post is made, so a
                // session that ended in between counts as a failure.
                done(feedPostSucceeded(s_.facebook.isLogged().logged, reply));
            }),
            ExecMode::prompt);
    }
    std::optional<std::string> tweetText(int score) override {
        const auto payload = s_.social.getScorePayload("twitter", score);
        if (!payload || !std::holds_alternative<std::string>(*payload))
            return std::nullopt;
        return std::get<std::string>(*payload);
    }
    void tweet(std::string text, TwitterCallbacks callbacks) override {
        s_.twitter.tweet({.message = std::move(text)}, std::move(callbacks));
    }

private:
    Services& s_;
};

} // namespace

// The rules.

double levelReached(const GameVars& vars) {
    // A repeated level counts as complete and fills the bar. Otherwise this is the part of the
    // current level covered: an offset of 2.25 level widths gives 0.25, and exactly 2 widths give
    // 0, which leaves nothing to count up.
    if (vars.level_repeated > 0)
        return 1;
    return math::mod(vars.world_X_offset, p::LEVEL_WIDTH) / p::LEVEL_WIDTH;
}

// The time grows with the share of the level, so the bar fills at the same speed after short and
// long runs: 0.25 takes 500 ms, a full level 2000 ms.
Millis countUpTime(double f) {
    return COUNT_UP_TIME * f;
}

// The figures at a moment of the count-up, with no state kept between calls. For d = 801, c = 11
// and f = 0.5 the count lasts 1000 ms; at 250 ms q is 0.25, which gives a distance of 200, 3 coins
// and progress 0.125. From the end onwards the values come back exactly as passed in, and the same
// early return keeps a zero time out of the division below.
CountUpView countUpAt(double d, double c, double f, Millis elapsed) {
    const Millis D = countUpTime(f);
    // A run that ended right at a level's start has nothing to count: its final values at once.
    if (D <= 0 || elapsed >= D)
        return {.distance = d, .coins = c, .progress = f};
    const double q = elapsed / D;
    return {.distance = math::round(d * q), .coins = math::round(c * q), .progress = q * f};
}

// A type counts once however many levels it was collected in, so the result has at most one reveal
// per type. Types and levels are numbered from 1, the array from 0.
std::array<bool, p::TOTAL_CRYSTALS> countedCrystals(const CrystalsStatus& crystals) {
    std::array<bool, p::TOTAL_CRYSTALS> counted{};
    for (int type = 1; type <= p::TOTAL_CRYSTALS; ++type)
        for (int level = 1; level <= p::TOTAL_LEVELS; ++level)
            if (crystals.at(level, type).collected)
                counted[static_cast<std::size_t>(type - 1)] = true;
    return counted;
}

// Adds up the start times of the reveals, in ms from the end of the fade-in. For f = 0.5, two
// crystal types and both records: crystals at 1000, score at 1000 + 2 * 500 + 300 = 2300, records
// at 3300 and buttons at 5300. Without a record the buttons open at the very moment the records
// would have begun. A reveal whose length changes needs its share changed here too.
Timeline timelineOf(double f, int countedTypes, bool distanceRecord, bool scoreRecord) {
    Timeline line;
    Millis t = countUpTime(f);
    line.crystals = t;
    t += CRYSTAL_STEP * countedTypes + SCORE_PAUSE;
    line.score = t;
    t += RECORD_PAUSE;
    line.records = t;
    if (distanceRecord)
        t += scoreRecord ? TWO_RECORDS : ONE_RECORD;
    else if (scoreRecord)
        t += ONE_RECORD;
    line.ready = t;
    return line;
}

// A tenth of the coins gained, rounded: 27 gives 3 and 4 gives 0. Dividing by 10.0 keeps the
// fraction, where whole-number division would turn 27 into 2.
int shareReward(int gainedCoins) {
    return static_cast<int>(math::round(gainedCoins / 10.0));
}

// A missing reply is a failure, and so is an object with an "error" key. A reply that is not an
// object passes, since it has no keys to look up; the type test must therefore come before
// contains.
bool feedPostSucceeded(bool logged, const GraphReply& reply) {
    return logged && reply && !(reply->is_object() && reply->contains("error"));
}

// Splits an answer into the counter for this launch, the value to store, if there is one, and
// whether to open the store page. checkRating asks only while the counter is 0, so -1 silences it.
// Rating and refusing are stored as well, and so outlast the launch.
RatingOutcome ratingOutcome(RatingChoice choice, int counter) {
    switch (choice) {
    case RatingChoice::rate:
        return {.counter = -1, .stored = -1, .openPage = true};
    case RatingChoice::never:
        return {.counter = -1, .stored = -1};
    case RatingChoice::later:
    case RatingChoice::dismissed:
        // Not again in this launch; the stored counter brings the question back later.
        return {.counter = -1};
    }
    // Reached only by a value outside the enumeration; the counter then stays as it was.
    return {.counter = counter};
}

std::unique_ptr<ScoreNetworks> onlineNetworks(Services& services) {
    return std::make_unique<OnlineNetworks>(services);
}

// The page.

ResultsPage::ResultsPage(GameScene& scene, std::unique_ptr<ScoreNetworks> networks)
    : scene_(scene), services_(scene.services()), networks_(std::move(networks)),
      frames_(std::make_unique<ServiceFrames>(services_)), content_(scene.content()),
      attempt_(std::make_unique<Owner>()) {
    // Children are added from back to front: backdrop, shade, particles, then the texts and
    // buttons, so the stars fly behind the words. The build methods must run before the reset at
    // the end, which follows the pointers they set.
    Display& display = services_.engine.display();
    Group& overlay = *scene.layers().overlay;
    group_ = &display.newGroup(overlay);
    backdrop_ = &display.newRect(*group_, 0, 0, content_.width, content_.height);
    backdrop_->setTransparency(BACKDROP_ALPHA);
    // A day's sky is pale: an ink shade over it lets the white and gold words read at every hour.
    Rect& shade = display.newRect(*group_, 0, 0, content_.width, content_.height);
    shade.setColor(INK);
    shade.setTransparency(SHADE_ALPHA);
    stars_ = &group_->add<ParticleLayer>(services_.engine.runtime());
    // Without a sheet the emitter is offered an empty one, and if none can be made emitter_ stays
    // null. The effects test for that, so the page then runs on without particles.
    const auto sheet = services_.sprites.grabSheet(WorldParticles::sheetOptions());
    if (auto made = Emitter::create(
            display, services_.engine.random(), sheet ? sheet->sheet() : ImageSheet{},
            {.maxRange = content_.height, .thickness = content_.width / 10, .duration = 1500}))
        emitter_ = std::make_unique<Emitter>(std::move(*made));
    figureParticles_ = std::make_unique<WorldParticles>(
        services_.engine.runtime(), display, services_.sprites, services_.engine.random());
    buildCentre();
    buildBlocks();
    buildButtons();

    // Over the page: the window in which the microblog asks for its authorisation.
    Button& close = overlay.add<Button>(
        services_.widgets, ButtonKind::image, Size{40, 40},
        ButtonOptions{.name = "browserCloseButton",
                      .defaultImage = std::string(BUTTONS) + "control_cancel-over.png",
                      .over = std::string(BUTTONS) + "control_cancel-down.png"});
    // The window hangs on the overlay beside the page's group, not inside it, so the page's fade
    // does not reach it. That is why deanimate hides it explicitly.
    browser_ = &overlay.add<BrowserWindow>(services_.widgets, *frames_,
                                           BrowserWindowOptions{.closeButton = &close});
    browser_->setVisibility(false);

    // The page starts out invisible, and animate fades it in. The reset puts the icons and the
    // score block into the state from which the reveals start.
    group_->setTransparency(0);
    reset();
}

// dispose returns at once on a second call, so the owner may have called it earlier.
ResultsPage::~ResultsPage() {
    dispose();
}

// Places are relative to the group's origin at 0.45 of the height: the crystals at -0.17 appear at
// 0.28 of the screen, and the bar at 0.24 appears at 0.69.
void ResultsPage::buildCentre() {
    Display& display = services_.engine.display();
    Translation& words = services_.translation;
    const double W = content_.width, H = content_.height;
    centre_ = &display.newGroup(*group_);
    centre_->setPosition(W / 2, 0.45 * H);

    for (int type = 1; type <= p::TOTAL_CRYSTALS; ++type) {
        CrystalIcon& crystal = crystals_[static_cast<std::size_t>(type - 1)];
        // The rays are added before the icon so that they shine from behind it.
        crystal.rays =
            &centre_->add<Raylights>(display, services_.engine.random(), CRYSTAL_SIZE / 2,
                                     RaylightOptions{.speed = 2,
                                                     .color = p::crystalColor(type).value_or(WHITE),
                                                     .blend = BlendMode::add});
        crystal.icon = &display.newImageRect(*centre_, std::string(ICONS) + "crystal.png",
                                             CRYSTAL_SIZE, CRYSTAL_SIZE);
        crystal.icon->setY(-0.17 * H);
        crystal.rays->setY(-0.17 * H);
    }

    // Caption, figure and best line share a group, so the reveal can scale and fade them as one.
    scoreBlock_ = &display.newGroup(*centre_);
    ShadowText& caption =
        words.newText(*scoreBlock_, words.getLocalizedString("gameover_score_text"), 16);
    caption.setColor(GOLD);
    caption.setY(-0.088 * H);
    score_ = &words.newText(*scoreBlock_, "0", 32);
    score_->setY(0.02 * H);
    scoreBest_ = &words.newText(*scoreBlock_, "", 12);
    scoreBest_->setY(0.115 * H);

    const double length = BAR_SHARE * W;
    // The bar's origin is its left end, so x runs from 0 to the length inside it. The fill, the
    // flags and the portrait rely on this.
    bar_ = &display.newGroup(*centre_);
    bar_->setPosition(-length / 2, 0.24 * H);
    // The track is a groove with an ink rim, which the fill runs along.
    Rect& groove = display.newRoundedRect(*bar_, -2, -BAR_HEIGHT / 2 - 2, length + 4,
                                          BAR_HEIGHT + 4, BAR_HEIGHT / 2 + 2);
    groove.setColor(INK);
    groove.setTransparency(0.6);
    Rect& track = display.newRect(*bar_, 0, -BAR_HEIGHT / 2, length, BAR_HEIGHT);
    track.setTransparency(0.5);
    fill_ = &display.newRect(*bar_, 0, -BAR_HEIGHT / 2, length, BAR_HEIGHT);
    fill_->setStrokeColor(BLACK);
    fill_->setStrokeWidth(1);
    // With the reference point on its left edge, the fill grows to the right when updateProgress
    // scales it, while its start stays put. It is built at full length, so the scale equals the
    // progress.
    fill_->setReferencePoint(ReferencePoint::centerLeft);
    fill_->setPosition(0, 0);
    Image& start = display.newImageRect(
        *bar_, std::string(ICONS) + "gameover_progressbar_start.png", FLAG_SIZE, FLAG_SIZE);
    // The picture's centre is raised by half its height, which stands the flag's foot on the bar's
    // middle line.
    start.setPosition(0, -FLAG_SIZE / 2);
    Image& finish = display.newImageRect(
        *bar_, std::string(ICONS) + "gameover_progressbar_finish.png", FLAG_SIZE, FLAG_SIZE);
    finish.setPosition(length, -FLAG_SIZE / 2);
}

void ResultsPage::buildBlocks() {
    Display& display = services_.engine.display();
    Translation& words = services_.translation;
    const double W = content_.width, H = content_.height;
    const double m = hudMargin(H);

    // The distance, top left.
    ShadowText& distanceCaption =
        words.newText(*group_, words.getLocalizedString("gameover_distance_header"), 18);
    distanceCaption.setColor(GOLD);
    placeLeft(distanceCaption, 2 * m, 0.045 * H);
    // The figures get no place here: their width changes with the text, so the update methods and
    // animate place them after setting it.
    distance_ = &words.newText(*group_, "0", 20);
    distanceBest_ = &words.newText(*group_, "", 10);
    recordIcon_ = &display.newImageRect(*group_, std::string(ICONS) + "highscore.png",
                                        RECORD_ICON.width, RECORD_ICON.height);
    recordIcon_->setPosition(2 * m + RECORD_ICON.width / 2, 0.3 * H);

    // The coins, top right.
    ShadowText& coinsCaption =
        words.newText(*group_, words.getLocalizedString("gameover_coins_header"), 18);
    coinsCaption.setColor(GOLD);
    placeRight(coinsCaption, W - 2 * m, 0.045 * H);
    coins_ = &words.newText(*group_, "0", 20);
    credit_ = &words.newText(*group_, "0", 10);
    coinIcon_ = &display.newImageRect(*group_, std::string(ICONS) + "coin_normal.png", 36, 36);

    // The level, top centre.
    levelHeader_ = &words.newText(*group_, "", 20);
    levelHeader_->setColor(GOLD);
    levelHeader_->setPosition(W / 2, 0.045 * H);
    levelName_ = &words.newText(*group_, "", 14);
    levelName_->setPosition(W / 2, 0.115 * H);

    // The share row and its caption, bottom centre.
    ShadowText& share =
        words.newText(*group_, words.getLocalizedString("social_dock_description"), 12);
    share.setColor(GOLD);
    share.setShadowAlpha(0.75);
    // Between the two corner buttons, narrower screens and longer words alike.
    const double room = W - 2 * (ACTION_SIZE + 2 * m);
    if (const double wide = share.contentBounds().width; wide > room)
        share.scale(room / wide);
    // This must follow the scaling, because the height that sets the distance from the bottom edge
    // is measured as shown.
    share.setPosition(W / 2, H - share.contentBounds().height / 2 - m);
    // The veil's grey is as light as the gold at its edge: an ink pill keeps the call clear of it.
    plateUnder(display, share, {.alpha = 0.7, .padX = 6, .padY = 0});
}

// The sound comes on the press and the command on the release. The button joins the scene's group,
// so turning the group off also covers this button.
Button& ResultsPage::makeAction(std::string name, std::string_view image, Action command) {
    const std::string file(image);
    return group_->add<Button>(
        services_.widgets, ButtonKind::image, Size{ACTION_SIZE, ACTION_SIZE},
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { onPress(); }),
                      .onRelease = guarded([command](const TouchEvent&) { command(); }),
                      .group = &scene_.buttons(),
                      .defaultImage = std::string(BUTTONS) + file + "-over.png",
                      .over = std::string(BUTTONS) + file + "-down.png"});
}

ResultsPage::ShareButton ResultsPage::makeShare(std::string name, std::string_view image,
                                                Action command) {
    Display& display = services_.engine.display();
    ShareButton share;
    const std::string file(image);
    share.button = &group_->add<Button>(
        services_.widgets, ButtonKind::image, Size{SHARE_SIZE, SHARE_SIZE},
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { onPress(); }),
                      .onRelease = guarded([command](const TouchEvent&) { command(); }),
                      .group = &scene_.buttons(),
                      .defaultImage = std::string(BUTTONS) + file + "-over.png",
                      .over = std::string(BUTTONS) + file + "-down.png"});
    // The mark's centre lies 32 / 2 - 16 / 4 = 12 from the button's origin both ways, so a mark of
    // 16 hangs over the corner by a quarter of its size.
    const double corner = SHARE_SIZE / 2 - MARK_SIZE / 4;
    // Both marks are children of the button and so follow its shake. They sit on the same spot,
    // and setMark lets at most one of them show.
    share.check = &display.newImageRect(
        *share.button, std::string(ICONS) + "status_normal_checked.png", MARK_SIZE, MARK_SIZE);
    share.check->setColor(GREEN);
    share.check->setPosition(corner, corner);
    share.cross = &display.newImageRect(
        *share.button, std::string(ICONS) + "status_normal_crossed.png", MARK_SIZE, MARK_SIZE);
    share.cross->setColor(RED);
    share.cross->setPosition(corner, corner);
    share.shake = std::make_unique<Shake>(services_.engine.runtime(), *share.button);
    setMark(share, ShareMark::none);
    return share;
}

void ResultsPage::buildButtons() {
    const double W = content_.width, H = content_.height;
    const double m = hudMargin(H);
    const double half = ACTION_SIZE / 2;
    tryAgain_ =
        &makeAction("tryAgainButton", "action_restart", guarded([this] { touchTryAgain(); }));
    tryAgain_->setPosition(half + m, H - half - m);
    levels_ =
        &makeAction("resultsLevelsButton", "action_levels", guarded([this] { touchLevels(); }));
    levels_->setPosition(W - half - m, H - half - m);

    // Puts the lower edge of the share buttons at 0.9 of the height, above the caption at the
    // bottom. Their centres are two button widths apart, which leaves a gap one button wide.
    const double y = H - 0.1 * H - SHARE_SIZE / 2;
    facebook_ =
        makeShare("facebookButton", "social_facebook", guarded([this] { shareScoreOnFacebook(); }));
    facebook_.button->setPosition(W / 2 - SHARE_SIZE, y);
    twitter_ =
        makeShare("twitterButton", "social_twitter", guarded([this] { shareScoreOnTwitter(); }));
    twitter_.button->setPosition(W / 2 + SHARE_SIZE, y);
}

// What the blocks show.

void ResultsPage::updateDistance(double n) {
    // Setting the text changes its width, so the figure is placed anew after each change to keep
    // its left edge under the caption.
    distance_->setText(n);
    placeLeft(*distance_, 2 * hudMargin(content_.height), VALUE_Y * content_.height);
}

// Sets the shown figure only; the run's coins and the credit are not touched. The right edge stays
// fixed while the number grows to the left.
void ResultsPage::updateCoins(double n) {
    coins_->setText(n);
    placeRight(*coins_, content_.width - 2 * hudMargin(content_.height), VALUE_Y * content_.height);
}

void ResultsPage::updateTotal(double credit) {
    const double m = hudMargin(content_.height);
    credit_->setText(credit);
    placeRight(*credit_, content_.width - 2 * m, BEST_Y * content_.height);
    // The coin's size and place come from the text as it is now shown, so this has to follow
    // placeRight. A text 12 high scales the icon of 36 by a third and puts its centre 6 plus the
    // margin left of the figure.
    const Box shown = credit_->contentBounds();
    const double side = shown.height;
    coinIcon_->setXScale(side / 36);
    coinIcon_->setYScale(side / 36);
    coinIcon_->setPosition(shown.left - m - side / 2, BEST_Y * content_.height);
}

void ResultsPage::updateProgress(double p) {
    progress_ = p;
    // The small addition keeps the scale above zero when the progress is 0, as it is at the start
    // of every visit.
    fill_->setXScale(p + 0.00001);
    // The colour runs from red through yellow to green: 0 gives {255, 0, 0}, 0.25 gives {255,
    // 127.5, 0}, 0.5 gives {255, 255, 0} and 0.75 gives {127.5, 255, 0}. The halves meet at
    // yellow, so there is no jump.
    fill_->setColor(p < 0.5 ? Color{255, 510 * p, 0} : Color{255 * (1 - 2 * (p - 0.5)), 255, 0});
    if (Character* portrait = portrait_.get()) {
        const double end = BAR_SHARE * content_.width * p;
        const double w = portrait->contentBounds().width;
        // The portrait's x is its right edge, as prepare sets the reference point. It leads the
        // end of the fill by a fifth of its shown width: with the fill ending at 138 and a
        // portrait 50 wide, x is 148.
        portrait->setX(end + PORTRAIT_PAST_FILL * w / PORTRAIT_SCALE * PORTRAIT_SCALE);
    }
}

void ResultsPage::updateLevel(int level) {
    Translation& words = services_.translation;
    levelHeader_->setText(utils::replace(words.getLocalizedString("gameover_level_header"),
                                         "__LEVEL_NUMBER__", std::to_string(level)));
    // The names repeat after TOTAL_LEVELS levels while the header shows the full number. Taking 1
    // off before the remainder and adding it back keeps the last level on its own number instead
    // of 0, and the one after it on 1.
    levelName_->setText(words.getLocalizedString(
        "level_name_01" + twoDigits(math::mod(level - 1, p::TOTAL_LEVELS) + 1)));
}

void ResultsPage::setMark(ShareButton& share, ShareMark mark) {
    share.check->setVisibility(mark == ShareMark::check);
    share.cross->setVisibility(mark == ShareMark::cross);
}

// The visible picture is itself the record of the mark; no separate field has to be kept in step
// with it.
ShareMark ResultsPage::mark(ShareNetwork network) const {
    const ShareButton& share = network == ShareNetwork::social ? facebook_ : twitter_;
    if (share.check->getVisibility())
        return ShareMark::check;
    return share.cross->getVisibility() ? ShareMark::cross : ShareMark::none;
}

double ResultsPage::crystalOpacity(int type) const {
    // Types count from 1. at() throws for a type out of range, where plain indexing would read
    // past the array.
    return crystals_.at(static_cast<std::size_t>(type - 1)).icon->getTransparency();
}

double ResultsPage::crystalX(int type) const {
    return crystals_.at(static_cast<std::size_t>(type - 1)).icon->getX();
}

// The lifecycle.

void ResultsPage::reset() {
    // Restores the state before the reveals. It runs while the page cannot be seen: at the end of
    // the constructor and after the fade-out. The crystals take their places here and not in
    // animate, so these follow the highest type unlocked at the time of this call.
    const int maxType = services_.gamestate.getMaxCrystalType();
    for (int type = 1; type <= p::TOTAL_CRYSTALS; ++type) {
        CrystalIcon& crystal = crystals_[static_cast<std::size_t>(type - 1)];
        crystal.icon->setColor(WHITE);
        // Unlocked types show as a faint outline that waits for its reveal; locked ones do not
        // show at all.
        crystal.icon->setTransparency(type <= maxType ? 0.1 : 0);
        const double x = crystalSlot(type, maxType) * CRYSTAL_SIZE;
        crystal.icon->setX(x);
        crystal.rays->setX(x);
        crystal.rays->setTransparency(0);
        crystal.rays->stop();
    }
    recordIcon_->setXScale(2);
    recordIcon_->setYScale(2);
    recordIcon_->setTransparency(0);
    scoreBlock_->setXScale(0.1);
    scoreBlock_->setYScale(0.1);
    scoreBlock_->setTransparency(0);
    // Clears the particles still in flight, so that none appear on the next visit. The effects go
    // on using the same layer afterwards.
    stars_->dispose();
}

void ResultsPage::prepare() {
    const GameVars& v = scene_.vars();
    // Each level moves the sky on by one hour: level 1 keeps the present hour, level 4 shows the
    // sky three hours on.
    const int hours = v.current_level - 1;
    const SkyColors sky =
        services_.weather.getSkyColors({.offsetHours = hours, .offsetMinutes = 0});
    backdrop_->setColor(newGradient(darkened(sky.top, SKY_DARKENING), sky.bottom));

    // A portrait from the last visit is removed before a new one joins the bar, or the two would
    // stand there together. The handle gives null when there is none, as on the first visit.
    if (Character* old = portrait_.get()) {
        old->dispose();
        old->removeSelf();
    }
    Device& device = services_.device;
    FigureServices figures{.runtime = services_.engine.runtime(),
                           .display = services_.engine.display(),
                           .sprites = services_.sprites,
                           .random = services_.engine.random(),
                           .mixer = services_.mixer,
                           .density = {device.getImageSuffix(), device.getImageScale()},
                           .powerLevel = [this](std::string_view kind) {
                               return services_.gamestate.getItemPower(kind);
                           }};
    // The team may be empty, and front() is not allowed on an empty container, so the test comes
    // first and the selected pilot stands in.
    const int pilot =
        v.flightTeam.empty() ? services_.gamestate.getSelectedPilot() : v.flightTeam.front();
    Character& portrait = bar_->add<Character>(figures, standardFigures(), *figureParticles_,
                                               CharacterOptions{.identifier = pilot});
    portrait.setScale(PORTRAIT_SCALE);
    portrait.setReferencePoint(ReferencePoint::centerRight);
    // Raised by a seventh of the height as shown, so the scale has to be set before this line.
    portrait.setY(-portrait.contentBounds().height / 7);
    portrait.play("stand");
    portrait.setExpression(Expression::happy);
    portrait_ = portrait;
}

// Sets the start values while the page is still transparent, then fades it in and hands over to
// runTimeline. The earlier return keeps a disposed page closed.
void ResultsPage::animate() {
    if (disposed_)
        return;
    // From here the two corner commands are allowed; their buttons, however, stay disabled until
    // ready enables them.
    open_ = true;
    GameScene& scene = scene_;
    const GameVars& v = scene.vars();
    Scoreboard& board = services_.scoreboard;
    updateDistance(0);
    updateCoins(0);
    distanceBest_->setText(services_.translation.getLocalizedString("gameover_best_text") + " " +
                           numberText(board.getBestScore(BOARD_CLASSIC, DISTANCE_TYPE)));
    placeLeft(*distanceBest_, 2 * hudMargin(content_.height), BEST_Y * content_.height);
    updateTotal(static_cast<double>(services_.gamestate.getCredit()));
    // The final score is set now, though its block stays transparent until revealScore; unlike
    // distance and coins it is not counted up.
    score_->setText(score(v, scene.records().achievementVars.starPowerUsed));
    scoreBest_->setText(services_.translation.getLocalizedString("gameover_best_text") + " " +
                        numberText(board.getBestScore(BOARD_CLASSIC, SCORE_TYPE)));
    updateLevel(v.current_level);
    recordIcon_->setXScale(2);
    recordIcon_->setYScale(2);
    setMark(facebook_, ShareMark::none);
    setMark(twitter_, ShareMark::none);
    // The portrait must exist before updateProgress(0) below, which stands it at the start of the
    // bar.
    prepare();
    updateProgress(0);

    Mixer& mixer = services_.mixer;
    mixer.fadeOut("music01", MUSIC_OUT);
    // The second track rises to the volume the first one has at this moment, so the change of
    // music keeps the player's loudness.
    mixer.fade("music02", MUSIC_IN, mixer.getChannelVolume("music01"));
    // The guard belongs to the attempt: if the page is left during the fade-in, the timeline does
    // not start.
    services_.transition.to(*group_, {.time = PAGE_FADE_IN,
                                      .alpha = 1,
                                      .transition = easing::inOutQuad,
                                      .onComplete = attempt_->guarded([this] { runTimeline(); })});
}

// Schedules the whole sequence at once, when the fade-in ends. The reveals do not wait for one
// another; their order rests on the delays from timelineOf, which are measured from this moment.
void ResultsPage::runTimeline() {
    const GameVars& v = scene_.vars();
    const double f = levelReached(v);
    const auto counted = countedCrystals(v.crystals_status);
    const int k = static_cast<int>(std::count(counted.begin(), counted.end(), true));
    const Timeline line = timelineOf(f, k, v.isDistanceRecord, v.isScoreRecord);

    countShare_ = f;
    countDistance_ = shownDistance(v.distance_covered);
    countCoins_ = gainedCoins(v);
    // The start comes from the runtime's clock, and countUp subtracts it from the frame event's
    // time.
    countStart_ = services_.engine.runtime().now();
    countFrame_ = 0;
    // With nothing to count there is no frame listener, and the final figures appear at once. This
    // happens when the run ended exactly on a level's start.
    if (countUpTime(f) <= 0) {
        const CountUpView done = countUpAt(countDistance_, countCoins_, f, 0);
        updateDistance(done.distance);
        updateCoins(done.coins);
        updateProgress(done.progress);
    } else {
        counting_ = services_.engine.runtime().enterFrame.add(
            attempt_->guarded([this](const FrameEvent& event) { countUp(event); }));
    }

    // Only counted types take up a step: with types 1 and 3 the reveals start at t and t + 500,
    // with no gap for type 2. This matches the number of steps timelineOf adds before the score.
    Millis t = line.crystals;
    for (int type = 1; type <= p::TOTAL_CRYSTALS; ++type)
        if (counted[static_cast<std::size_t>(type - 1)]) {
            revealCrystal(type, t);
            t += CRYSTAL_STEP;
        }
    revealScore(line.score);
    revealRecords(line.records);
    // The handle is kept so that deanimate and dispose can cancel the wait; the buttons do not
    // open before it ends.
    enableTimer_ = services_.engine.runtime().timers.performWithDelay(
        line.ready, attempt_->guarded([this] { ready(); }));
}

// Works from the elapsed time, not from the number of frames, so dropped frames make the count
// coarser but not longer. The last frame first shows the final figures and then stops the
// listener.
void ResultsPage::countUp(const FrameEvent& event) {
    const Millis elapsed = event.time - countStart_;
    const CountUpView view = countUpAt(countDistance_, countCoins_, countShare_, elapsed);
    updateDistance(view.distance);
    updateCoins(view.coins);
    updateProgress(view.progress);
    if (elapsed >= countUpTime(countShare_)) {
        counting_.cancel();
        return;
    }
    // A tick sounds on every second frame, and its pitch climbs with the bar: 1 at the start, 2.5
    // at half a level, nearly 4 at the end of a full one.
    if (countFrame_++ % 2 == 0)
        services_.mixer.play("PROGRESS_SOUND_INDEX",
                             {.channel = "sounds", .pitch = 1 + 3 * view.progress});
}

// The icon takes its colour right away, still faint, and the rays start turning unseen; the delay
// holds back just the two fades. An unknown type falls back to white.
void ResultsPage::revealCrystal(int type, Millis delay) {
    CrystalIcon& crystal = crystals_[static_cast<std::size_t>(type - 1)];
    const Color color = p::crystalColor(type).value_or(WHITE);
    crystal.icon->setColor(color);
    crystal.rays->start();
    services_.transition.to(*crystal.rays, {.time = RAYS_FADE, .delay = delay, .alpha = 1});
    services_.transition.to(
        *crystal.icon,
        {.time = CRYSTAL_FADE,
         .delay = delay,
         .alpha = 1,
         .transition = easing::inOutQuad,
         .onComplete = attempt_->guarded([this, type] {
             // The burst starts at the icon's centre on the screen, not at its place within the
             // centre group, because the particle layer hangs on the page's group. The pitch rises
             // by a quarter per type: 1, 1.25, 1.5.
             const DisplayObject& icon = *crystals_[static_cast<std::size_t>(type - 1)].icon;
             const Box shown = icon.contentBounds();
             emitCrystalBurst(type, {shown.center().x, shown.center().y});
             services_.mixer.play("CRYSTAL_SOUND_INDEX",
                                  {.channel = "sounds", .pitch = 1 + 0.25 * (type - 1)});
         })});
}

void ResultsPage::revealScore(Millis delay) {
    // The hit sounds 150 ms into the growth of 300 ms. The easing saves most of the growth for the
    // end, so the sound leads into the landing.
    services_.engine.runtime().timers.performWithDelay(
        delay + SCORE_HIT_DELAY, attempt_->guarded([this] {
            services_.mixer.play("HIT_SOUND_INDEX", {.channel = "sounds"});
        }));
    services_.transition.to(
        *scoreBlock_,
        {.time = SCORE_GROW,
         .delay = delay,
         .xScale = 1,
         .yScale = 1,
         .alpha = 1,
         .transition = easing::inExpo,
         .onComplete = attempt_->guarded([this] {
             const Box shown = scoreBlock_->contentBounds();
             // The sparks start below the block's middle, at 0.675 of its height: with the top at
             // 100 and a height of 80 that is 154.
             emitSparks({shown.left + shown.width / 2, shown.top + shown.height * (0.5 + 0.175)});
         })});
}

// Three cases: with both records the icon lands and then sets off the confetti; with the distance
// record alone the icon lands without confetti; with the score record alone the confetti comes
// after a short delay. Without a record nothing is scheduled.
void ResultsPage::revealRecords(Millis delay) {
    const GameVars& v = scene_.vars();
    Action confetti = attempt_->guarded([this] { emitConfetti(); });
    if (v.isDistanceRecord) {
        services_.engine.runtime().timers.performWithDelay(delay, attempt_->guarded([this] {
            services_.mixer.play("HIGHSCORE_SOUND_INDEX", {.channel = "sounds"});
        }));
        // The icon shrinks from the double size set in animate to 0.75, so it seems to drop onto
        // the page.
        services_.transition.to(*recordIcon_,
                                {.time = RECORD_LANDING,
                                 .delay = delay,
                                 .xScale = 0.75,
                                 .yScale = 0.75,
                                 .alpha = 1,
                                 .transition = easing::inQuad,
                                 .onComplete = v.isScoreRecord ? confetti : Action{}});
    } else if (v.isScoreRecord) {
        services_.engine.runtime().timers.performWithDelay(delay + CONFETTI_DELAY, confetti);
    }
}

// The end of the timeline. The buttons open first, then come the notices and the score post, so
// the player need not wait for the network. The question about a rating follows only on a score
// record.
void ResultsPage::ready() {
    enable();
    networks_->refreshLogin();
    const GameVars& v = scene_.vars();
    // Tells of new levels when the next level the game state gives now is higher than the one held
    // in the run's variables.
    if (services_.gamestate.getNextLevel(v.current_level) > v.next_level)
        services_.notifications.notify(
            services_.translation.getLocalizedString("notification_levels_revealed_banner"),
            {.color = GREEN,
             .icon = "media/images/universal/notifications/icons/land_icon.png",
             .iconColor = WHITE});
    if (v.isScoreRecord) {
        networks_->postBestScore(score(v, scene_.records().achievementVars.starPowerUsed));
        checkRating();
    }
}

void ResultsPage::enable() {
    // A second call must change nothing, or another frame listener would be added for the falling
    // stars.
    if (enabled_ || disposed_)
        return;
    enabled_ = true;
    scene_.buttons().enable();
    tryAgain_->enable();
    levels_->enable();
    for (ShareButton* share : {&facebook_, &twitter_}) {
        share->button->enable();
        share->shake->start();
    }
    // fallingStar adds one before it tests, so starting at -1 makes the first star come on the
    // very next frame rather than after 60.
    starFrame_ = -1;
    falling_ = services_.engine.runtime().enterFrame.add(
        guarded([this](const FrameEvent&) { fallingStar(); }));
}

// The flag makes repeated calls harmless, which the commands rely on: they call this and then
// deanimate, which calls it again. The scene's button group is not turned off here; the commands
// do that themselves.
void ResultsPage::disable() {
    if (!enabled_)
        return;
    enabled_ = false;
    tryAgain_->disable();
    levels_->disable();
    for (ShareButton* share : {&facebook_, &twitter_}) {
        share->button->disable();
        share->shake->stop();
    }
    falling_.cancel();
}

// Closes the page and runs the given action once it is out of sight. The fade's callback is
// guarded by the page and not by the attempt, which has just been revoked. If the page is disposed
// during the fade, neither the reset nor the action runs.
void ResultsPage::deanimate(Action then) {
    open_ = false;
    disable();
    // The attempt is over for the page: its count-up, reveals and late answers go with it.
    attempt_->revoke();
    counting_.cancel();
    enableTimer_.cancel();
    hideBrowser();
    services_.transition.to(*group_, {.time = PAGE_FADE_OUT,
                                      .alpha = 0,
                                      .transition = easing::inOutQuad,
                                      .onComplete = guarded([this, then] {
                                          // The reset comes before the action, which may restart
                                          // the game and so open a fresh visit.
                                          reset();
                                          then();
                                      })});
}

// The final end of the page, in contrast to deanimate: no fade and no way back, since animate and
// enable both refuse once disposed_ is set. Revoking the page's own guards comes last, and also
// ends the answers that were allowed to outlast a visit.
void ResultsPage::dispose() {
    if (disposed_)
        return;
    disable();
    disposed_ = true;
    open_ = false;
    attempt_->revoke();
    counting_.cancel();
    enableTimer_.cancel();
    for (CrystalIcon& crystal : crystals_)
        crystal.rays->dispose();
    for (ShareButton* share : {&facebook_, &twitter_})
        share->shake->dispose();
    stars_->dispose();
    browser_->cancelPage();
    browser_->disable();
    if (Character* portrait = portrait_.get())
        portrait->dispose();
    revoke();
}

void ResultsPage::onPress() {
    services_.mixer.play(BUTTON_SOUND, {.channel = "sounds"});
}

// The commands.

void ResultsPage::touchTryAgain() {
    // deanimate clears open_, so a second touch during the fade-out cannot restart the game twice.
    if (!open_)
        return;
    scene_.buttons().disable();
    disable();
    // The flash curtain is optional. Its fade of 150 ms is shorter than the page's 200 ms, so it
    // is fully drawn before the restart.
    if (DisplayObject* flash = scene_.flashCurtain())
        services_.transition.to(*flash,
                                {.time = FLASH_FADE, .alpha = 1, .transition = easing::inOutQuad});
    deanimate(guarded([this] { scene_.restartGame(); }));
}

void ResultsPage::touchLevels() {
    if (!open_)
        return;
    scene_.buttons().disable();
    // The target page is set before the fade, so it is in place by the time quitGame runs.
    services_.gamestate.setTargetPage(3);
    disable();
    deanimate(guarded([this] { scene_.quitGame(); }));
}

void ResultsPage::alert(std::string title, std::string text) {
    services_.engine.alerts().show(std::move(title), std::move(text), {std::string(OK)});
}

// Settles one network for this visit: its button goes off and its mark stays, whether the share
// worked or not. Only a success goes on to the reward.
void ResultsPage::shareResult(ShareButton& share, bool success) {
    share.button->disable();
    share.shake->stop();
    setMark(share, success ? ShareMark::check : ShareMark::cross);
    if (!success)
        return;
    services_.mixer.play("NOTIFICATION_SOUND_INDEX", {.channel = "sounds"});
    GameVars& v = scene_.vars();
    // One reward per run: the flag is shared by both networks, so a second success gets its mark
    // and sound but no more coins.
    if (v.scoreShared)
        return;
    v.scoreShared = true;
    services_.achievements.updateAchievement("nowbeatthis", 100);
    const int gained = gainedCoins(v);
    // With 27 coins gained and a credit of 500, the reward is 3: the coins then show 30 and the
    // total 503. The reward is added to the credit, not to the run's own coins.
    const int reward = shareReward(gained);
    services_.gamestate.setCredit(services_.gamestate.getCredit() + reward);
    updateCoins(gained + reward);
    updateTotal(static_cast<double>(services_.gamestate.getCredit()));
}

// Keeps the scene's buttons off while the post is being started and turns them on again before
// returning; an answer that comes later finds them on. An unreachable host leads to an alert but
// no mark, so the player can try again.
void ResultsPage::startShare(ShareNetwork network, std::string_view name,
                             const std::function<void()>& post) {
    ButtonGroup& buttons = scene_.buttons();
    buttons.disable();
    if (networks_->reachable(network))
        post();
    else
        alert(std::string(UNREACHABLE), "Cannot connect to " + std::string(name));
    buttons.enable();
}

void ResultsPage::shareFailed(ShareButton& share, std::string title, std::string text) {
    alert(std::move(title), std::move(text));
    shareResult(share, false);
}

void ResultsPage::shareScoreOnFacebook() {
    startShare(ShareNetwork::social, "Facebook", [this] { postOnFacebook(); });
}

void ResultsPage::shareScoreOnTwitter() {
    startShare(ShareNetwork::microblog, "Twitter", [this] { postOnTwitter(); });
}

// Sends up to two posts: the score action and the feed entry, each with its own flag in the run's
// variables, so neither goes out twice for one run.
void ResultsPage::postOnFacebook() {
    GameVars& v = scene_.vars();
    const int points = score(v, scene_.records().achievementVars.starPowerUsed);
    if (!v.actionShared) {
        const int pilot =
            v.flightTeam.empty() ? services_.gamestate.getSelectedPilot() : v.flightTeam.front();
        const auto level = services_.store.getLevelDescriptor(v.current_level);
        const auto flier = services_.store.getPilotDescriptor(pilot);
        // The action needs an id for both the level and the pilot. If one is lacking, the action
        // is left out with its flag unset, and the feed entry goes ahead all the same.
        if (level && !level->facebook_id.empty() && flier && !flier->facebook_id.empty()) {
            networks_->postScoreAction({{"points", std::to_string(points)},
                                        {"distance", numberText(shownDistance(v.distance_covered))},
                                        {"level", level->facebook_id},
                                        {"pilot", flier->facebook_id}});
            v.actionShared = true;
        }
    }
    if (v.facebookScoreShared)
        return;
    // Set before the answer is known, so another touch while the post is under way sends nothing.
    // It stays set after a failure too.
    v.facebookScoreShared = true;
    auto payload = networks_->feedPayload(points);
    if (!payload) {
        shareFailed(facebook_, "Facebook Error", "Cannot post to Facebook");
        return;
    }
    // The answer is dropped once the visit is over: no alert, mark or reward then appears on a
    // later one.
    networks_->postFeed(std::move(*payload), attempt_->guarded([this](bool success) {
        if (!success)
            alert("Facebook Error", "Cannot submit to Facebook");
        shareResult(facebook_, success);
        scene_.buttons().enable();
    }));
}

// Used by the window's close button, by an answer to the tweet and by deanimate. Closing the
// window by hand sets no mark and does not touch the shared flag.
void ResultsPage::hideBrowser() {
    browser_->setCloseCallback({});
    browser_->cancelPage();
    browser_->setVisibility(false);
    browser_->disable();
}

void ResultsPage::postOnTwitter() {
    GameVars& v = scene_.vars();
    // This flag is set by the answer, not by the touch, unlike the one for the feed entry. A
    // window closed before an answer therefore leaves the tweet open for another try.
    if (v.twitterScoreShared)
        return;
    const int points = score(v, scene_.records().achievementVars.starPowerUsed);
    auto text = networks_->tweetText(points);
    if (!text) {
        shareFailed(twitter_, "Tweet Error", "Cannot tweet");
        return;
    }
    // The length is only logged; the text is sent unshortened. size() counts bytes, so letters
    // outside ASCII weigh more than one.
    if (text->size() > p::MAX_TWEET_SIZE)
        services_.log("TWEET TOO LONG: " + utils::numberText(text->size()));
    // An answer marks the tweet as sent for the whole visit; only while its attempt lasts
    // does it hide the window, tell and pay.
    const Life attempt = attempt_->life();
    const auto answer = [this, attempt](bool success, bool failed) {
        // Runs for every outcome, a cancel included. A cancel puts up the cross without an alert,
        // while a failure shows both.
        scene_.vars().twitterScoreShared = true;
        if (!attempt.alive())
            return;
        hideBrowser();
        if (failed)
            alert("Twitter Error", "Cannot connect to Twitter");
        shareResult(twitter_, success);
        scene_.buttons().enable();
    };
    // Guarded by the page and not by the attempt, so that a late answer can still set the flag.
    // What belongs to the visit is held back inside by the attempt's life.
    TwitterCallbacks callbacks{.twitterSuccess = guarded([answer] { answer(true, false); }),
                               .twitterFailed = guarded([answer] { answer(false, true); }),
                               .twitterCancel = guarded([answer] { answer(false, false); })};
    browser_->setCloseCallback(guarded([this](const TouchEvent&) { hideBrowser(); }));
    browser_->setTitle("Twitter");
    browser_->setVisibility(true);
    browser_->enable();
    // The tweet starts from the page's callback, after this method may have returned, so the
    // message and the callbacks are captured as copies.
    browser_->loadPage(PageKind::microblog, attempt_->guarded([this, message = *text, callbacks] {
        networks_->tweet(message, callbacks);
    }));
}

// Asks only when the feature is on, the counter stands at 0 and the device is online. The counter
// is tested first, so a settled question costs no look at the network.
void ResultsPage::checkRating() {
    if (!p::RATING_ENABLED)
        return;
    GameState& state = services_.gamestate;
    if (state.getRating() != 0 || !networks_->online())
        return;
    Translation& words = services_.translation;
    const std::string app = words.getLocalizedString("app_name");
    const auto text = [&](std::string_view key) {
        return utils::replace(words.getLocalizedString(key), "__APP_NAME__", app);
    };
    services_.engine.alerts().show(
        text("alerts_rating_question_header"), text("alerts_rating_question_text"),
        {words.getLocalizedString("alerts_rating_question_btn1"),
         words.getLocalizedString("alerts_rating_question_btn2"),
         words.getLocalizedString("alerts_rating_question_btn3")},
        guarded([this](const AlertEvent& event) {
            // The buttons count from 1 in the order listed above, and the cast relies on the
            // enumeration using the same numbers. A different index, or an alert closed without a
            // click, counts as dismissed.
            const auto choice =
                event.action == AlertEvent::Action::clicked && event.index >= 1 && event.index <= 3
                    ? static_cast<RatingChoice>(event.index)
                    : RatingChoice::dismissed;
            GameState& game = services_.gamestate;
            const RatingOutcome outcome = ratingOutcome(choice, game.getRating());
            game.setRating(outcome.counter);
            // The row is written only when the outcome holds a value to store. For "later" and a
            // dismissal it keeps its old content.
            if (outcome.stored)
                writeRow(services_.database, "rating", std::to_string(*outcome.stored));
            if (!outcome.openPage)
                return;
            const bool ios = services_.device.platform() == Platform::ios;
            const auto page = services_.engine.settings().text(ios ? setting::iosRatePage
                                                                   : setting::androidRatePage);
            // A missing address and a link that would not open end in the same alert. The address
            // is tested first, so openURL never gets an empty optional.
            if (!page || !services_.phone.openURL(*page))
                alert(std::string(UNREACHABLE), "Cannot connect to the store");
        }));
}

// The effects.

void ResultsPage::fallingStar() {
    // Called every frame, but acts on one in 60. The counter wraps to 0 and so cannot overflow on
    // a page left open.
    starFrame_ = (starFrame_ + 1) % STAR_PERIOD;
    if (starFrame_ != 0)
        return;
    const double W = content_.width, H = content_.height;
    if (emitter_) {
        // One emitter serves all four effects and keeps its settings between them, so a value left
        // out here would carry over from the last effect.
        Emitter& e = *emitter_;
        e.setRange(2 * H, 3 * H);
        e.setDuration(8000);
        e.setType(ParticleKind::mask, "empty_star");
        e.setAlpha(0.05, 0.05);
        e.setScale(1, 1);
        e.setSpin(1);
        e.setThickness(W / 2);
        e.setThicknessRange(W / 8);
        e.setColor(255, 255, 255);
        e.setEmissionAngle(90, 90);
        e.setEmissionRange(W / 2, 0);
        e.setEmissionDistance(0);
        e.setBlending(BlendMode::add);
        e.setParticleEasing(easing::linear);
        e.setSpinEasing(easing::linear);
        // The star starts half a screen above the top edge and travels at least twice the height,
        // so it ends no higher than 1.5 heights down, well below the screen.
        e.emit(*stars_, {W / 2, -H / 2});
    }
    Random& random = services_.engine.random();
    // The glance does not depend on the emitter: it also happens when no particles can be made.
    // The point is drawn from the middle of the screen, from 48 to 432 at a width of 480.
    if (Character* portrait = portrait_.get())
        portrait->lookAt({static_cast<double>(
                              random.random(static_cast<int>(0.1 * W), static_cast<int>(0.9 * W))),
                          static_cast<double>(
                              random.random(static_cast<int>(0.1 * H), static_cast<int>(0.9 * H)))},
                         lookAtDepth);
}

void ResultsPage::emitCrystalBurst(int type, Vec2 at) {
    // Without an emitter only the burst is missing; the caller still plays the crystal's sound.
    if (!emitter_)
        return;
    const double W = content_.width, H = content_.height;
    const Color color = p::crystalColor(type).value_or(WHITE);
    Emitter& e = *emitter_;
    e.setRange(0.2 * H, 0.4 * H);
    e.setDuration(1500);
    e.setType(ParticleKind::mask, "star");
    e.setAlpha(1, 0);
    e.setScale(1, 0);
    e.setSpin(1);
    e.setThickness(W / 25);
    e.setThicknessRange(W / 50);
    e.setColor(color.r, color.g, color.b);
    e.setVariationColor({});
    // The full circle of angles with no spread of the starting point: the stars fly out from the
    // icon's centre in all directions.
    e.setEmissionAngle(0, 360);
    e.setEmissionRange(0, 0);
    e.setBlending(BlendMode::normal);
    e.setParticleEasing(easing::linear);
    e.setSpinEasing(easing::linear);
    for (int n = 0; n < BURST; ++n)
        e.emit(*stars_, at);
}

void ResultsPage::emitSparks(Vec2 at) {
    if (!emitter_)
        return;
    const double W = content_.width, H = content_.height;
    Emitter& e = *emitter_;
    e.setRange(0.2 * H, 0.5 * H);
    e.setDuration(1500);
    e.setType(ParticleKind::mask, "star");
    e.setAlpha(0, 1);
    e.setScale(1, 0);
    e.setSpin(1);
    e.setThickness(W / 10);
    e.setThicknessRange(W / 20);
    e.setColor(255, 255, 0);
    e.setVariationColor({255, 200, 100});
    e.setEmissionAngle(0, 360);
    e.setEmissionRange(0, 0);
    e.setBlending(BlendMode::normal);
    // This easing is quick at first and slow at the end, so the sparks shoot out and then seem to
    // hang, where the crystal's burst moves evenly.
    e.setParticleEasing(easing::outExpo);
    e.setSpinEasing(easing::outExpo);
    for (int n = 0; n < SPARKS; ++n)
        e.emit(*stars_, at);
}

void ResultsPage::emitConfetti() {
    // The cheer comes before the test for the emitter, so a record is heard even when no confetti
    // can be shown.
    services_.mixer.play("CROWD_SOUND_INDEX", {.channel = "effects"});
    if (!emitter_)
        return;
    const double W = content_.width, H = content_.height;
    Emitter& e = *emitter_;
    e.setRange(0.5 * H, 1.2 * H);
    e.setDuration(3000);
    e.setType(ParticleKind::mask, "diamond");
    e.setAlpha(0.75, 0);
    e.setScale(1, 1);
    e.setSpin(3);
    e.setThickness(W / 45);
    e.setThicknessRange(0);
    e.setColor({});
    e.setVariationColor({});
    e.setEmissionAngle(60, 120);
    e.setEmissionRange(0, 0.1 * W);
    e.setBlending(BlendMode::normal);
    e.setParticleEasing(easing::linear);
    e.setSpinEasing(easing::linear);
    // Spreads the pieces evenly over the width, just above the top edge: at a width of 480 they
    // start 4.8 apart, from 0 to 475.2, at a height of about -53.
    for (int i = 1; i <= CONFETTI; ++i)
        e.emit(*stars_, {(i - 1) * W / CONFETTI, -W / 9});
}

} // namespace wobbletrek::game
