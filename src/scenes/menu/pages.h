/// The menu's pages, the names that lead to them, and the contract between a page and its scene.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/easing.h"
#include "engine/platform/host.h"
#include "widgets/slider.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Services;
class Group;
class Button;
class ButtonGroup;
class DisplayObject;
class ParticleLayer;

namespace menu {

/// The ids that the game's target page and the driver's `page` hold.
enum class PageId { title = 1, options, levels, load, store, social, leaderboard };

inline constexpr int PAGE_COUNT = 7;

/// What a control passes as its target: a page, or one of the two ways out of the scene.
namespace target {
inline constexpr std::string_view TITLE = "app.pages.menu";
inline constexpr std::string_view OPTIONS = "app.pages.options";
inline constexpr std::string_view LEVELS = "app.pages.levels";
inline constexpr std::string_view LOAD = "load";
inline constexpr std::string_view STORE = "app.pages.store";
inline constexpr std::string_view SOCIAL = "app.pages.social";
inline constexpr std::string_view LEADERBOARD = "app.pages.leaderboard";
/// Leaves for a run.
inline constexpr std::string_view PLAY = "play";
/// Leaves for the reset of progress.
inline constexpr std::string_view RESET = "reset";
} // namespace target

/// The page a target names; none for the ways out and for names no page has.
std::optional<PageId> pageNamed(std::string_view name);
/// An id of 1 to 7, else none.
std::optional<PageId> pageFromNumber(int number);

/// The camera height of the backdrop on each page, in world units.
double cameraHeight(PageId page, double contentHeight);
inline constexpr double WORLD_Y_MENU = 0;
inline constexpr double STORE_HEIGHTS = 25;
inline constexpr double SOCIAL_HEIGHTS = 5 * STORE_HEIGHTS;

/// What the back key does on a page that is ready.
struct BackKey {
    enum class Kind {
        /// Consumed and nothing more: the page closed something of its own, or has no way back.
        stay,
        /// The application is asked to quit.
        quit,
        /// `changeScene` with `target`.
        go,
    };
    Kind kind = Kind::stay;
    std::string target;
};

class CoinDisplay;

/// The scene as its pages see it. Every page is built by the scene with a `PageHost&` and keeps
/// it for its life.
class PageHost {
public:
    virtual ~PageHost() = default;

    virtual Services& services() = 0;
    /// The scene's one gate: disabled by `changeScene` before every exit, enabled by `ready`.
    virtual ButtonGroup& buttons() = 0;
    /// Where the pages' groups go, bottom to top: the loading page's layer and the others'.
    virtual Group& loadingLayer() = 0;
    virtual Group& pagesLayer() = 0;

    /// The page shown, or, during a move, the page being left; entrances read it.
    virtual PageId currentPage() const = 0;
    /// The loading and leaderboard pages take their id at the start of their entrance.
    virtual void setCurrentPage(PageId page) = 0;

    /// Step 1 of a move: a control asks for the target. Disables the buttons, loads the
    /// destination's carousels and plays the exit of the page shown. A target whose page is not
    /// built gives the buttons back and changes nothing.
    virtual void changeScene(std::string_view target) = 0;
    /// Step 3: the page left calls it when its longest move has ended.
    virtual void changePage(std::string_view target) = 0;
    /// The ready step at the end of an entrance: `currentPage` := page, the buttons enabled.
    /// The page enables its own controls first.
    virtual void ready(PageId page) = 0;
    /// Whether `changeScene` with that target would lead anywhere now.
    virtual bool opens(std::string_view target) const = 0;

    /// A page that is built, or null (the pages still to come).
    virtual class Page* page(PageId page) = 0;

    /// The press sound of nearly every button of the scene.
    virtual void onPressButton() = 0;
    /// After every change of the credit: the counters, the level blocks, the store blocks.
    virtual void coinsUpdate() = 0;
    /// Pays the reminders that fired while the game was away; true when it paid one.
    virtual bool checkNotificationReward() = 0;

    /// Starts a camera move of the backdrop from `from` to `to` over `duration` ms, from now, on
    /// the ease-in-out curve.
    virtual void moveCamera(double from, double to, double duration) = 0;
    /// One entry for each level, 1 to 15, that the level carousel takes as its backgrounds.
    virtual std::vector<SlideBackground> backdrops() = 0;
    /// The star burst and bounce of an unlock on a block; `onDone` once the bounce is over.
    virtual void unlockSlide(DisplayObject& slide, Action onDone) = 0;

    /// The title page's options button, which the options page turns into its back button.
    virtual Button* optionsButton() = 0;
    /// The content size and the margin kept from the screen's edges (content height / 100).
    virtual double width() const = 0;
    virtual double height() const = 0;
    double margin() const { return height() / 100; }
};

/// Slides `object` down by `screens` heights of the screen, up when negative, easing in and out:
/// how the elements of the pages move on their way from one page to another.
void slideScreens(PageHost& host, DisplayObject& object, double screens, double time,
                  Action onComplete = {});

/// Free coins, as a block short of them offers: the social page when it has a deal on offer, else
/// an alert that there is none.
void offerFreeCoins(PageHost& host);

/// The arrow in a page's lower left corner that leads away from it, turned by `angle` from
/// pointing up. It sounds as every menu button does and runs `onBack`, while `page` lives.
Button& addBackArrow(PageHost& host, Group& parent, const Owner& page, std::string name,
                     double angle, Action onBack);

/// One page of the menu: built hidden when the scene is entered, lives as long as the scene.
class Page : public Owner {
public:
    virtual ~Page() = default;

    virtual PageId id() const = 0;
    /// Plays the entrance and ends it with `host.ready(id())` (the loading page excepted).
    virtual void enterPage() = 0;
    /// Disables the page's own controls, plays its exit towards `target` (any camera move
    /// included) and calls `host.changePage(target)` when its longest move ends.
    virtual void exitPage(std::string_view target) = 0;
    /// The back key while the buttons are enabled. A page first closes what is open over it (an
    /// overlay, a browser window) and answers `stay`.
    virtual BackKey back() = 0;

    /// A page that stands but has nothing to show is not led to (the social page without deals).
    virtual bool offersNothing() const { return false; }
    /// Builds the real content of the page's carousels, on the way to the page.
    virtual void load() {}
    /// The credit changed: refresh blocks and prices (the counters are the scene's).
    virtual void coinsChanged() {}
    /// The page's credit display, when it has one; the scene counts it.
    virtual CoinDisplay* coinDisplay() { return nullptr; }
    /// Rewrites the destination of the page's back control.
    virtual void setBackTarget(std::string_view) {}
    /// The volume keys: +1 or -1 a step. Only the options page acts on them.
    virtual void stepVolume(int) {}
    /// Disposes the page's widgets and animations; the scene calls it once, at its exit.
    virtual void dispose() {}
};

} // namespace menu
} // namespace wobbletrek
