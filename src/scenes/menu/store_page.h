/// The store: a bar of tabs over one carousel each, for power tiers, pilots, start bonuses and,
/// where the phone sells them, coin packs. It stands one screen above the title.
#pragma once

#include "actors/character.h"
#include "scenes/menu/pages.h"
#include "scenes/menu/store_blocks.h"
#include "shell/sprites.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

class Button;
class Slider;

namespace menu {

class DescriptionText;

/// The tab buttons with their count badges. The selected tab shows its label in white.
class StoreTabs : public Group {
public:
    StoreTabs(PageHost& host, int tabCount, Callback<void(StoreTab)> onTab);

    int count() const { return int(entries_.size()); }
    std::optional<StoreTab> selected() const { return selected_; }
    /// Marks the tab; false for a tab the bar does not have.
    bool highlight(StoreTab tab);
    /// A count of 0 hides the badge; negative counts and missing tabs are ignored.
    void updateBuyable(StoreTab tab, int count);
    std::optional<int> buyable(StoreTab tab) const;
    /// The tab with the largest count, the earlier on a tie; none while no tab has a count.
    std::optional<StoreTab> getMaxBuyable() const;
    bool badgeShown(StoreTab tab) const;
    void enable();
    void disable();
    void dispose() override;

private:
    struct Entry {
        Button* button;
        Group* badge;
        ShadowText* amount;
        std::optional<int> buyable;
    };
    std::vector<Entry> entries_;
    std::optional<StoreTab> selected_;
};

class StorePage final : public Page, public StoreShop {
public:
    explicit StorePage(PageHost& host);
    ~StorePage() override;

    PageId id() const override { return PageId::store; }
    void enterPage() override;
    void exitPage(std::string_view target) override;
    BackKey back() override;
    void load() override;
    void coinsChanged() override;
    CoinDisplay* coinDisplay() override { return coins_; }
    void setBackTarget(std::string_view target) override { backTarget_ = target; }
    void dispose() override;

    /// Shows a tab's carousel; on the store page it is enabled as well. Tabs the bar does not
    /// have are ignored.
    void selectTab(StoreTab tab);
    /// Recounts the badges and, away from the store, selects the tab with most to buy.
    void updateBadges();
    /// Every carousel refreshes its blocks.
    void updateStore();

    // What the blocks ask of the page.
    Services& services() override { return services_; }
    PageHost& host() override { return host_; }
    void describe(std::string_view text) override;
    void confirmUnlockItem(int id) override;
    void confirmBuyItem(int id) override;
    void selectPilot(int id) override;
    void freeCoins() override;
    void showCoinsTab() override { selectTab(StoreTab::coins); }
    const SpriteSheet* itemSheet(std::string_view kind) const override;
    ParticleSink& particles() override { return particles_; }
    bool android() const override { return android_; }

    StoreTabs& tabs() { return *tabs_; }
    /// The carousel of a tab; null for a tab the bar does not have.
    Slider* slider(StoreTab tab) const;
    DescriptionText& description() { return *description_; }
    Button& backButton() { return *backButton_; }
    const std::string& backTarget() const { return backTarget_; }
    Group& group() { return group_; }

private:
    /// Where a block stands: its tab and its place in the tab's carousel.
    struct Place {
        StoreTab tab;
        int position;
    };

    void buildSliders();
    void confirm(int id, bool unit);
    void celebrate(Slider& slider, int position);
    /// The store's five elements, top to bottom of the bar.
    std::array<DisplayObject*, 5> elements();
    void arrive();
    void readyStep();
    void leaveWith(std::string_view target);

    PageHost& host_;
    Services& services_;
    bool android_;
    Group& group_;
    Group* sliders_ = nullptr;
    StoreTabs* tabs_ = nullptr;
    DescriptionText* description_ = nullptr;
    Button* backButton_ = nullptr;
    CoinDisplay* coins_ = nullptr;
    std::array<Slider*, STORE_TABS> sliderOf_{};
    std::map<int, Place> places_;
    std::map<std::string, SpriteSheet, std::less<>> sheets_;
    WorldParticles particles_;
    std::string backTarget_{target::TITLE};
    /// Screens below their resting place above the title: 0 away, 1 in view, 2 below, after
    /// the way up to the social page.
    double shown_ = 0;
    /// While the elements come into view; the entrance waits for them.
    bool arriving_ = false;
    Action afterArrival_;
};

} // namespace menu
} // namespace wobbletrek
