/// The free-coins page: a carousel of the social deals on offer, each paying its coins once the
/// social action behind its button has succeeded.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/timers.h"
#include "engine/system/json.h"
#include "scenes/menu/pages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class BrowserWindow;
class Button;
class Slider;
struct AdvertEvent;
struct InterstitialEvent;
struct TwitterCallbacks;

namespace menu {

class DescriptionText;

/// What a deal's button runs, chosen by the deal's name.
enum class DealAction { rate, like, follow, tweet, share, mail, video, sponsoredApp };

/// None for a name the page has no action for: its block shows, its button does nothing.
std::optional<DealAction> dealAction(std::string_view name);

/// A deal title as its block shows it: a line at every two-character backslash-n.
std::vector<std::string> dealTitleLines(std::string_view title);

/// The web page of the game on the social network, for a player whose phone has no app for it.
/// An empty host or page id gives none.
std::optional<std::string> webProfileAddress(std::string_view webHost, std::string_view pageId);

/// True for a Graph answer that lists at least one entry under `data`: the player likes the page.
bool likesPage(const std::optional<Json>& reply);

class SocialPage final : public Page {
public:
    /// A rated game pays after this long, a newsletter mail too: whether or not the player did it.
    static constexpr Millis PAY_DELAY = 3000;

    explicit SocialPage(PageHost& host);
    ~SocialPage() override;

    PageId id() const override { return PageId::social; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    BackKey back() override;
    void load() override;
    CoinDisplay* coinDisplay() override { return coins_; }
    void setBackTarget(std::string_view target) override;
    void dispose() override;

    // The deals' flows, each for the block at `position` in the carousel.
    void rateThisGame(int position);
    void likeFacebook(int position);
    void followTwitter(int position);
    void tweetAboutUs(int position);
    void shareFacebook(int position);
    void stayInTouch(int position);
    void watchVideo();
    void downloadApp();
    void videoAdListener(const AdvertEvent& event);
    void downloadAppListener(const InterstitialEvent& event);

    /// Pays the deal; a block that was paid for turns to its done look. Nothing once the scene has
    /// cleared the page on its way out.
    void rewardSocial(std::string_view name, std::optional<int> position);

    Slider& slider() { return *slider_; }
    BrowserWindow& browser() { return *browser_; }
    DescriptionText& description() { return *description_; }
    Button& backButton() { return *backButton_; }
    const std::string& backTarget() const { return backTarget_; }
    /// The deals on offer when the page was built, in carousel order.
    const std::vector<std::string>& dealNames() const { return names_; }
    bool offersNothing() const override { return names_.empty(); }

private:
    class Block;
    class Frames;

    void runDeal(std::string_view name, int position);
    void slideOwn(double screens, double back, double text, double carousel, double credit,
                  Action onLast = {});
    void slideLevels(double screens, double carousel, double credit, double crystals, double back,
                     double text, Action onLast = {});
    void fadeIn(double delay, Action onDone);
    void becomeReady();
    void openBrowser(std::string title, std::function<void()> start);
    /// How a microblog deal ends in the browser window: paid, refused with an alert, or cancelled;
    /// each closes the window.
    TwitterCallbacks microblogAnswers(std::string_view deal, int position);
    /// Starts a deal's delayed payment; finished timers are dropped.
    void later(Millis delay, Action action);
    void closeBrowser();
    /// Shows an alert with fixed words and one "Ok".
    void alert(std::string title, std::string text);
    /// The alert of a network that cannot be reached, which also stands for an account the game
    /// was not given.
    void unreachable();
    bool hostReachable(std::string_view hostSetting) const;
    std::string settingText(std::string_view name) const;
    void describe(const std::string& text);

    PageHost& host_;
    Services& services_;
    Group& group_;
    Slider* slider_ = nullptr;
    Button* backButton_ = nullptr;
    CoinDisplay* coins_ = nullptr;
    DescriptionText* description_ = nullptr;
    std::unique_ptr<Frames> frames_;
    BrowserWindow* browser_ = nullptr;
    std::string backTarget_;
    std::vector<std::string> names_;
    /// The life of every flow's timers and answers: it ends when the scene clears the page.
    Owner flows_;
    bool cleared_ = false;
    /// The microblog flow in the browser window; closing the window ends it.
    std::unique_ptr<Owner> microblog_;
    std::vector<Timer> timers_;
    /// Set while the page slides itself in for the level page or the store; the entrance waits.
    bool sliding_ = false;
    Action afterSlide_;
};

} // namespace menu
} // namespace wobbletrek
