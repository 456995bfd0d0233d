/// The leaderboard: a panel that slides up over the title and compares the player with the
/// friends who play, by best score and by rank, and shows the player's achievements.
#pragma once

#include "engine/core/signal.h"
#include "scenes/menu/leaderboard_tab.h"
#include "scenes/menu/pages.h"

#include <array>
#include <memory>
#include <optional>

namespace wobbletrek {

class Image;

namespace menu {

class FriendRow;

/// A friend tab: one row per friend who shows, the player's row in the middle of the room when
/// the list is long enough.
class FriendTab final : public LeaderboardTab {
public:
    FriendTab(LeaderboardShared& shared, LeaderboardTabKind kind);

    void populate() override;
    const std::vector<FriendRow*>& rows() const { return rows_; }

private:
    void activateRows(bool on) override;
    void disposeRows() override;
    FriendRow& makeRow(Group& list, const FriendStruct& entry, int position);

    std::vector<FriendRow*> rows_;
    bool withFacebook_ = false;
    bool withGameCenter_ = false;
    /// None before the first comparison, which therefore always finds a change.
    std::optional<std::size_t> friendsAmount_;
};

/// One row of a friend tab; only the player's row has share buttons, and only where the phone
/// shares.
class FriendRow : public Group {
public:
    FriendRow(LeaderboardShared& shared, const FriendStruct& entry, LeaderboardTabKind tab,
              int position);

    void activate();
    void deactivate();
    void dispose() override;

    bool isPlayer() const { return player_; }
    const std::string& shownName() const;
    Image* picture() const { return picture_; }
    Button* facebookButton() const { return facebook_; }
    Button* twitterButton() const { return twitter_; }

private:
    void addPicture(const FriendStruct& entry);
    void addShareButtons(const FriendStruct& entry, LeaderboardTabKind tab);

    LeaderboardShared& shared_;
    bool player_;
    bool activated_ = false;
    Image* picture_ = nullptr;
    ShadowText* name_ = nullptr;
    Button* facebook_ = nullptr;
    Button* twitter_ = nullptr;
};

class LeaderboardPage final : public Page {
public:
    static constexpr double ENTER_TIME = 400;
    static constexpr double EXIT_TIME = 250;

    explicit LeaderboardPage(PageHost& host);
    ~LeaderboardPage() override;

    PageId id() const override { return PageId::leaderboard; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    /// Leaves without dropping the rows, unlike the close button.
    BackKey back() override { return {.kind = BackKey::Kind::go, .target = closeScene_}; }
    void dispose() override;

    /// Shows the named tab, building it when the panel is enabled; nothing for the tab shown or a
    /// name no tab has. A change of tab takes the friend list afresh.
    void setTab(std::string_view name);
    void enable();
    void disable();
    /// The close button's release: drops every tab's rows, then leaves for the title.
    void close();
    /// The drag on the tab area; true at the end of a touch.
    bool handleSliding(const TouchEvent& event);

    Group& panel() { return panel_; }
    LeaderboardTab& tab(LeaderboardTabKind kind) { return *tabs_[index(kind)]; }
    Button& closeButton() { return *close_; }
    Image& scrollArea() { return *scrollArea_; }
    std::optional<LeaderboardTabKind> currentTab() const { return current_; }
    bool isEnabled() const { return enabled_; }
    const LeaderboardShared& shared() const { return *shared_; }

private:
    static std::size_t index(LeaderboardTabKind kind) { return static_cast<std::size_t>(kind); }
    void buildHeader();
    void refreshFriends();
    void markTab(LeaderboardTabKind selected);

    PageHost& host_;
    Services& services_;
    std::unique_ptr<LeaderboardShared> shared_;
    Group& panel_;
    std::array<LeaderboardTab*, 3> tabs_{};
    Image* scrollArea_ = nullptr;
    Button* close_ = nullptr;
    std::array<Button*, 3> tabButtons_{};
    Group* tabBar_ = nullptr;
    std::optional<LeaderboardTabKind> current_;
    std::string closeScene_;
    bool enabled_ = false;
    bool areaEnabled_ = false;
    Listener areaListener_;
    /// The touch that a drag follows, and where it began.
    std::optional<int> dragTouch_;
    double dragY_ = 0;
};

} // namespace menu
} // namespace wobbletrek
