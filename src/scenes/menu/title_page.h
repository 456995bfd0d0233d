/// The menu's home: the title over the drifting world, the play button under turning rays, and
/// four corner buttons with their captions.
#pragma once

#include "scenes/menu/pages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wobbletrek {

class Button;
class CircularText;
class DailyPage;
class Image;
class Raylights;
class Shake;
class ShadowText;

namespace menu {

/// Enters plainly (the title drops in, the buttons grow) or, coming back from the store, only
/// lights up the rays and the captions, since the store's exit has slid the page back.
class TitlePage : public Page {
public:
    static constexpr std::string_view TITLE_IMAGE = "media/images/universal/icons/title.png";
    static constexpr double PULSE_TIME = 1000;
    static constexpr double PULSE_SCALE = 0.975;

    explicit TitlePage(PageHost& host);
    ~TitlePage() override;

    PageId id() const override { return PageId::title; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    BackKey back() override { return {.kind = BackKey::Kind::quit}; }
    void dispose() override;

    /// The store items the player can afford now, on the store button's badge.
    void updateBadge();

    Group& group() { return group_; }
    Image& titleImage() { return *title_; }
    Raylights& rays() { return *rays_; }
    Button& playButton() { return *play_; }
    Button& options() { return *options_; }
    Button& leaderboardButton() { return *leaderboard_; }
    Button& storeButton() { return *store_; }
    Button& helpButton() { return *help_; }
    Group& badge() { return *badge_; }
    bool pulsing() const { return pulse_.has_value(); }
    /// Only while the player is logged out of the social network.
    Button* connectButton() const { return connect_; }
    /// The player has logged in: the connect button goes for good.
    void removeConnectButton();
    /// While the day's reward waits to be collected.
    DailyPage* dailyPage() const { return daily_.get(); }

private:
    void plainEntrance();
    void entranceFromStore();
    void readyStep();
    void showDailyReward();
    void collected(std::int64_t amount);
    /// Fades the day's reward away and lets the player in.
    void closeDailyReward();
    /// The last of the ready step: the controls answer.
    void becomeReady();
    void pulse();
    void touchHelp();
    /// The connect button's release: the social network's login.
    void connect();
    /// The alert of a network that cannot be reached, for a button whose account is not set up.
    void unreachable();
    void slideToStore();
    void enableControls(bool on);
    Button& makeButton(std::string name, std::string image, std::string over, double size,
                       std::string target);

    PageHost& host_;
    Group& group_;
    Group& captionLayer_;
    Raylights* rays_;
    Image* title_;
    Button* play_;
    Button* options_;
    Button* leaderboard_;
    Button* store_;
    Button* help_;
    Button* connect_ = nullptr;
    Weak<DailyPage> daily_;
    Group* badge_;
    ShadowText* badgeText_;
    std::array<Group*, 4> captions_{};
    std::unique_ptr<Shake> shake_;
    int amount_ = 0;
    int pulseDirection_ = 1;
    std::optional<int> pulse_;
    std::optional<int> rayTween_;
    bool supportRequested_ = false;
    bool storeOffered_ = false;
    double titleScale_ = 1;
};

} // namespace menu
} // namespace wobbletrek
