/// The store's catalogue and rules: items and levels with their states and prices, unlocking and
/// buying with coins, and coin packs bought through the phone's in-app store.
#pragma once

#include "engine/core/callback.h"
#include "engine/store/inapp_store.h"
#include "progress/gamestate.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wobbletrek {

class Achievements;
class Alerts;
class EventManager;
class InApp;
class SocialPosts;
class Sounds;
class Texts;

struct ItemDescriptor {
    int id = 0;
    std::string name;
    std::string facebook_id;
    int family = 0;
    int status = 0;
    /// Coins for an item; coins granted for a coin pack.
    long long baseprice = 0;
    /// Coins with every locked prerequisite, or a coin pack's money price.
    double price = 0;
    std::string description;
    int depend = 0;
    bool new_product = false;
    bool facebook_only = false;
    // Coin packs only.
    std::string localizedPrice;
    long long earning = 0;
    /// Coins per unit of money above those of the first pack, as a fraction.
    double saving = 0;
};

struct LevelDescriptor {
    int id = 0;
    int world_id = 1;
    int level_id = 0;
    std::string name;
    std::string facebook_id;
    long long price = 0;
    bool new_level = false;
};

struct PackPrice {
    double price = 0;
    std::string text;
};

struct CoinPack {
    int storeId;
    std::string productIdentifier;
};

/// The seven packs in order, with the product ids of the phone's store.
const std::vector<CoinPack>& coinPacks();
/// The prices shown until the phone's store tells its own.
std::map<int, PackPrice> defaultPackPrices();

// The price rules, over plain data.
/// An item's own price and that of every locked prerequisite up its chain.
double chainedPrice(const std::map<int, ItemDescriptor>& items, int id);
/// Saving Boost and Fast Repair cost three times as much for each one held.
double bonusPrice(int id, double basePrice, int held);
/// 1 plus the highest tier owned of the power whose first tier is `maxiId`.
int powerLevel(const std::map<int, ItemDescriptor>& items, int maxiId);
/// The coins of every still-locked level up to `level`; none outside the levels.
std::optional<long long> levelPrice(const std::vector<LevelDescriptor>& levels, int unlocked,
                                    int level);

struct StoreServices {
    GameState& gamestate;
    Database& database;
    const Logger& logger;
    const Clock& clock;
    EventManager& events;
    Achievements& achievements;
    InApp& inapp;
    Alerts& alerts;
    SocialPosts& social;
    Sounds& sounds;
    const Texts& texts;
    /// Forgets the device's stored position, so that a sky mode just bought asks for a fix.
    std::function<void()> forgetPosition;
};

class Store : public Owner, public ResetListener {
public:
    explicit Store(StoreServices services) : s_(services) {}

    /// Loads the catalogue and the levels, derives the states and starts the in-app store.
    void init();
    /// Derives every item's state and price again from the save.
    void update();

    std::optional<long long> getLevelPrice(int level) const;
    /// A coin pack's money price and its text; (0, "0 $") for anything else.
    PackPrice getProductPrice(int id) const;
    std::optional<ItemDescriptor> getItemDescriptor(int id) const;
    std::optional<LevelDescriptor> getLevelDescriptor(int level) const;
    std::optional<ItemDescriptor> getPilotDescriptor(int pilot) const;
    /// The items the player can afford now, their direct prerequisite not locked.
    std::vector<ItemDescriptor> getBuyableItems() const;

    /// Unlocks a locked item with its locked prerequisites; `free` skips the charge. The charge
    /// and the new states are kept together or not at all: false leaves everything as it was.
    bool unlockItem(int id, bool free = false);
    /// Buys one start bonus.
    bool buyItem(int id);
    /// Unlocks every level up to `level`.
    bool unlockLevel(int level);

    /// While one lives, the events and posts that tell of the store's changes wait: a caller
    /// whose larger transaction may still be undone tells them, in order, by `release` once it
    /// is kept; otherwise they go with the changes.
    class HeldNews {
    public:
        explicit HeldNews(Store& store) : store_(store) { store_.held_.emplace(); }
        ~HeldNews() { store_.held_.reset(); }
        HeldNews(const HeldNews&) = delete;
        HeldNews& operator=(const HeldNews&) = delete;
        void release();

    private:
        Store& store_;
    };

    /// Starts the purchase of the coin pack with that store id.
    void purchase(int id);
    /// Called after every credited coin pack; an empty one removes it.
    void setPurchaseCallback(Action callback);

    void resetDone() override { update(); }

private:
    void initInAppStore();
    void productsReceived(const std::vector<StoreProduct>& products);
    /// Credits the pack of a new receipt and records the receipt in the same commit; only then is
    /// the transaction finished.
    void credit(const StoreTransaction& transaction, bool restored);
    void failed(const StoreTransaction& transaction);
    /// The rows of `inapp`, for the log of a credit.
    long long rowCount();
    void post(const ItemDescriptor& item);
    /// Now, or once the news held are released.
    void tell(std::function<void()> news);
    /// The item's prerequisites still locked, nearest first, up to the first one owned.
    std::vector<int> lockedPrerequisites(const ItemDescriptor& item) const;
    /// What a power tier or a pilot brings once unlocked: the pilot to the unlocked ones, and the
    /// achievements; `paid` when it cost coins.
    void rewardUnlock(int id, bool paid);
    /// Writes an item's state row.
    void writeStatus(int id, int status);
    std::string translated(std::string_view prefix, int id) const;

    StoreServices s_;
    std::map<int, ItemDescriptor> items_;
    std::vector<LevelDescriptor> levels_;
    std::map<int, PackPrice> packPrices_;
    /// Whether the save's endless chains and impossible prices were told; they are told once.
    bool endlessTold_ = false;
    bool unpricedTold_ = false;
    bool inappStarted_ = false;
    int pending_ = 0;
    Action purchaseCallback_;
    std::optional<std::vector<std::function<void()>>> held_;
};

} // namespace wobbletrek
