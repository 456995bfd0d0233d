/*
 * Builds the title's elements out of sight and moves them in and out with tweens. An entrance ends
 * in readyStep, which counts the store badge and either shows the day's reward or goes straight to
 * becomeReady, where the controls start to answer and the host is told. Leaving runs the other
 * way: exitPage first silences the controls and the pulse, then either sends the title off and
 * changes the page when it has gone, or slides everything down one screen and changes to the store
 * at once. Positions are moved by whole screen heights relative to where an element stands, so
 * each way out has to be matched by its own way in.
 */
#include "scenes/menu/title_page.h"

#include "rewards/daily_page.h"
#include "scenes/services.h"
#include "shell/plate.h"
#include "shell/utils.h"
#include "widgets/button.h"
#include "world/animations.h"
#include "world/effects.h"

#include <algorithm>

namespace wobbletrek::menu {
namespace {

constexpr Size TITLE_SIZE{240, 160};
constexpr double PLAY_SIZE = 84;
constexpr double CORNER_SIZE = 49;
constexpr double BADGE_SIZE = 36;
// The badge shows at 36 * 0.75 = 27 units, and its text is fitted to the unscaled 36 because it is
// scaled along with the group.
constexpr double BADGE_SCALE = 0.75;
// The size from which the buttons, rays and captions grow on their first entrance, and to which
// the captions shrink again on leaving.
constexpr double HIDDEN_SCALE = 0.5;
constexpr double CAPTION_RADIUS = 34;
constexpr PlateLook CAPTION_PLATE{.alpha = 0.5, .padX = 2, .padY = 0.5};
constexpr std::string_view BUTTONS = "media/images/universal/buttons/";
constexpr std::string_view BADGE_IMAGE = "media/images/universal/icons/notification_circle.png";
constexpr Size CONNECT_SIZE{115.2, 28.8};
constexpr Color SOCIAL_BLUE{59, 89, 152};
constexpr double DAILY_START_SCALE = 1.5;
// Milliseconds, used both for the day's reward coming in and for it going away.
constexpr double DAILY_FADE = 100;
/// The daily page waits this long after its fade before a touch collects.
constexpr double DAILY_GRACE = 500;

/// A corner button's caption: its text key and where on its circle it stands, always on the side
/// that faces the middle of the screen (y grows downwards), so that no corner loses its words.
struct CaptionSpec {
    std::string_view key;
    // Degrees, growing clockwise on the screen because y grows downwards. The store's 180 - 45 =
    // 135 points to the lower left: at radius 34 that is about 24 units left of and 24 below the
    // button in the upper right corner.
    double angle;
    ArcDirection direction;
};
// The order is store, help, options, leaderboard. The constructor pairs these entries by index
// with its own array of corner buttons, so both must change together.
constexpr std::array<CaptionSpec, 4> CAPTIONS{{
    {"button_text_circular_store", 180 - 45, ArcDirection::counterClockwise},
    {"button_text_circular_help", 45, ArcDirection::counterClockwise},
    {"button_text_circular_options", -45, ArcDirection::clockwise},
    {"button_text_circular_scores", 180 + 45, ArcDirection::clockwise},
}};

// Turns a bare name into a full path: "big_button" becomes
// "media/images/universal/buttons/big_button.png".
std::string image(std::string_view name) {
    return std::string(BUTTONS) + std::string(name) + ".png";
}

} // namespace

// The captions get a layer of their own, added after the buttons' group. They never slide with the
// page; they fade where they stand, on positions copied once from the corner buttons.
TitlePage::TitlePage(PageHost& host)
    : host_(host), group_(host.pagesLayer().add<Group>()),
      captionLayer_(host.pagesLayer().add<Group>()) {
    Services& s = host.services();
    Display& display = s.engine.display();
    const double w = host.width(), h = host.height(), m = host.margin();

    rays_ = &group_.add<Raylights>(display, s.engine.random(), w / 4,
                                   RaylightOptions{.speed = 0.5, .blend = BlendMode::add});
    title_ = &display.newImageRect(group_, TITLE_IMAGE, TITLE_SIZE.width, TITLE_SIZE.height);
    // The title fills the top; on a short screen it shrinks to leave the play button room.
    titleScale_ = std::min(1.0, h * 0.45 / TITLE_SIZE.height);
    title_->scale(titleScale_);
    // The title is built exactly one screen above its resting place, and plainEntrance adds that
    // height back. With h = 320 and m = 0 the scale is 144 / 160 = 0.9, so it starts at y = 72 -
    // 320 = -248 and comes to rest at 72.
    title_->setPosition(w / 2, m + TITLE_SIZE.height * titleScale_ / 2 - h);

    play_ = &makeButton("playButton", image("action_play-over"), image("action_play-down"),
                        PLAY_SIZE, std::string(target::LEVELS));
    play_->setPosition(w / 2, h * 0.72);
    rays_->setPosition(play_->getPosition());

    const double corner = m + CORNER_SIZE / 2;
    options_ = &makeButton("optionsButton", image("menu_options-over"), "", CORNER_SIZE,
                           std::string(target::OPTIONS));
    options_->setPosition(corner, h - corner);
    leaderboard_ = &makeButton("leaderboardButton", image("menu_leaderboard-over"), "", CORNER_SIZE,
                               std::string(target::LEADERBOARD));
    leaderboard_->setPosition(w - corner, h - corner);
    store_ = &makeButton("storeButton", image("menu_store-over"), "", CORNER_SIZE,
                         std::string(target::STORE));
    store_->setPosition(w - corner, corner);
    help_ = &makeButton("helpButton", image("menu_help-over"), "", CORNER_SIZE, "");
    // Replaces the release handler that makeButton installed, so this button leaves for no page;
    // the press handler stays.
    help_->setOnRelease(guarded([this] { touchHelp(); }));
    help_->setPosition(corner, corner);
    // For a player who is logged in connect_ stays null, which is why each use of it below is
    // tested first.
    if (!s.facebook.isLogged().logged) {
        connect_ = &group_.add<Button>(
            s.widgets, ButtonKind::image, CONNECT_SIZE,
            ButtonOptions{.name = "connectButton",
                          .onPress = guarded([this](const TouchEvent&) { host_.onPressButton(); }),
                          .onRelease = guarded([this](const TouchEvent&) { connect(); }),
                          .group = &host_.buttons(),
                          .defaultImage = image("big_button"),
                          .fontSize = 20,
                          .defaultText =
                              s.translation.getLocalizedString("button_text_connecttofacebook"),
                          .defaultColor = {SOCIAL_BLUE},
                          .defaultTextColor = WHITE});
        connect_->scale(HIDDEN_SCALE);
        connect_->setTransparency(0);
        connect_->setPosition(w / 2, h - m - CONNECT_SIZE.height / 2);
        // Above the play button, below the corners.
        group_.insert(*connect_);
        // Inserting the corners again moves them to the front of the group, over the connect
        // button that was added last.
        group_.insert(*options_);
        group_.insert(*leaderboard_);
        group_.insert(*store_);
        group_.insert(*help_);
    }

    // Added after the corner buttons, so that it is drawn over the store button.
    badge_ = &group_.add<Group>();
    display.newImageRect(*badge_, BADGE_IMAGE, BADGE_SIZE, BADGE_SIZE);
    badgeText_ = &s.translation.newText(*badge_, "0", 14);
    badge_->scale(BADGE_SCALE);
    // On the button's upper right, as far as the screen's corner lets it.
    const double badgeHalf = BADGE_SIZE * BADGE_SCALE / 2;
    // With w = 320 and m = 0 the store button stands at (295.5, 24.5). The offset of 19.6 would
    // put the badge at (315.1, 4.9), and half its size, 13.5, holds it at (306.5, 13.5), fully on
    // the screen.
    badge_->setPosition(std::min(store_->getX() + CORNER_SIZE / 2.5, w - badgeHalf),
                        std::max(store_->getY() - CORNER_SIZE / 2.5, badgeHalf));
    badge_->setTransparency(0);
    shake_ = std::make_unique<Shake>(s.engine.runtime(), *store_);

    // The same order as CAPTIONS. The check on which pages open relies on it too, through the
    // index k.
    const std::array<Button*, 4> corners{store_, help_, options_, leaderboard_};
    for (std::size_t k = 0; k < CAPTIONS.size(); ++k) {
        // The holder is made even when no caption comes back, so captions_ has no null entries and
        // the tweens need no test.
        Group& holder = captionLayer_.add<Group>();
        holder.setPosition(corners[k]->getPosition());
        CircularText* caption =
            s.translation.newCircularText(holder, s.translation.getLocalizedString(CAPTIONS[k].key),
                                          {.size = 10,
                                           .radius = CAPTION_RADIUS,
                                           .spacing = 15,
                                           .angle = CAPTIONS[k].angle,
                                           .direction = CAPTIONS[k].direction});
        // The pale letters run along an ink band, which reads over the brightest sky.
        if (caption)
            for (const ShadowText* letter : caption->letters())
                plateInto(display, *caption, *letter, CAPTION_PLATE).toBack();
        holder.setColor(newGradient({255, 255, 200}, {255, 200, 0}));
        holder.scale(HIDDEN_SCALE);
        holder.setTransparency(0);
        captions_[k] = &holder;
    }
    // A corner whose page does not stand yet offers no way there.
    for (std::size_t k = 0; k < corners.size(); ++k) {
        // Index 1 is the help button, which writes a mail and needs no page, so it is offered in
        // any case.
        const bool offered = k == 1 || host.opens(k == 0   ? target::STORE
                                                  : k == 2 ? target::OPTIONS
                                                           : target::LEADERBOARD);
        // Visibility is a switch apart from transparency: the entrances still raise the alpha of a
        // corner that is not offered, and it stays unseen.
        corners[k]->setVisibility(offered);
        captions_[k]->setVisibility(offered);
    }
    play_->setVisibility(host.opens(target::LEVELS));
    // Kept for readyStep, which must not show a badge or shake a button that is not there. It is
    // read once, at construction.
    storeOffered_ = host.opens(target::STORE);
    rays_->scale(HIDDEN_SCALE);
    rays_->setTransparency(0);
}

// Defined here because the header only declares Shake, and the unique_ptr needs the complete type
// to destroy it.
TitlePage::~TitlePage() = default;

// Makes a button that starts half size and fully transparent, so an entrance has to bring it in.
// The destination is captured by value, since the release comes long after this call has returned.
Button& TitlePage::makeButton(std::string name, std::string resting, std::string over, double size,
                              std::string destination) {
    Services& s = host_.services();
    Button& button = group_.add<Button>(
        s.widgets, ButtonKind::image, Size{size, size},
        ButtonOptions{.name = std::move(name),
                      .onPress = guarded([this](const TouchEvent&) { host_.onPressButton(); }),
                      .onRelease = guarded([this, destination](const TouchEvent&) {
                          host_.changeScene(destination);
                      }),
                      .group = &host_.buttons(),
                      .defaultImage = std::move(resting),
                      .over = std::move(over)});
    button.scale(HIDDEN_SCALE);
    button.setTransparency(0);
    return button;
}

// The current page must still be the one being left when this is called, since it decides between
// the two entrances. The pulse starts over with its shrinking half either way.
void TitlePage::enterPage() {
    pulseDirection_ = 1;
    pulse();
    if (host_.currentPage() == PageId::store)
        entranceFromStore();
    else
        plainEntrance();
}

void TitlePage::plainEntrance() {
    Transition& tween = host_.services().transition;
    rays_->start();
    tween.to(*title_,
             {.time = 500, .y = title_->getY() + host_.height(), .transition = easing::outBack});
    // The handle is kept because the rays grow for up to 2250 ms, long after the controls answer,
    // and a player who leaves early must not have this tween work against the one that shrinks
    // them.
    rayTween_ = tween.to(*rays_, {.time = 2000,
                                  .delay = 250,
                                  .xScale = 1,
                                  .yScale = 1,
                                  .alpha = 1,
                                  .transition = easing::outQuad});
    // The play button ends the entrance at 550 ms. The title lands at 500 and the last corner at
    // 400, so nothing the player can press is still moving when readyStep runs.
    tween.to(*play_, {.time = 500,
                      .delay = 50,
                      .xScale = 1,
                      .yScale = 1,
                      .alpha = 1,
                      .transition = easing::inOutQuad,
                      .onComplete = guarded([this] { readyStep(); })});
    if (connect_)
        tween.to(*connect_, {.time = 500,
                             .delay = 25,
                             .xScale = 1,
                             .yScale = 1,
                             .alpha = 1,
                             .transition = easing::inOutQuad});
    const std::array<std::pair<Button*, double>, 4> corners{
        {{options_, 100}, {leaderboard_, 150}, {store_, 50}, {help_, 50}}};
    for (auto [button, delay] : corners) {
        // A corner still in sight is left as it is. This is the case for the options button when
        // exitPage left it out of the fade on the way to the options page.
        if (button->getTransparency() > 0)
            continue;
        button->scale(HIDDEN_SCALE);
        tween.to(*button, {.time = 250, .delay = delay, .xScale = 1, .yScale = 1, .alpha = 1});
    }
    for (Group* caption : captions_)
        if (caption->getTransparency() <= 0)
            tween.to(*caption, {.time = 150,
                                .xScale = 1,
                                .yScale = 1,
                                .alpha = 1,
                                .transition = easing::inOutQuad});
}

void TitlePage::entranceFromStore() {
    Transition& tween = host_.services().transition;
    // The store's way back lifts the rest of the page; the connect button follows it up.
    if (connect_ && connect_->getY() > host_.height())
        tween.to(
            *connect_,
            {.time = 600, .y = connect_->getY() - host_.height(), .transition = easing::inOutQuad});
    rayTween_ = tween.to(
        *rays_,
        {.time = 1500, .xScale = 1, .yScale = 1, .alpha = 1, .transition = easing::outQuad});
    rays_->start();
    // The times must rise, because the last caption reports the end of the entrance: at 225 ms the
    // other three have arrived.
    constexpr std::array<double, 4> times{150, 175, 200, 225};
    for (std::size_t k = 0; k < captions_.size(); ++k) {
        TweenOptions options{.time = times[k],
                             .xScale = 1,
                             .yScale = 1,
                             .alpha = 1,
                             .transition = easing::inOutQuad};
        if (k + 1 == captions_.size())
            options.onComplete = guarded([this] { readyStep(); });
        tween.to(*captions_[k], std::move(options));
    }
}

// Runs once at the end of either entrance, while the controls still wait. The badge is counted
// after the notification reward has been checked and before amount_ is read.
void TitlePage::readyStep() {
    Services& s = host_.services();
    s.log("GAME LOADED IN " + utils::numberText(s.engine.runtime().now() / 1000) + " secs");
    // Every arrival at the title logs in to the game network again if the player is logged out.
    s.gameNetwork.init();
    if (host_.checkNotificationReward())
        s.log("NOTIFICATION REWARD EARNED!");
    updateBadge();
    if (amount_ > 0 && storeOffered_) {
        badge_->setTransparency(1);
        shake_->start();
    }
    if (s.gamestate.getSwitchState("tutorial") == 0 && s.daily.isDailyReward())
        showDailyReward();
    else
        becomeReady();
}

// Reached in three ways: no reward is due, the reward's page could not be made, or the reward has
// been closed. An entrance that missed it would leave the controls disabled after an earlier
// exitPage.
void TitlePage::becomeReady() {
    enableControls(true);
    host_.ready(PageId::title);
}

void TitlePage::showDailyReward() {
    Services& s = host_.services();
    DailyPage* page =
        getDailyPage(s.daily, s.gamestate, s.engine.display(), s.translation, host_.pagesLayer(),
                     guarded([this](std::int64_t amount) { collected(amount); }));
    // Without a page there would be no collecting and so no closing, and the title would never
    // become ready.
    if (!page) {
        becomeReady();
        return;
    }
    daily_ = page;
    page->setPosition(host_.width() / 2, host_.height() / 2);
    page->scale(DAILY_START_SCALE);
    Transition& tween = s.transition;
    // Two tweens in a row: 100 ms to bring the page in, then one that changes nothing and serves
    // as a 500 ms timer, so a touch counts after 600 ms. The weak pointer is asked again at each
    // step, as the page may have gone in the meantime. The captured tween refers to the service's
    // object, which outlives this function.
    tween.to(*page, {.time = DAILY_FADE,
                     .xScale = 1,
                     .yScale = 1,
                     .alpha = 1,
                     .onComplete = guarded([this, &tween] {
                         if (DailyPage* shown = daily_.get())
                             tween.to(*shown, {.time = DAILY_GRACE, .onComplete = guarded([this] {
                                                                        if (DailyPage* waiting =
                                                                                daily_.get())
                                                                            waiting->enable();
                                                                    })});
                     })});
}

// Each path ends in closeDailyReward. With an amount above 0 and the page still there it follows
// the celebration; with an amount of 0, or with the page gone, it follows at once.
void TitlePage::collected(std::int64_t amount) {
    Services& s = host_.services();
    s.mixer.play("REWARDBELL_SOUND_INDEX", {.channel = "sounds"});
    DailyPage* page = daily_.get();
    // The page has already paid the reward, in the commit that recorded it; the player sees it
    // come in before the page fades and the title lets them in.
    if (amount > 0 && page) {
        host_.coinsUpdate();
        page->celebrate(s.transition, guarded([this] { closeDailyReward(); }));
        return;
    }
    closeDailyReward();
}

// The controls answer as soon as the fade begins, not when it ends. A page that has already gone
// skips the fade, but the title still becomes ready.
void TitlePage::closeDailyReward() {
    if (DailyPage* page = daily_.get())
        host_.services().transition.to(
            *page, {.time = DAILY_FADE, .alpha = 0, .onComplete = guarded([this] {
                                                        if (DailyPage* done = daily_.get()) {
                                                            done->dispose();
                                                            done->removeSelf();
                                                        }
                                                        daily_.reset();
                                                    })});
    becomeReady();
}

// May be called again without harm: after the first call connect_ is null, and the entrances, the
// exits and dispose pass over it.
void TitlePage::removeConnectButton() {
    if (!connect_)
        return;
    connect_->dispose();
    connect_->removeSelf();
    connect_ = nullptr;
}

void TitlePage::enableControls(bool on) {
    for (Button* button : {play_, options_, leaderboard_, store_, help_, connect_})
        if (button)
            on ? button->enable() : button->disable();
}

// Changes only the count and its text. The badge is shown by readyStep and hidden by exitPage, so
// a call in between does not make it appear or vanish.
void TitlePage::updateBadge() {
    amount_ = static_cast<int>(host_.services().store.getBuyableItems().size());
    badgeText_->setText(amount_);
    // A text 48 units wide is scaled to 36 / 48 = 0.75, and a narrow one keeps its size. The lower
    // bound of 1 keeps an empty width from dividing by zero.
    badgeText_->scale(std::min(1.0, BADGE_SIZE / std::max(1.0, badgeText_->getWidth())));
}

// Each half of the pulse starts the next when it completes, so it runs until exitPage cancels it.
// The direction flips on each call: with a titleScale_ of 0.9 the title goes to 0.8775, then back
// to 0.9. Cancelling first keeps a second call from starting a second chain.
void TitlePage::pulse() {
    Transition& tween = host_.services().transition;
    if (pulse_)
        tween.cancel(*pulse_);
    const double target = pulseDirection_ == 1 ? PULSE_SCALE : 1;
    pulseDirection_ = -pulseDirection_;
    pulse_ = tween.to(*title_, {.time = PULSE_TIME,
                                .xScale = titleScale_ * target,
                                .yScale = titleScale_ * target,
                                .onComplete = guarded([this] { pulse(); })});
}

void TitlePage::exitPage(std::string_view destination) {
    Transition& tween = host_.services().transition;
    // Comes first, so that no second touch can start another way out while the tweens run.
    enableControls(false);
    rays_->stop();
    if (pulse_)
        tween.cancel(*pulse_);
    // An empty handle is what pulsing() reports as not pulsing.
    pulse_.reset();
    if (rayTween_)
        tween.cancel(*rayTween_);
    // The shake runs only while the badge is shown, so the badge's transparency tells whether
    // there is one to stop.
    if (badge_->getTransparency() > 0) {
        shake_->stop();
        badge_->setTransparency(0);
    }
    for (Group* caption : captions_)
        if (caption->getTransparency() > 0)
            tween.to(*caption, {.time = 150,
                                .xScale = HIDDEN_SCALE,
                                .yScale = HIDDEN_SCALE,
                                .alpha = 0,
                                .transition = easing::inOutQuad});
    // A copy, because the view's text may be gone when the title's tween completes 500 ms later.
    // The variable does not hide target::STORE below, since the lookup of a name before :: passes
    // over variables.
    const std::string target(destination);
    if (destination == target::STORE) {
        slideToStore();
        return;
    }
    // The page changes when the title is gone, at 500 ms; the buttons are finished by 350. The
    // title ends one screen up, just where the constructor put it, so plainEntrance can bring it
    // back by the same distance.
    tween.to(*title_, {.time = 500,
                       .y = title_->getY() - host_.height(),
                       .transition = easing::inBack,
                       .onComplete = guarded([this, target] { host_.changePage(target); })});
    tween.to(*rays_,
             {.time = 250, .xScale = 0, .yScale = 0, .alpha = 0, .transition = easing::inOutQuad});
    const bool toOptions = destination == target::OPTIONS;
    for (Button* button : {play_, connect_, store_, leaderboard_, help_, options_}) {
        // On the way to the options page that button stays in view and makes a quarter turn, over
        // the same 500 ms as the title.
        if (!button || (button == options_ && toOptions))
            continue;
        tween.to(*button, {.time = 250,
                           .delay = 100,
                           .xScale = 0,
                           .yScale = 0,
                           .alpha = 0,
                           .transition = easing::inOutQuad});
    }
    if (toOptions)
        tween.to(*options_, {.time = 500, .rotation = 90, .transition = easing::inOutQuad});
}

/// The whole page slides down a screen while the camera rises and the store comes down from above.
void TitlePage::slideToStore() {
    Transition& tween = host_.services().transition;
    // Set before the page changes, so that the store's back button leads here.
    if (Page* store = host_.page(PageId::store))
        store->setBackTarget(target::TITLE);
    const double h = host_.height();
    const std::array<std::pair<DisplayObject*, double>, 6> slides{{{title_, 1000},
                                                                   {play_, 850},
                                                                   {options_, 900},
                                                                   {store_, 1000},
                                                                   {help_, 1000},
                                                                   {leaderboard_, 800}}};
    // The times differ, so the elements drift apart on the way, but each one travels exactly h.
    // The last arrive at 1000 ms, together with the camera.
    for (auto [element, time] : slides)
        tween.to(*element,
                 {.time = time, .y = element->getY() + h, .transition = easing::inOutQuad});
    // The connect button goes with the page; left behind it would sit on the store's text.
    if (connect_)
        tween.to(*connect_,
                 {.time = 850, .y = connect_->getY() + h, .transition = easing::inOutQuad});
    tween.to(*rays_, {.time = 250, .xScale = 0, .yScale = 0, .alpha = 0});
    host_.moveCamera(WORLD_Y_MENU, cameraHeight(PageId::store, h), 1000);
    host_.changePage(target::STORE);
}

void TitlePage::connect() {
    Services& s = host_.services();
    // Without the social network's account the login could not even start.
    if (!s.facebook.ready())
        return unreachable();
    s.facebook.login();
}

void TitlePage::unreachable() {
    const Translation& words = host_.services().translation;
    host_.services().engine.alerts().show(
        words.getLocalizedString("alerts_network_unreachable_header"),
        words.getLocalizedString("alerts_network_unreachable_text"),
        {words.getLocalizedString("alerts_network_unreachable_btn1")});
}

void TitlePage::touchHelp() {
    Services& s = host_.services();
    const std::string address = s.engine.settings().text(setting::supportEmail, "");
    // No support address is set up: there is nobody to write to.
    if (address.empty())
        return unreachable();
    // Fills the placeholders of a translated text. It works on its own copy and serves both the
    // subject and the body.
    const auto fill = [&](std::string text) {
        text = utils::replace(text, "__APP_NAME__", s.translation.getLocalizedString("app_name"));
        text = utils::replace(text, "__DEVICE_MODEL__", s.device.model());
        return utils::replace(text, "__PLATFORM__",
                              s.device.platform() == Platform::ios ? "iOS" : "Android");
    };
    const bool opened =
        !supportRequested_ &&
        s.sharePopups.mail({.to = {address},
                            .subject = fill(s.translation.getLocalizedString("help_mail_subject")),
                            .body = fill(s.translation.getLocalizedString("help_mail_text"))});
    if (opened)
        supportRequested_ = true;
    else
        s.engine.alerts().show("Mail Error", "Sorry, I'm unable to send messages", {"Ok"});
}

// The connect button may be null, and the day's reward may have gone already, so both are tested.
void TitlePage::dispose() {
    shake_->dispose();
    rays_->dispose();
    for (Button* button : {play_, options_, leaderboard_, store_, help_, connect_})
        if (button)
            button->dispose();
    if (DailyPage* page = daily_.get())
        page->dispose();
}

} // namespace wobbletrek::menu
