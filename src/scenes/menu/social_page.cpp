/*
 * Runs the menu page that offers deals paying coins. The constructor fills a slider with one block
 * per offer; a block's button calls runDeal, which turns the deal's name into an action and starts
 * the matching flow. A flow that succeeds ends in rewardSocial, which books the deal, and marks
 * its block when it was given a position. Coming in, load or enterPage slides the elements down
 * and becomeReady enables input; exitPage reverses this. Deal answers go through flows_ or
 * microblog_, so dispose and closeBrowser can cut them off while an outside service is still busy.
 */
#include "scenes/menu/social_page.h"

#include "scenes/menu/blocks.h"
#include "scenes/menu/coin_display.h"
#include "scenes/menu/description_text.h"
#include "scenes/menu/level_page.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/browser_window.h"
#include "widgets/slider.h"

#include <algorithm>
#include <array>
#include <utility>

namespace wobbletrek::menu {
namespace {

namespace p = parameters;

constexpr Paint DEAL_GRADIENT = newGradient({100, 255, 0}, {25, 150, 0}, GradientDirection::down);
constexpr Color GREEN{0, 200, 40};
constexpr Color YELLOW{255, 255, 0};
// A divisor, not a length: the slider's distance is the page height over this, so a height of 590
// gives 400, and a larger value brings the slides closer together.
constexpr double SLIDE_DISTANCE = 1.475;
constexpr double SIDE_SCALE = 0.5;
constexpr double TITLE_SIZE = 20;
constexpr double TITLE_STEP = 0.8;
constexpr double TITLE_ROOM = 0.9;
constexpr double TAG_Y = BLOCK_SIZE * 0.25;
constexpr double CHECK_SIZE = 64;
constexpr double COIN_SIDE = 36;
// Scales the coin image on the price tag: 36 * 0.6 leaves it 21.6 wide, the width priceTag uses to
// centre the figure.
constexpr double COIN_SHARE = 0.6;
constexpr double TAG_FIGURE = 0.85;
constexpr double DEAL_FONT = 20;
constexpr double FADE = 250;
// Two characters, a backslash and an n, not a newline: titles carry the break in this written-out
// form.
constexpr std::string_view LINE_BREAK = "\\n";
constexpr std::string_view CHECK = "media/images/universal/icons/status_big_checked.png";
constexpr std::string_view PRICE_AREA = "media/images/universal/icons/price_area.png";
constexpr std::string_view COIN = "media/images/universal/icons/coin_normal.png";
constexpr std::string_view WATCH_VIDEO = "watchvideo";
constexpr std::array MUSIC_CHANNELS{"music01", "music02", "ambient"};

/// The deals by name, with what each one's button runs.
constexpr std::array<std::pair<std::string_view, DealAction>, 9> DEALS{{
    {"zazozirur", DealAction::rate},
    {"likeonfacebook", DealAction::like},
    {"followontwitter", DealAction::follow},
    {"tweetaboutus", DealAction::tweet},
    {"shareonfacebook", DealAction::share},
    {"stayintouch", DealAction::mail},
    {"tellafriend", DealAction::mail},
    {"watchvideo", DealAction::video},
    {"downloadapp", DealAction::sponsoredApp},
}};

/// A host as the settings give it, with a scheme in front when it has none.
std::string withScheme(std::string_view host) {
    // An empty host comes back empty rather than as a bare scheme, and a host that already names
    // its scheme is kept as it is.
    if (host.empty() || host.find("://") != std::string_view::npos)
        return std::string(host);
    return "https://" + std::string(host);
}

// Leaves empty fields out, so a feed with just a message and a link yields two parameters and no
// blank ones.
GraphParameters feedParameters(const FeedPayload& feed) {
    GraphParameters out;
    // Holds pointers to the feed's strings, so a string is copied only when it goes into the
    // result.
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"message", &feed.message},
        {"name", &feed.name},
        {"link", &feed.link},
        {"caption", &feed.caption},
        {"description", &feed.description},
        {"source", &feed.source},
        {"picture", &feed.picture}};
    for (const auto& [key, value] : fields)
        if (!value->empty())
            out.emplace(key, *value);
    return out;
}

} // namespace

// Matches the whole name exactly, case included. An unknown name gives nullopt, on which runDeal
// does nothing.
std::optional<DealAction> dealAction(std::string_view name) {
    for (const auto& [deal, action] : DEALS)
        if (deal == name)
            return action;
    return std::nullopt;
}

// Cuts at the written-out break, so a title holding one break gives two lines, which Block::title
// stacks.
std::vector<std::string> dealTitleLines(std::string_view title) {
    return utils::split(title, LINE_BREAK);
}

// The id is put into the query unescaped, which is why one that fails isSafeId is refused. An
// empty host or id also gives nullopt, so the caller opens nothing.
std::optional<std::string> webProfileAddress(std::string_view webHost, std::string_view pageId) {
    if (webHost.empty() || pageId.empty() || !isSafeId(pageId))
        return std::nullopt;
    return withScheme(webHost) + "/profile.php?id=" + std::string(pageId);
}

// Liking shows as a non-empty "data" array: {"data": []} means no like. No reply, a reply that is
// not an object and one without "data" count as no like too.
bool likesPage(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object())
        return false;
    const auto data = reply->find("data");
    return data != reply->end() && data->is_array() && !data->empty();
}

/// Shows the web content of the browser window: the microblog client's pop-up in its frame, or
/// the login pop-up for a plain page.
class SocialPage::Frames final : public WebFrames {
public:
    explicit Frames(Services& services) : services_(services) {}
    // The service takes width and height before left and top, so the order of the arguments
    // matters here.
    void setMicroblogWindow(Box frame) override {
        services_.twitter.setWindowSize(frame.width, frame.height, frame.left, frame.top);
    }
    void openWebPopup(Box, std::string address) override { services_.phone.openURL(address); }
    void closeWebPopup() override { services_.twitterPopup.close(); }

private:
    Services& services_;
};

/// One deal's block: its picture and title, and either its reward and button or the check of a
/// deal done.
class SocialPage::Block final : public SlideContent {
public:
    // The status reads the other way round from its name: locked is a deal still on offer, with
    // tag and button, while available is a deal done, with only the check. The constructor of the
    // page adds its slides as locked, and rewardSocial switches a block to available.
    Block(SocialPage& page, SocialOffer offer, int position, BlockStatus status)
        : page_(page), offer_(std::move(offer)), position_(position) {
        Services& s = page.services_;
        Display& display = s.engine.display();
        display.newImageRect(*this, offer_.img_path, BLOCK_SIZE, BLOCK_SIZE);
        title();
        if (status == BlockStatus::available) {
            Image& check = display.newImageRect(*this, CHECK, CHECK_SIZE, CHECK_SIZE);
            check.setY(BLOCK_SIZE * 0.28);
            return;
        }
        priceTag();
        // A copy of its own for the release callback, which hands it to runDeal together with the
        // block's position.
        const std::string name = offer_.name;
        button_ = &add<Button>(
            s.widgets, ButtonKind::image, BIG_BUTTON_SIZE,
            ButtonOptions{
                .name = "dealButton",
                .onPress = guarded([this](const TouchEvent&) { page_.host_.onPressButton(); }),
                .onRelease =
                    guarded([this, name](const TouchEvent&) { page_.runDeal(name, position_); }),
                .group = &page.host_.buttons(),
                .defaultImage = std::string(BIG_BUTTON),
                .fontSize = DEAL_FONT,
                .defaultText = s.translation.getLocalizedString("button_text_deal"),
                .defaultColor = {GREEN},
                .defaultTextColor = WHITE});
        button_->setY(BLOCK_SIZE * 0.415);
    }

    void activate() override {
        // No button means the deal is done; the description is then set to empty text, so that the
        // one of the block shown before does not stay on screen.
        if (button_)
            button_->enable();
        page_.describe(button_ ? offer_.description : std::string());
    }
    void deactivate() override {
        if (button_)
            button_->disable();
    }
    void dispose() override {
        if (button_)
            button_->dispose();
    }

private:
    // Stacks the title lines downwards from 0 and then moves the whole group, since the room
    // needed above the price tag is known only once the lines are measured.
    void title() {
        Translation& words = page_.services_.translation;
        Group& lines = add<Group>();
        double y = 0;
        for (const std::string& line : dealTitleLines(offer_.title)) {
            ShadowText& text = words.newText(lines, line, TITLE_SIZE);
            text.setColor(DEAL_GRADIENT);
            // A long line is shrunk to the picture rather than spilling over its edge.
            if (text.getWidth() > BLOCK_SIZE * TITLE_ROOM)
                text.scale(BLOCK_SIZE * TITLE_ROOM / text.getWidth());
            text.setPosition(0, y);
            // Uses the height after any shrinking, so a line scaled to half takes half the room;
            // the 0.8 packs the lines closer than their full height.
            y += text.getHeight() * text.getYScale() * TITLE_STEP;
        }
        // The title ends clear above the price tag, on ink bands that read over the picture.
        Display& display = page_.services_.engine.display();
        for (DisplayObject* text : lines.children())
            plateUnder(display, *text, {.alpha = 0.85, .padX = 6, .padY = -3});
        const double tagTop = TAG_Y - BIG_BUTTON_SIZE.height / 2;
        // The smaller value wins: a short title sits at 3% of the block, a tall one is raised
        // until its bottom is 3 above the tag. With the tag's top at 40 and a group bottom of 50,
        // y becomes 40 - 3 - 50 = -13.
        lines.setY(std::min(BLOCK_SIZE * 0.03, tagTop - 3 - lines.localBounds().bottom()));
    }

    void priceTag() {
        Services& s = page_.services_;
        Display& display = s.engine.display();
        Group& tag = add<Group>();
        display.newImageRect(tag, PRICE_AREA, BIG_BUTTON_SIZE.width, BIG_BUTTON_SIZE.height);
        Group& figure = tag.add<Group>();
        ShadowText& text = s.translation.newText(figure, "+" + std::to_string(offer_.reward), 14,
                                                 {.shadow = false});
        text.setColor(BLACK);
        Image& coin = display.newImageRect(figure, COIN, COIN_SIDE, COIN_SIDE);
        coin.scale(COIN_SHARE);
        // The reward and its coin stand side by side, centred together on the tag.
        const double coinWidth = COIN_SIDE * COIN_SHARE;
        // Text, a gap of 2 and the coin. For text 30 wide the whole is 30 + 2 + 21.6 = 53.6: the
        // text's centre goes to -11.8 and the coin's to 16, so they span -26.8 to 26.8 with the
        // gap kept.
        const double whole = text.getWidth() + 2 + coinWidth;
        text.setPosition(-whole / 2 + text.getWidth() / 2, 0);
        coin.setPosition(whole / 2 - coinWidth / 2, 0);
        // Applied to the group after the layout, so text, gap and coin shrink together and stay
        // centred.
        figure.scale(TAG_FIGURE);
        tag.setY(TAG_Y);
    }

    SocialPage& page_;
    SocialOffer offer_;
    int position_;
    // Stays null for a deal already done, so activate, deactivate and dispose test it first.
    Button* button_ = nullptr;
};

// Builds the page out of view and hidden; nothing here starts a slide or a deal.
SocialPage::SocialPage(PageHost& host)
    : host_(host), services_(host.services()), group_(host.pagesLayer().add<Group>()),
      frames_(std::make_unique<Frames>(host.services())), backTarget_(target::LEVELS) {
    Services& s = services_;
    Display& display = s.engine.display();
    const double height = host.height();
    // Two heights up, to match the 2 screens the elements slide on entry and the -2 on exit.
    // Changing one without the other would leave the page off its place.
    group_.setY(-2 * height);
    group_.setVisibility(false);

    slider_ = &group_.add<Slider>(s.widgets, SliderOptions{.distance = height / SLIDE_DISTANCE,
                                                           .scale = SIDE_SCALE,
                                                           .touchHeight = height,
                                                           .maxOnCreate = 2});
    // Raised before use, so blocks count from 1, as setCurrentBlock(1) below and setBlockStatus in
    // rewardSocial expect.
    int position = 0;
    for (SocialOffer& offer : s.social.getSocialAvailable()) {
        ++position;
        // Must come before the slide is added, because the offer is moved into its callback there.
        names_.push_back(offer.name);
        // The callback keeps the offer and gives each Block a copy, so content can be built again
        // when the block's status changes, for instance from button to check.
        slider_->addSlide(
            SlideBlock{.status = BlockStatus::locked,
                       .getContent =
                           guarded([this, offer = std::move(offer), position](BlockStatus shown) {
                               return std::unique_ptr<SlideContent>(
                                   std::make_unique<Block>(*this, offer, position, shown));
                           })},
            SlideOptions{.width = BLOCK_SIZE, .height = BLOCK_SIZE});
    }
    slider_->setCurrentBlock(1);

    // backTarget_ is read when the arrow is pressed, not now, so a later setBackTarget takes
    // effect.
    backButton_ = &addBackArrow(host, group_, *this, "socialBackButton", -180,
                                guarded([this] { host_.changeScene(backTarget_); }));
    // Starts at 0 because fadeIn brings it up to 1 at the end of the entrance.
    backButton_->setTransparency(0);

    coins_ = &group_.add<CoinDisplay>(display, s.translation, s.engine.runtime(),
                                      ReferencePoint::centerRight, int(s.gamestate.getCredit()));
    coins_->setY(host.margin() + 22);

    description_ = &group_.add<DescriptionText>(display, s.translation);

    // The close button and the browser window hang on the pages layer, not in group_, so they are
    // not parked above the screen with it.
    Button& close = host.pagesLayer().add<Button>(
        s.widgets, ButtonKind::image, Size{40, 40},
        ButtonOptions{.name = "socialBrowserCloseButton",
                      .onPress = guarded([this](const TouchEvent&) { host_.onPressButton(); }),
                      .defaultImage = "media/images/universal/buttons/control_cancel-over.png",
                      .over = "media/images/universal/buttons/control_cancel-down.png"});
    browser_ = &host.pagesLayer().add<BrowserWindow>(
        s.widgets, *frames_, BrowserWindowOptions{.closeButton = &close, .title = "Browser"});
    browser_->setVisibility(false);
}

SocialPage::~SocialPage() = default;

// A missing setting reads as empty text, which rateThisGame, likeFacebook and followTwitter test
// before they go on.
std::string SocialPage::settingText(std::string_view name) const {
    return services_.engine.settings().text(name, "");
}

void SocialPage::describe(const std::string& text) {
    description_->updateText(text, YELLOW);
}

// Holds until the page is entered as the first one, where enterPage sets the target back to the
// levels.
void SocialPage::setBackTarget(std::string_view target) {
    backTarget_ = std::string(target);
}

void SocialPage::load() {
    slider_->load();
    // Opened by the level page or the store, the page brings its own elements down into view while
    // the opener's leave; the entrance then only fades in the rest.
    const PageId opener = host_.currentPage();
    // For other openers enterPage does the whole entrance, slides included.
    if (opener != PageId::levels && opener != PageId::store)
        return;
    group_.setVisibility(true);
    // Set before the slides start: if enterPage runs while they move, it leaves its fade in
    // afterSlide_ instead of starting it at once.
    sliding_ = true;
    // Runs when the slides end and starts the waiting fade, if there is one. The exchange empties
    // afterSlide_ before the call, so the fade cannot run twice.
    const Action slid = guarded([this] {
        sliding_ = false;
        if (Action next = std::exchange(afterSlide_, {}))
            next();
    });
    if (opener == PageId::levels)
        slideOwn(2, 1100, 1200, 1400, 1500, slid);
    else
        slideOwn(2, 1000, 1000, 1200, 1300, slid);
}

// Only the coin display carries onLast, so credit has to be the longest of the four times, as in
// both calls from load (1500 and 1300). Otherwise onLast would run while other elements still
// move.
void SocialPage::slideOwn(double screens, double back, double text, double carousel, double credit,
                          Action onLast) {
    slideScreens(host_, *backButton_, screens, back);
    slideScreens(host_, *description_, screens, text);
    slideScreens(host_, *slider_, screens, carousel);
    slideScreens(host_, *coins_, screens, credit, std::move(onLast));
}

// The text slide carries onLast, so text has to be the longest time when a caller waits for it, as
// exitPage does with 1400.
void SocialPage::slideLevels(double screens, double carousel, double credit, double crystals,
                             double back, double text, Action onLast) {
    auto* levels = dynamic_cast<LevelPage*>(host_.page(PageId::levels));
    // With no level page there is nothing to slide; onLast runs at once so that exitPage still
    // hands over.
    if (!levels) {
        onLast();
        return;
    }
    slideScreens(host_, levels->slider(), screens, carousel);
    slideScreens(host_, *levels->coinDisplay(), screens, credit);
    slideScreens(host_, levels->crystals(), screens, crystals);
    slideScreens(host_, levels->backButton(), screens, back);
    slideScreens(host_, levels->description(), screens, text, std::move(onLast));
}

// Both tweens share delay and time, so onDone on the second marks the end of both: a delay of 1500
// ends at 1500 + 250 = 1750.
void SocialPage::fadeIn(double delay, Action onDone) {
    Transition& tweens = services_.transition;
    tweens.to(*backButton_,
              {.time = FADE, .delay = delay, .alpha = 1, .transition = easing::easeInOut});
    tweens.to(*description_, {.time = FADE,
                              .delay = delay,
                              .alpha = 1,
                              .transition = easing::easeInOut,
                              .onComplete = std::move(onDone)});
}

// Completes the entrance in one of three ways: after levels or store it fades in at once, or waits
// for load's slides if they still run; from anywhere else it performs the full entrance itself.
void SocialPage::enterPage() {
    const PageId from = host_.currentPage();
    const Action ready = guarded([this] { becomeReady(); });
    if (from == PageId::levels || from == PageId::store) {
        if (sliding_)
            afterSlide_ = guarded([this, ready] { fadeIn(0, ready); });
        else
            fadeIn(0, ready);
        return;
    }
    // Entered first, as the scene's target page: the level page makes way, then the page comes
    // down.
    group_.setVisibility(true);
    // Replaces any earlier back target, as this way in has no opener to return to.
    backTarget_ = std::string(target::LEVELS);
    slideLevels(2, 800, 1000, 900, 600, 500);
    host_.moveCamera(WORLD_Y_MENU, cameraHeight(PageId::social, host_.height()), 900);
    slideOwn(2, 1100, 1200, 1400, 1500);
    // The delay equals the longest slide above, the 1500 of the coin display, so the fade starts
    // as the slides end and needs no completion callback.
    fadeIn(1500, ready);
}

// Input is enabled only here, after the fade, so no deal can be started from a page still moving
// in.
void SocialPage::becomeReady() {
    backButton_->enable();
    slider_->enable();
    host_.ready(PageId::social);
}

// Disables input first, so that no press starts a deal during the way out. A target other than the
// levels is treated as the store.
void SocialPage::exitPage(std::string_view target) {
    backButton_->disable();
    slider_->disable();
    Transition& tweens = services_.transition;
    for (DisplayObject* element :
         {static_cast<DisplayObject*>(backButton_), static_cast<DisplayObject*>(description_)})
        tweens.to(*element, {.time = FADE, .alpha = 0, .transition = easing::easeInOut});
    // The view may no longer be valid when hand runs after the slides, so the name is copied.
    const std::string to(target);
    const Action hand = guarded([this, to] {
        group_.setVisibility(false);
        host_.changePage(to);
    });
    const double social = cameraHeight(PageId::social, host_.height());
    if (target == target::LEVELS) {
        // hand hides the group, so it must come after this page's own slides: the level text takes
        // 1400, the longest slide below 700.
        slideLevels(-2, 1200, 900, 1000, 1300, 1400, hand);
        host_.moveCamera(social, WORLD_Y_MENU, 1800);
        slideOwn(-2, 700, 700, 600, 500);
        return;
    }
    // The store brings its own elements up from below as it loads; it has arrived when its
    // slowest one has.
    constexpr double STORE_ARRIVAL = 1400;
    host_.moveCamera(social, cameraHeight(PageId::store, host_.height()), 1800);
    slideOwn(-2, 800, 800, 700, 600);
    // A timer stands in for a slide's completion here; 1400 also outlasts this page's longest
    // slide of 800.
    later(STORE_ARRIVAL, hand);
}

// With the browser open the key is used up by closing it, and an empty BackKey is returned;
// otherwise the key leads to backTarget_.
BackKey SocialPage::back() {
    // An open browser window closes first, as its close button would.
    if (browser_->getVisibility()) {
        browser_->cancelPage();
        closeBrowser();
        return {};
    }
    return {.kind = BackKey::Kind::go, .target = backTarget_};
}

void SocialPage::dispose() {
    // From here on no timer, answer or advert of a deal pays or touches the page.
    cleared_ = true;
    // Cuts off the answers wrapped by flows_; resetting microblog_ does the same for those of an
    // open browser window.
    flows_.revoke();
    microblog_.reset();
    for (Timer& timer : timers_)
        timer.cancel();
    timers_.clear();
    // Drops a fade still waiting for load's slides, so their end finds nothing to start.
    afterSlide_ = {};
    slider_->dispose();
    backButton_->dispose();
    coins_->dispose();
    browser_->setCloseCallback({});
    browser_->dispose();
}

// The deals.

void SocialPage::runDeal(std::string_view name, int position) {
    const std::optional<DealAction> action = dealAction(name);
    // cleared_ stops a press that arrives after dispose from starting a new flow.
    if (!action || cleared_)
        return;
    switch (*action) {
    case DealAction::rate:
        return rateThisGame(position);
    case DealAction::like:
        return likeFacebook(position);
    case DealAction::follow:
        return followTwitter(position);
    case DealAction::tweet:
        return tweetAboutUs(position);
    case DealAction::share:
        return shareFacebook(position);
    case DealAction::mail:
        return stayInTouch(position);
    case DealAction::video:
        return watchVideo();
    case DealAction::sponsoredApp:
        return downloadApp();
    }
}

// Books a deal and shows the result. rewardItem's outcome is read from what it changed: the credit
// and the deal's status and time are taken before and compared after.
void SocialPage::rewardSocial(std::string_view name, std::optional<int> position) {
    if (cleared_)
        return;
    Services& s = services_;
    // Looks the deal up afresh at each call, so the second call sees what rewardItem wrote. An
    // unlisted deal gives nullopt both times and counts as unchanged.
    const auto deal = [&]() -> std::optional<std::pair<std::int64_t, UnixSeconds>> {
        for (const SocialDeal& d : s.social.deals())
            if (d.name == name)
                return std::pair{d.status, d.last_deal};
        return std::nullopt;
    };
    const long long credit = s.gamestate.getCredit();
    const auto before = deal();
    s.social.rewardItem(name);
    // A deal already taken, or no server time to book it by, pays nothing: the block stays offered.
    if (s.gamestate.getCredit() == credit && deal() == before) {
        s.log("SOCIAL DEAL NOT PAID: " + std::string(name));
        return;
    }
    // The video deal never gets the check, so it stays on offer. Without a position there is no
    // block to mark.
    if (name != WATCH_VIDEO && position)
        slider_->setBlockStatus(*position, BlockStatus::available);
    host_.coinsUpdate();
}

void SocialPage::alert(std::string title, std::string text) {
    services_.engine.alerts().show(std::move(title), std::move(text), {"Ok"});
}

void SocialPage::unreachable() {
    const Translation& words = services_.translation;
    services_.engine.alerts().show(words.getLocalizedString("alerts_network_unreachable_header"),
                                   words.getLocalizedString("alerts_network_unreachable_text"),
                                   {words.getLocalizedString("alerts_network_unreachable_btn1")});
}

bool SocialPage::hostReachable(std::string_view hostSetting) const {
    return services_.device.isHostReachable(settingText(hostSetting));
}

// Needs both a network and a rate page for the platform; if either is missing it stops before the
// rating is touched.
void SocialPage::rateThisGame(int position) {
    Services& s = services_;
    const std::string address = settingText(
        s.device.platform() == Platform::ios ? setting::iosRatePage : setting::androidRatePage);
    if (!s.device.isNetworkReachable().reachable || address.empty())
        return unreachable();
    // The value is set in the running state and in the configuration table, so that the two agree.
    s.gamestate.setRating(-1);
    s.database.exec("UPDATE configuration SET value = '-1' WHERE name = 'rating'");
    s.phone.openURL(address);
    // Nothing tells whether the player rated: the deal pays a little later all the same.
    later(PAY_DELAY, flows_.guarded([this, position] { rewardSocial("zazozirur", position); }));
}

void SocialPage::likeFacebook(int position) {
    Services& s = services_;
    const std::string pageId = settingText(setting::socialPageId);
    // The id goes unescaped into the graph path and the profile addresses, so it is checked before
    // either is built.
    if (!s.facebook.ready() || pageId.empty() || !isSafeId(pageId))
        return unreachable();
    if (!hostReachable(setting::socialGraphHost))
        return alert("Host Unreachable", "Cannot connect to Facebook");
    // Disabled only around the query call; it is enabled again as soon as queryGraph returns,
    // whatever the answer.
    slider_->disable();
    const std::string path = "me/likes/" + pageId;
    s.log("Checking like on facebook page = " + path);
    s.facebook.queryGraph(
        {.target = path}, flows_.guarded([this, position, pageId](const GraphReply& reply) {
            // Only an existing like pays. Otherwise the page is opened, in the app or, if openURL
            // returns false, on the web, and this press pays nothing: the player has to press the
            // deal again after liking.
            if (likesPage(reply))
                return rewardSocial("likeonfacebook", position);
            services_.log("User don't like the facebook page");
            if (services_.phone.openURL("fb://profile/" + pageId))
                return;
            if (const auto web = webProfileAddress(settingText(setting::socialWebHost), pageId))
                services_.phone.openURL(*web);
        }),
        ExecMode::prompt);
    slider_->enable();
}

// Keeps the timer so that dispose can cancel it. Timers no longer active are dropped first, so the
// list does not grow with every deal.
void SocialPage::later(Millis delay, Action action) {
    std::erase_if(timers_, [](const Timer& timer) { return !timer.active(); });
    timers_.push_back(services_.engine.runtime().timers.performWithDelay(delay, std::move(action)));
}

// Shows the window and runs start once its page has loaded. microblog_ is made first because start
// reaches microblogAnswers, which dereferences it.
void SocialPage::openBrowser(std::string title, std::function<void()> start) {
    // Each press has a life of its own, so that a window closed early hears nothing more of it.
    microblog_ = std::make_unique<Owner>();
    slider_->disable();
    browser_->setCloseCallback(guarded([this](const TouchEvent&) { closeBrowser(); }));
    browser_->setTitle(std::move(title));
    browser_->setVisibility(true);
    browser_->enable();
    browser_->loadPage(PageKind::microblog, guarded([this, start = std::move(start)] {
                           // The window may have been closed while the page was loading;
                           // closeBrowser has then reset microblog_ and start must not run.
                           if (microblog_)
                               start();
                       }));
}

// Resetting microblog_ first ends the life of the press, so answers that arrive during or after
// the closing are not acted on. The carousel that openBrowser disabled is enabled again here.
void SocialPage::closeBrowser() {
    microblog_.reset();
    browser_->cancelPage();
    browser_->setCloseCallback({});
    browser_->setVisibility(false);
    browser_->disable();
    slider_->enable();
}

void SocialPage::followTwitter(int position) {
    Services& s = services_;
    const std::string user = settingText(setting::microblogUser);
    if (!s.twitter.initialised() || user.empty())
        return unreachable();
    if (!hostReachable(setting::microblogApiHost))
        return alert("Host Unreachable", "Cannot connect to Twitter");
    openBrowser("Twitter", [this, position, user] {
        services_.twitter.follow(user, microblogAnswers("followontwitter", position));
    });
}

void SocialPage::tweetAboutUs(int position) {
    Services& s = services_;
    if (!s.twitter.initialised())
        return unreachable();
    if (!hostReachable(setting::microblogApiHost))
        return alert("Host Unreachable", "Cannot connect to Twitter");
    const std::optional<SharePayload> payload = s.social.getSharePayload("twitter");
    // A payload of another kind is ignored and the message stays empty.
    const std::string* text = payload ? std::get_if<std::string>(&*payload) : nullptr;
    const std::string message = text ? *text : std::string();
    // Sent whatever its length: the service decides.
    s.log(message.size() > p::MAX_TWEET_SIZE
              ? "TWEET TROPPO LUNGO: " + utils::numberText(message.size())
              : "TWEET LENGHT: " + utils::numberText(message.size()));
    openBrowser("Twitter", [this, position, message] {
        services_.twitter.tweet({.message = message}, microblogAnswers("tweetaboutus", position));
    });
}

// Callable only while microblog_ is set, that is between openBrowser and closeBrowser. Success,
// failure and cancel all close the window; only success pays.
TwitterCallbacks SocialPage::microblogAnswers(std::string_view deal, int position) {
    Owner& life = *microblog_;
    return {.twitterSuccess = life.guarded([this, deal = std::string(deal), position] {
                rewardSocial(deal, position);
                closeBrowser();
            }),
            .twitterFailed = life.guarded([this] {
                alert("Twitter Error", "Cannot connect to Twitter");
                closeBrowser();
            }),
            .twitterCancel = life.guarded([this] { closeBrowser(); })};
}

void SocialPage::shareFacebook(int position) {
    Services& s = services_;
    if (!s.facebook.ready())
        return unreachable();
    if (!hostReachable(setting::socialGraphHost))
        return alert("Host Unreachable", "Cannot connect to Facebook");
    const std::optional<SharePayload> payload = s.social.getSharePayload("facebook");
    const FeedPayload* feed = payload ? std::get_if<FeedPayload>(&*payload) : nullptr;
    // Shared, so that copies of the callback see the same flag. The exchange returns the old
    // value: false lets the first answer through, true turns later ones away.
    auto answered = std::make_shared<bool>(false);
    s.facebook.execGraph({.target = "me/feed",
                          .method = "POST",
                          .parameters = feed ? feedParameters(*feed) : GraphParameters{}},
                         flows_.guarded([this, position, answered](const GraphReply& reply) {
                             // Only the first answer counts.
                             if (std::exchange(*answered, true))
                                 return;
                             // A reply can arrive and still be a refusal: an object with an
                             // "error" key is handled like no reply at all.
                             if (reply && !(reply->is_object() && reply->contains("error")))
                                 return rewardSocial("shareonfacebook", position);
                             alert("Facebook Error", "Cannot submit to Facebook");
                         }),
                         ExecMode::prompt);
}

void SocialPage::stayInTouch(int position) {
    Services& s = services_;
    const std::optional<SharePayload> payload = s.social.getSharePayload("mail");
    const MailMessage* mail = payload ? std::get_if<MailMessage>(&*payload) : nullptr;
    // Both a payload that is not a mail and a mail call that returns false end in the alert,
    // without a reward.
    if (!mail || !s.sharePopups.mail(*mail))
        return alert("Mail Error", "Sorry, I'm unable to send messages");
    // The newsletter deal is booked under one name, whichever of its blocks was pressed.
    later(PAY_DELAY, flows_.guarded([this, position] { rewardSocial("stayintouch", position); }));
}

void SocialPage::watchVideo() {
    Services& s = services_;
    s.log("Guardo un nuovo video...");
    // Without a video network the call would do nothing at all.
    if (!s.adverts.initialised(VIDEO_PROVIDER))
        return unreachable();
    s.interstitials.showVideo(
        flows_.guarded([this](const AdvertEvent& event) { videoAdListener(event); }));
}

// Pays only on an "adEnd" without error. Events of other types do nothing unless they carry an
// error, which is shown.
void SocialPage::videoAdListener(const AdvertEvent& event) {
    Services& s = services_;
    if (event.type == "adStart") {
        // Returns before the music is paused, so a video that fails to start leaves it playing.
        if (event.isError)
            return alert("Video Unavailable", "Video Ad not available");
        for (const char* channel : MUSIC_CHANNELS)
            s.mixer.pause(channel);
        return;
    }
    if (event.type == "adEnd") {
        // Resumes the music before the error check, so that a video that breaks off does not leave
        // the game silent.
        for (const char* channel : MUSIC_CHANNELS)
            s.mixer.resume(channel);
        if (event.isError)
            return alert("Video Unavailable", "Video Ad Error");
        return rewardSocial(WATCH_VIDEO, std::nullopt);
    }
    if (event.isError)
        alert("Video Unavailable", "Video Ad Error");
}

void SocialPage::downloadApp() {
    Services& s = services_;
    s.log("Scarica una nuova app...");
    // Asks for a cached advert first, so the player gets an alert when there is none to show.
    if (!s.interstitials.hasCachedInterstitial(AdvertNetwork::primary))
        return alert("App Unavailable", "Sponsored app not available");
    s.interstitials.showInterstitial(
        flows_.guarded([this](const InterstitialEvent& event) { downloadAppListener(event); }));
}

// Only a click on the advert pays; showing or closing it does not. No position is passed, so no
// block is marked.
void SocialPage::downloadAppListener(const InterstitialEvent& event) {
    if (event.name == "didClickInterstitial")
        rewardSocial("downloadapp", std::nullopt);
}

} // namespace wobbletrek::menu
