/// The leaderboard's third tab: the player's achievements in a two-column grid under a fixed bar
/// with the share of points earned.
#pragma once

#include "scenes/menu/leaderboard_tab.h"

namespace wobbletrek {
namespace menu {

/// The bar over the grid: the points bar, the two totals, and on a phone that shares two share
/// buttons.
class AchievementSummary : public Group {
public:
    AchievementSummary(LeaderboardShared& shared, const AchievementTotals& totals);

    void activate();
    void deactivate();
    void dispose() override;

    Rect& bar() { return *bar_; }
    Button* facebookButton() const { return facebook_; }
    Button* twitterButton() const { return twitter_; }

private:
    Rect* bar_ = nullptr;
    Button* facebook_ = nullptr;
    Button* twitter_ = nullptr;
};

/// One achievement: its icon, its name, and its points once completed or else its progress and
/// what it asks for.
class AchievementCell : public Group {
public:
    AchievementCell(LeaderboardShared& shared, const AchievementRecord& record, int k);

    void dispose() override;

    const std::string& identifier() const { return identifier_; }
    Image& icon() { return *icon_; }
    /// The percentage over the icon, while not completed.
    ShadowText* progress() const { return progress_; }
    /// The largest scale at which the description fits its corner; 1 without a description.
    double descriptionFit() const { return descriptionFit_; }
    /// Every description of the grid takes one scale, so that neighbours read alike.
    void scaleDescription(double scale);

private:
    std::string identifier_;
    Group* description_ = nullptr;
    double descriptionFit_ = 1;
    /// Where the lowest line's foot stands.
    Vec2 descriptionFoot_;
    Image* icon_ = nullptr;
    ShadowText* progress_ = nullptr;
};

class AchievementsTab final : public LeaderboardTab {
public:
    explicit AchievementsTab(LeaderboardShared& shared);

    void populate() override;
    const std::vector<AchievementCell*>& cells() const { return cells_; }
    AchievementSummary* summary() const { return summary_; }

private:
    void activateRows(bool on) override;
    void disposeRows() override;

    std::vector<AchievementCell*> cells_;
    AchievementSummary* summary_ = nullptr;
};

} // namespace menu
} // namespace wobbletrek
