/*
 * Builds the menu's pages over a live backdrop, passes control between them and leaves for a run
 * or the reset. A move starts in changeScene(), which disables the buttons, loads the page to come
 * and starts the exit of the current one; that exit calls changePage(), and the entrance it starts
 * ends in ready(). exitScene() sets leaving_, which turns away further moves, and fades to black
 * before cleanUp() takes everything down and calls the director. A change of credit runs through
 * coinsUpdate() to the counters and then to the pages.
 */
#include "scenes/menu/menu_scene.h"

#include "scenes/menu/coin_display.h"
#include "scenes/menu/leaderboard_page.h"
#include "scenes/menu/level_page.h"
#include "scenes/menu/loading_page.h"
#include "scenes/menu/options_page.h"
#include "scenes/menu/social_page.h"
#include "scenes/menu/store_page.h"
#include "scenes/menu/title_page.h"
#include "scenes/names.h"
#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/utils.h"
#include "widgets/button.h"
#include "widgets/slider.h"

#include <algorithm>

namespace wobbletrek::menu {
namespace {

constexpr std::string_view LOGIN_LISTENER = "menuPageOnLogin";
constexpr std::string_view COIN_ICON = "media/images/universal/notifications/icons/coin_icon.png";

// Page numbers start at 1 and slots at 0. A page numbered 0 would wrap round to a huge index.
std::size_t slot(PageId page) {
    return static_cast<std::size_t>(static_cast<int>(page) - 1);
}

} // namespace

PageMakers menuPages() {
    return {.title = [](PageHost& host) { return std::make_unique<TitlePage>(host); },
            .options = [](PageHost& host) { return std::make_unique<OptionsPage>(host); },
            .levels = [](PageHost& host) { return std::make_unique<LevelPage>(host); },
            .store = [](PageHost& host) { return std::make_unique<StorePage>(host); },
            .social = [](PageHost& host) { return std::make_unique<SocialPage>(host); },
            .load = [](PageHost& host) { return std::make_unique<LoadingPage>(host); },
            .leaderboard = [](PageHost& host) { return std::make_unique<LeaderboardPage>(host); }};
}

// Members are initialised in the order the class declares them, so services_ is ready when width()
// and height() read it here. When worlds is empty, the maker used instead captures services by
// reference, so the services must outlive the backdrop.
MenuScene::MenuScene(Group& view, Services& services, const PageMakers& makers,
                     Backdrop::WorldMaker worlds)
    : Scene(view), services_(services), worldLayer_(view.add<Group>()),
      loadingLayer_(view.add<Group>()), pagesLayer_(view.add<Group>()),
      sceneFade_(view.add<Rect>(Size{services.engine.display().contentWidth(),
                                     services.engine.display().contentHeight()})),
      backdrop_(worldLayer_, services.engine.runtime(), width(), height(),
                services.gamestate.getLastLevelPlayed(),
                worlds ? std::move(worlds) : Backdrop::WorldMaker([&services](int level) {
                    return menuWorld({.display = services.engine.display(),
                                      .runtime = services.engine.runtime(),
                                      .weather = services.weather,
                                      .gamestate = services.gamestate,
                                      .whereabouts = services.whereabouts,
                                      .clock = services.worldClock,
                                      .sprites = services.sprites,
                                      .logger = services.logger,
                                      .random = services.engine.random(),
                                      .density = {services.device.getImageSuffix(),
                                                  services.device.getImageScale()},
                                      .mixer = &services.mixer},
                                     level);
                })),
      effects_(worldLayer_, services.engine.display(), services.engine.runtime(),
               services.engine.random(), services.sprites, services.transition) {
    Runtime& clock = services.engine.runtime();
    Millis last = clock.now();
    services.log("MAINPAGE log0 at " + utils::numberText(last));
    // One line for each stage of the build, with the time it took.
    int stage = 0;
    const auto timed = [&] {
        const Millis now = clock.now();
        services.log("MAINPAGE log" + utils::numberText(++stage) + " at " + utils::numberText(now) +
                     " in " + utils::numberText(now - last));
        last = now;
    };
    timed();
    sceneFade_.setPosition(width() / 2, height() / 2);
    sceneFade_.setColor(BLACK);
    sceneFade_.setTransparency(0);
    // The build order of the pages; each may wire its buttons to any other.
    const std::array<std::pair<PageId, const PageMaker*>, PAGE_COUNT> order{{
        {PageId::title, &makers.title},
        {PageId::options, &makers.options},
        {PageId::levels, &makers.levels},
        {PageId::store, &makers.store},
        {PageId::social, &makers.social},
        {PageId::load, &makers.load},
        {PageId::leaderboard, &makers.leaderboard},
    }};
    // Every page knows from the start which others stand.
    for (auto [id, maker] : order)
        built_[slot(id)] = static_cast<bool>(*maker);
    // The social page shows the deals as they stand now, those offered again included.
    services.social.updateStatus();
    for (auto [id, maker] : order)
        if (*maker) {
            // A maker may call back into this scene. Through page() it finds the pages built
            // before it and null for the later ones, while opens() can already answer for all of
            // them from built_.
            pages_[slot(id)] = (*maker)(*this);
            timed();
        }
    enterScene();
}

// exitScene() and cleanUp() do the same on the way out; here it covers a scene destroyed without
// them, whose callback the store would still hold.
MenuScene::~MenuScene() {
    systemListener_.cancel();
    keyListener_.cancel();
    services_.store.setPurchaseCallback({});
}

double MenuScene::width() const {
    return services_.engine.display().contentWidth();
}

double MenuScene::height() const {
    return services_.engine.display().contentHeight();
}

void MenuScene::enterScene() {
    Services& s = services_;
    GameState& state = s.gamestate;
    // Read before setCurrentPage() overwrites it. Coming from the boot scene, no music is started
    // here; otherwise the menu loop begins, and the ambience too if the last level has one.
    if (state.getCurrentPage() != scenes::BOOT) {
        s.mixer.setChannelVolume("music01", s.mixer.getChannelVolume("music01"));
        s.mixer.play("MENULOOP_INDEX", {.channel = "music01", .loops = SoundOptions::FOREVER});
        const std::string loop = state.getLoopIndex(state.getLastLevelPlayed());
        if (!loop.empty())
            s.mixer.play(loop, {.channel = "ambient", .loops = SoundOptions::FOREVER});
    }
    state.setCurrentPage(scenes::MENU);
    // A target number that names no page, or a page that was left out, falls back to the title.
    const std::optional<PageId> target = pageFromNumber(state.getTargetPage());
    current_ = target && page(*target) ? *target : PageId::title;
    keyListener_ =
        s.engine.runtime().key.add(guarded([this](const KeyEvent& event) { return onKey(event); }));
    backdrop_.start();
    // The level carousel shows its own World as it lays out; without it the level played last
    // stands behind the pages all the same.
    const int lastLevel = std::clamp(state.getLastLevelPlayed(), 1, parameters::TOTAL_LEVELS);
    backdrop_.create(lastLevel);
    // The carousel opens on the level played last, whichever page shows first.
    if (auto* levels = dynamic_cast<LevelPage*>(page(PageId::levels)))
        levels->showLevel(lastLevel);
    // An advert is ready by the time the player leaves for a run.
    s.interstitials.cacheInterstitial();
    if (Page* shown = page(current_)) {
        shown->load();
        shown->enterPage();
    }
    systemListener_ = s.engine.runtime().system.add(
        guarded([this](const SystemEvent& event) { onSystem(event); }));
    s.store.setPurchaseCallback(guarded([this] { coinsUpdate(); }));
    if (!s.facebook.isLogged().logged)
        s.facebook.addEventListener(LOGIN_LISTENER, SessionPhase::login,
                                    guarded([this] { onFacebookLogin(); }));
}

void MenuScene::onFacebookLogin() {
    if (auto* title = dynamic_cast<TitlePage*>(page(PageId::title)))
        title->removeConnectButton();
    coinsUpdate();
}

Page* MenuScene::page(PageId id) {
    return pages_[slot(id)].get();
}

// During the build a page that is planned but not made yet counts as open. Once made, it can still
// close itself through offersNothing(), so the answer may change later.
bool MenuScene::opens(std::string_view target) const {
    if (const std::optional<PageId> id = pageNamed(target)) {
        const Page* built = pages_[slot(*id)].get();
        return built_[slot(*id)] && !(built && built->offersNothing());
    }
    if (target == target::PLAY)
        return services_.director.knows(scenes::GAME);
    return target == target::RESET;
}

void MenuScene::changeScene(std::string_view target) {
    if (leaving_)
        return;
    buttons_.disable();
    // A run is let through even when the director knows no game scene, because changePage() then
    // brings the player back to the levels. Any other closed target stops here, and the buttons
    // are given back since no ready() will follow.
    if (!opens(target) && target != target::PLAY) {
        services_.log("NO PAGE FOR " + std::string(target));
        buttons_.enable();
        return;
    }
    if (const std::optional<PageId> id = pageNamed(target))
        page(*id)->load();
    // The exit may finish inside this call or after an animation; either way the page goes on by
    // calling changePage() itself.
    if (Page* shown = page(current_))
        shown->exitPage(target);
}

void MenuScene::changePage(std::string_view target) {
    if (leaving_)
        return;
    if (target == target::PLAY) {
        // Without a game scene the run cannot start: the player comes back to the levels, as
        // after a run.
        if (services_.director.knows(scenes::GAME))
            exitScene(scenes::GAME);
        else if (Page* levels = page(PageId::levels)) {
            services_.log("NO GAME SCENE: BACK TO THE LEVELS");
            // The loading page has used up its entrance and its exit by now. Without the rewind, a
            // second try from the levels would find it unable to enter again.
            if (auto* loading = dynamic_cast<LoadingPage*>(page(PageId::load)))
                loading->rewind();
            levels->enterPage();
        }
        return;
    }
    if (target == target::RESET) {
        exitScene(scenes::RESET);
        return;
    }
    const std::optional<PageId> id = pageNamed(target);
    Page* next = id ? page(*id) : nullptr;
    (next ? next : page(PageId::title))->enterPage();
}

// Ends a move. Until then current_ still names the page being left, unless the new page calls
// setCurrentPage() earlier, as the loading page does.
void MenuScene::ready(PageId id) {
    current_ = id;
    buttons_.enable();
}

void MenuScene::onPressButton() {
    services_.mixer.play("BUTTON_SOUND_INDEX", {.channel = "sounds"});
}

void MenuScene::coinsUpdate() {
    updateCounters();
    for (auto& shown : pages_)
        if (shown)
            shown->coinsChanged();
}

// Suppose the store is shown and the credit goes from 500 to 800. The social display still holds
// 500, so that is the start: the levels and social displays jump to 800 and the store counts up
// from 500. On a page without one of these displays, all of them jump.
void MenuScene::updateCounters() {
    const auto credit = static_cast<double>(services_.gamestate.getCredit());
    services_.log("Current credit: " + utils::numberText(static_cast<long long>(credit)));
    if (auto* title = dynamic_cast<TitlePage*>(page(PageId::title)))
        title->updateBadge();
    const auto display = [this](PageId id) {
        Page* holder = page(id);
        return holder ? holder->coinDisplay() : nullptr;
    };
    CoinDisplay* levels = display(PageId::levels);
    CoinDisplay* store = display(PageId::store);
    CoinDisplay* social = display(PageId::social);
    for (CoinDisplay* shown : {levels, store, social})
        if (shown)
            shown->stopCounting();
    // The page shown counts up from what another display showed, the credit before the change.
    CoinDisplay* counting = current_ == PageId::store    ? store
                            : current_ == PageId::social ? social
                            : current_ == PageId::levels ? levels
                                                         : nullptr;
    // The source is never the display that counts: the social page reads the levels, the others
    // read the social page. Without a source the start equals the credit and there is nothing to
    // count.
    CoinDisplay* source = current_ == PageId::social ? levels : social;
    const double start = source ? source->value() : credit;
    // Comes after start has been read, because it may overwrite the source with the new credit.
    for (CoinDisplay* shown : {levels, store, social})
        if (shown && shown != counting)
            shown->update(credit);
    if (counting)
        counting->count(countStep(start, credit), start, credit);
}

bool MenuScene::checkNotificationReward() {
    Services& s = services_;
    // The same function is handed to collectDue() and used for the amount in the banner, so the
    // two cannot differ. Any other name is worth 0.
    const auto rewardOf = [](const ScheduledNotification& due) -> std::int64_t {
        if (due.name == "short_notify")
            return parameters::SHORT_NOTIFICATION_REWARD;
        if (due.name == "long_notify")
            return parameters::LONG_NOTIFICATION_REWARD;
        return 0;
    };
    const auto paid = s.notifications.collectDue(s.gamestate, rewardOf);
    if (!paid.empty())
        coinsUpdate();
    for (const ScheduledNotification& due : paid) {
        const bool shortOne = due.name == "short_notify";
        const std::int64_t reward = rewardOf(due);
        s.notifications.notify(
            utils::replace(s.translation.getLocalizedString("notification_coin_bonus_banner"),
                           "__COINS_AMOUNT__", std::to_string(reward)),
            {.color = WHITE, .icon = std::string(COIN_ICON), .iconColor = {255, 255, 0}});
        s.events.notify(shortOne ? "short_notification_reward" : "long_notification_reward");
    }
    return !paid.empty();
}

void MenuScene::onSystem(const SystemEvent& event) {
    if (event.type != SystemEvent::Type::resume || leaving_)
        return;
    if (checkNotificationReward()) {
        coinsUpdate();
        // A move may be running: its ready step gives the buttons back, not the payment.
        services_.log("NOTIFICATION REWARD EARNED!");
    }
}

bool MenuScene::onKey(const KeyEvent& event) {
    using Key = KeyEvent::Key;
    if (event.key == Key::back) {
        if (event.phase != KeyEvent::Phase::up)
            return false;
        Page* shown = page(current_);
        // While a move runs or the scene is leaving, the key is swallowed, so it cannot start a
        // second move.
        if (leaving_ || !buttons_.isEnabled() || !shown)
            return true;
        // An answer that is neither go nor quit leaves the menu as it is, and the key still counts
        // as consumed. Quitting goes through defer() instead of closing the engine inside this
        // handler.
        const BackKey back = shown->back();
        if (back.kind == BackKey::Kind::go)
            changeScene(back.target);
        else if (back.kind == BackKey::Kind::quit)
            services_.engine.runtime().defer(guarded([this] { services_.engine.close(); }));
        return true;
    }
    // The keys that stand in for the finger press nothing in the menu.
    if (event.phase != KeyEvent::Phase::down ||
        (event.key != Key::volumeUp && event.key != Key::volumeDown))
        return false;
    // The options page is asked whichever page is shown, so the volume keys work all over the
    // menu. Without that page the press is consumed all the same.
    if (Page* options = page(PageId::options))
        options->stepVolume(event.key == Key::volumeUp ? 1 : -1);
    return true;
}

void MenuScene::moveCamera(double from, double to, double duration) {
    backdrop_.setWorldTransition(from, to, duration);
}

void MenuScene::unlockSlide(DisplayObject& slide, Action onDone) {
    effects_.unlockSlide(slide, std::move(onDone));
}

Button* MenuScene::optionsButton() {
    auto* title = dynamic_cast<TitlePage*>(page(PageId::title));
    return title ? &title->options() : nullptr;
}

// From here on leaving_ blocks changeScene(), changePage(), the reward on resume and the back key,
// and it is not lowered again. The store and login callbacks go at once, while the key and system
// listeners stay until cleanUp(). The scene's name is copied into the callback, as the text behind
// the view may be gone when the fade ends 1000 ms later.
void MenuScene::exitScene(std::string_view scene) {
    leaving_ = true;
    buttons_.disable();
    services_.mixer.fadeOut("music01", static_cast<Millis>(MUSIC_FADE));
    services_.mixer.fadeOut("music02", static_cast<Millis>(AMBIENT_FADE));
    services_.mixer.fadeOut("ambient", static_cast<Millis>(AMBIENT_FADE));
    services_.store.setPurchaseCallback({});
    services_.facebook.removeEventListener(LOGIN_LISTENER);
    services_.transition.to(
        sceneFade_, {.time = EXIT_FADE,
                     .alpha = 1,
                     .transition = easing::inOutQuad,
                     .onComplete = guarded([this, name = std::string(scene)] { cleanUp(name); })});
}

// The name is taken by value, so it survives even if transition.reset() drops the callback it came
// from. Pages are disposed of before the button group and the backdrop they use, and the director
// is called last: nothing here touches the scene after that.
void MenuScene::cleanUp(std::string scene) {
    systemListener_.cancel();
    keyListener_.cancel();
    for (auto& shown : pages_)
        if (shown)
            shown->dispose();
    buttons_.dispose();
    effects_.dispose();
    backdrop_.disposeAll();
    for (std::string_view channel :
         {"music01", "music02", "ambient", "sounds", "coins", "character", "mothership", "effects"})
        services_.mixer.stop(channel);
    services_.transition.reset();
    services_.director.changeScene(scene);
}

// A scene in the middle of a move, or on its way out, reports that it is not ready.
void MenuScene::report(SceneState& state) const {
    state.page = static_cast<int>(current_);
    state.ready = !leaving_ && buttons_.isEnabled();
}

} // namespace wobbletrek::menu
