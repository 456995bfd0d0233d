/// The screen between runs: seven pages over a live backdrop of level worlds, one shown at a time.
#pragma once

#include "scenes/menu/backdrop.h"
#include "scenes/menu/effects.h"
#include "scenes/menu/pages.h"
#include "scenes/scene.h"
#include "widgets/button_group.h"

#include <array>
#include <functional>
#include <memory>

namespace wobbletrek {

class Rect;
class Services;

namespace menu {

/// Builds one page; the scene runs the makers in the page order of its build.
using PageMaker = std::function<std::unique_ptr<Page>(PageHost&)>;
/// A maker left empty leaves its page out: the controls that would lead there stay hidden.
struct PageMakers {
    PageMaker title, options, levels, store, social, load, leaderboard;
};
/// The pages the game has.
PageMakers menuPages();

/// Moves between pages follow one contract: `changeScene` disables the buttons and plays the exit
/// of the page shown; the exit calls `changePage` when it is over; the entrance ends in `ready`,
/// which gives the buttons back. The scene is left only for a run (through the loading page) or
/// for the reset of progress (from the options page).
class MenuScene : public Scene, public PageHost {
public:
    static constexpr double EXIT_FADE = 1000;
    static constexpr double MUSIC_FADE = 500;
    static constexpr double AMBIENT_FADE = 100;

    MenuScene(Group& view, Services& services, const PageMakers& makers = menuPages(),
              Backdrop::WorldMaker worlds = {});
    ~MenuScene() override;

    void report(SceneState& state) const override;

    // What the pages see.
    Services& services() override { return services_; }
    ButtonGroup& buttons() override { return buttons_; }
    Group& loadingLayer() override { return loadingLayer_; }
    Group& pagesLayer() override { return pagesLayer_; }
    PageId currentPage() const override { return current_; }
    void setCurrentPage(PageId page) override { current_ = page; }
    void changeScene(std::string_view target) override;
    void changePage(std::string_view target) override;
    void ready(PageId page) override;
    bool opens(std::string_view target) const override;
    Page* page(PageId id) override;
    void onPressButton() override;
    void coinsUpdate() override;
    void moveCamera(double from, double to, double duration) override;
    std::vector<SlideBackground> backdrops() override { return backdrop_.backgrounds(); }
    void unlockSlide(DisplayObject& slide, Action onDone) override;
    Button* optionsButton() override;
    double width() const override;
    double height() const override;

    bool checkNotificationReward() override;
    /// Recounts the three coin displays and the store badge.
    void updateCounters();
    /// The back and volume keys; true when consumed.
    bool onKey(const KeyEvent& event);

    Backdrop& backdrop() { return backdrop_; }
    MenuEffects& effects() { return effects_; }
    bool leaving() const { return leaving_; }

private:
    void enterScene();
    void exitScene(std::string_view scene);
    void cleanUp(std::string scene);
    void onSystem(const SystemEvent& event);
    /// The connect button goes once the player has logged in; the counters follow.
    void onFacebookLogin();

    Services& services_;
    ButtonGroup buttons_;
    Group& worldLayer_;
    Group& loadingLayer_;
    Group& pagesLayer_;
    Rect& sceneFade_;
    Backdrop backdrop_;
    MenuEffects effects_;
    std::array<std::unique_ptr<Page>, PAGE_COUNT> pages_;
    PageId current_ = PageId::title;
    std::array<bool, PAGE_COUNT> built_{};
    bool leaving_ = false;
    Listener systemListener_;
    Listener keyListener_;
};

} // namespace menu
} // namespace wobbletrek
