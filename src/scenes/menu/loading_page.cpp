/*
 * Runs the wait between choosing a level and its run. The constructor builds the page hidden and
 * moves on to the next tip; enterPage() then fills in the caption, starts the spin and arms the
 * one timer through wait(), for longer when an advert is put up. An advert event replaces the time
 * left, and the timer ends in go(), which asks the host for the run and so comes back into
 * exitPage(). The flags entered_ and gone_ let enterPage() and go() act once, until rewind()
 * clears them.
 */
#include "scenes/menu/loading_page.h"

#include "scenes/services.h"
#include "shell/parameters.h"
#include "shell/utils.h"

namespace wobbletrek::menu {
namespace {

// A backslash and the letter n, two characters that split() looks for in a text; not a newline.
constexpr std::string_view LINE_BREAK = "\\n";
constexpr Paint GOLD = newGradient({255, 255, 0}, {255, 200, 0});
constexpr double SPINNER_SIZE = 100;
constexpr double SPINNER_ALPHA = 0.85;
/// One turn in five seconds, for longer than any wait.
constexpr double SPIN_TURNS = 100;
constexpr double SPIN_TIME = 500000;
constexpr double TIP_SHADOW = 0.75;
constexpr double LINE_SPACING = 0.92;
constexpr double CAPTION_SIZE = 18;

} // namespace

// The remainder is taken twice so that a negative last still lands in range. With 5 tips, 2 gives
// 3, 5 wraps to 1, and -1 gives (-1 + 5) % 5 + 1 = 5.
std::optional<int> nextTip(int last, int count) {
    if (count <= 0)
        return std::nullopt;
    return ((last % count) + count) % count + 1;
}

bool showsAdvert(int tutorialSwitch, bool advertCached) {
    // A switch never set reads 2: the tutorial still runs, and no advert shows.
    return tutorialSwitch <= 0 && advertCached;
}

LoadingPage::LoadingPage(PageHost& host)
    : host_(host), services_(host.services()), group_(host.loadingLayer().add<Group>()) {
    Display& display = services_.engine.display();
    Translation& words = services_.translation;
    group_.setTransparency(0);
    const double x = host.width() / 2;
    const double y = host.height() / 2;
    Image& spinner = display.newImageRect(group_, "media/images/universal/icons/loading.png",
                                          SPINNER_SIZE, SPINNER_SIZE);
    spinner.setPosition(x, y);
    spinner.setTransparency(SPINNER_ALPHA);
    spinner_ = &spinner;
    caption_ = &words.newText(group_, "", CAPTION_SIZE);
    caption_->setColor(GOLD);
    caption_->setPosition(x, y + SPINNER_SIZE / 2);

    // Every build of the menu moves on to the next tip, whether this page is shown or not.
    GameState& game = services_.gamestate;
    const std::vector<std::string> tips = game.getSuggestions();
    std::vector<std::string> tipLines;
    if (const std::optional<int> next = nextTip(game.getLastSuggestion(), int(tips.size()))) {
        // The stored number only grows, while the one in memory wraps. Both lead to the same tip
        // as long as the count stays: with 5 tips, a stored 6 and a held 1 are each followed by
        // tip 2.
        services_.database.exec("UPDATE configuration SET value = CAST(value AS INTEGER) + 1 "
                                "WHERE name = 'last_suggestion'");
        game.setLastSuggestion(*next);
        tipLines = utils::split(words.getLocalizedString(tips[std::size_t(*next - 1)]), LINE_BREAK);
    }
    for (const std::string& line : tipLines) {
        ShadowText& text = words.newText(group_, line, 10);
        text.setShadowAlpha(TIP_SHADOW);
        text.setReferencePoint(ReferencePoint::topCenter);
        tips_.push_back(&text);
    }
    placeTips();
}

void LoadingPage::placeTips() {
    // Until the entrance gives the caption its words, a caption's size stands in for it.
    const double caption = caption_->getText().empty() ? CAPTION_SIZE : caption_->getHeight();
    double top = host_.height() / 2 + SPINNER_SIZE / 2 + caption;
    for (ShadowText* text : tips_) {
        text->setPosition(host_.width() / 2, top);
        top += text->getHeight() * LINE_SPACING;
    }
}

void LoadingPage::enterPage() {
    if (entered_)
        return;
    entered_ = true;
    // The page makes itself current and does not call ready(), so the buttons that changeScene()
    // switched off stay off during the wait.
    host_.setCurrentPage(PageId::load);
    GameState& game = services_.gamestate;
    if (game.getSimulationSelected() >= parameters::SIMULATION_WEATHER) {
        const GeoPosition position = services_.device.getGPSPosition();
        services_.weather.getLocalWeather(
            {.latitude = position.latitude, .longitude = position.longitude});
    }
    caption_->setText(services_.translation.getLocalizedString("menu_loading_text"));
    caption_->setReferencePoint(ReferencePoint::topCenter);
    caption_->setPosition(host_.width() / 2, host_.height() / 2 + SPINNER_SIZE / 2);
    placeTips();
    group_.setTransparency(1);

    const bool advert =
        showsAdvert(game.getSwitchState("tutorial"),
                    services_.interstitials.hasCachedInterstitial(AdvertNetwork::primary));
    spin_ = services_.transition.to(
        *spinner_, {.time = SPIN_TIME, .rotation = spinner_->getAngle() + 360 * SPIN_TURNS});
    if (!advert) {
        wait(LOAD_WAIT);
        return;
    }
    wait(ADVERT_WAIT);
    // The advert may answer at once, inside this call, and so cut the wait short.
    services_.interstitials.showInterstitial(
        guarded([this](const InterstitialEvent& event) { onAdvert(event); }));
}

// Whatever the event says, the time left becomes AFTER_ADVERT; once go() has run, no event can arm
// the timer again.
void LoadingPage::onAdvert(const InterstitialEvent&) {
    if (!gone_)
        wait(AFTER_ADVERT);
}

void LoadingPage::wait(Millis delay) {
    timer_.cancel();
    timer_ = services_.engine.runtime().timers.performWithDelay(delay, guarded([this] { go(); }));
}

void LoadingPage::go() {
    if (gone_)
        return;
    // Set ahead of hideInterstitial(), so that an event raised by the hiding starts no new wait.
    gone_ = true;
    timer_.cancel();
    services_.interstitials.hideInterstitial();
    if (spin_)
        services_.transition.cancel(*spin_);
    spin_.reset();
    host_.changeScene(target::PLAY);
}

void LoadingPage::exitPage(std::string_view target) {
    // A gift of the level page counts from this run on.
    services_.gamestate.createFlightTeam();
    host_.changePage(target);
}

// Both flags must be cleared: with entered_ left set the next enterPage() would return at once,
// and with gone_ left set its wait would end in a go() that does nothing.
void LoadingPage::rewind() {
    timer_.cancel();
    if (spin_)
        services_.transition.cancel(*spin_);
    spin_.reset();
    group_.setTransparency(0);
    entered_ = false;
    gone_ = false;
}

void LoadingPage::dispose() {
    timer_.cancel();
}

} // namespace wobbletrek::menu
