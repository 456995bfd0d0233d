/// The blocks of the store's carousels: power tiers, pilots, start bonuses and coin packs, each in
/// the look that its state and the credit give it, and the plain rules behind those looks.
#pragma once

#include "engine/core/color.h"
#include "widgets/slider.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class ParticleSink;
class Services;
class SpriteSheet;

namespace menu {

class PageHost;

/// The store's tabs, in the order of the bar.
enum class StoreTab { powers = 1, pilots, bonus, coins };
inline constexpr int STORE_TABS = 4;

/// The block state that an item state gives: owned and full items are available, unavailable ones
/// stay so, and everything still to buy is locked.
BlockStatus blockStatusOf(int itemState);

/// The ids of a tab in block order. The powers tab lists its stacks tier by tier; Invisible Start
/// is offered only to a player who owns a cloak tier.
std::vector<int> tabItems(StoreTab tab, bool cloakOwned);

/// What a power tier's store id tells: its kind ("star" ... "cloak"), its stack in the powers tab
/// (1 to 5), its tier (1 to 4) and the power level it gives (2 to 5).
struct PowerTier {
    std::string_view kind;
    int stack;
    int tier;
    int level;
};
std::optional<PowerTier> powerTier(int id);

/// The tab whose badge counts an affordable item; none for the sky modes and the coin packs.
std::optional<StoreTab> countingTab(int id);
/// How many of the affordable items each of the first three tabs holds.
std::array<int, 3> tabCounts(const std::vector<int>& buyableIds);
/// The tab with the largest count, the earlier on a tie; a tab without a count never wins, a
/// count of 0 beats none. None when no tab has a count.
std::optional<StoreTab> maxBuyable(const std::vector<std::optional<int>>& counts);

/// The length of a stat's bar in bar units: 5 for the hero's strength, one more for each point,
/// never below half a unit or above fifteen.
double statBarUnits(double value);
/// A coin pack's advantage as the percent it shows: rounded to 5, then cut down to tens from 10 on
/// and to hundreds from 100 on. 0 shows nothing.
int savingPercent(double saving);

/// The gradient colours of a store item's block, top first.
std::array<Color, 2> itemGradient(int id);

/// What a block asks of its page. The handlers act for the block's item only.
class StoreShop {
public:
    virtual ~StoreShop() = default;
    virtual Services& services() = 0;
    virtual PageHost& host() = 0;
    /// The store's description line.
    virtual void describe(std::string_view text) = 0;
    virtual void confirmUnlockItem(int id) = 0;
    virtual void confirmBuyItem(int id) = 0;
    virtual void selectPilot(int id) = 0;
    virtual void freeCoins() = 0;
    virtual void showCoinsTab() = 0;
    /// The item sheet of a kind: star, shield, cloak, magnet, life, saving_boost, fast_repair.
    virtual const SpriteSheet* itemSheet(std::string_view kind) const = 0;
    /// Where the pilots' figures send their particles.
    virtual ParticleSink& particles() = 0;
    virtual bool android() const = 0;
};

/// The content of one block for the state it is shown in.
std::unique_ptr<SlideContent> makeStoreBlock(StoreShop& shop, StoreTab tab, int id,
                                             BlockStatus status);
/// A pilot block's greeting on its selection: the figure's expression and voice.
void greetPilot(SlideContent& content);

} // namespace menu
} // namespace wobbletrek
