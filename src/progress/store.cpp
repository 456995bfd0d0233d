/*
 * Keeps the store's catalogue in memory as a working copy of the save and derives states and
 * prices from it, so a change is written to the database first and then read back through
 * `update`. Unlocking and buying follow one path: check state and credit, write the charge and the
 * new state in one transaction, restore the in-memory amounts if the commit fails, and send events
 * and posts after it. Coin packs run the other way, with the phone's store answering through
 * callbacks that lead to `credit`, where the stored receipt decides whether coins are due. `init`
 * has to come first, since it fills the pack prices, items and levels that the other methods look
 * up.
 */
#include "progress/store.h"

#include "engine/native/alerts.h"
#include "engine/system/clock.h"
#include "progress/achievements.h"
#include "progress/events.h"
#include "progress/inapp.h"
#include "progress/neighbours.h"
#include "progress/values.h"
#include "shell/database.h"
#include "shell/logger.h"
#include "shell/parameters.h"
#include "shell/utils.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace wobbletrek {

namespace p = parameters;

namespace {

// One power of the store. Its tiers occupy `TIERS` consecutive ids, so tier and power can both be
// worked out from an item id by arithmetic alone.
struct Power {
    std::string_view kind;
    // The id of the first tier; tier n has the id `maxiId` + n - 1.
    int maxiId;
    /// The achievement that its tiers advance.
    std::string_view achievement;
    /// Whether its owned tiers count for "empowered".
    bool empowers;
};

constexpr std::array<Power, 5> POWERS{{
    {"star", p::STORE_POWERS_MAXI_STAR, "starpower", true},
    {"shield", p::STORE_POWERS_MAXI_SHIELD, "juggernaut", true},
    {"cloak", p::STORE_POWERS_MAXI_CLOAK, "theunseen", true},
    {"magnet", p::STORE_POWERS_MAXI_MAGNET, "magnetic", false},
    {"life", p::STORE_POWERS_MAXI_LIFE, "lifekeeper", false},
}};
constexpr int TIERS = 4;
// Four tiers at 25 each bring a power's own achievement to exactly 100, so this value and `TIERS`
// have to change together.
constexpr double TIER_PROGRESS = 25;
// Five owned tiers reach 100. The three empowering powers have twelve tiers between them, which is
// why `rewardUnlock` caps the sum.
constexpr double EMPOWERED_PER_TIER = 20;

// Finds the power whose id range, `maxiId` up to but not including `maxiId` + `TIERS`, holds the
// item; null for an item that is no power tier. The pointer leads into a constant table and stays
// valid.
const Power* powerOf(int id) {
    for (const auto& power : POWERS) {
        if (id >= power.maxiId && id < power.maxiId + TIERS)
            return &power;
    }
    return nullptr;
}

// This test and the two below treat a group of items as an inclusive id range, so a new item of a
// group has to get an id inside its range, and no foreign item may.
bool isBonus(int id) {
    return id >= p::STORE_BONUS_SAVINGBOOST && id <= p::STORE_BONUS_INVISIBLESTART;
}
bool isMode(int id) {
    return id >= p::STORE_POWERS_DAYNIGHTSIM && id <= p::STORE_POWERS_LOCALWEATHER;
}
bool isPilot(int id) {
    return id >= p::STORE_PILOTS_ZIBBO && id <= p::STORE_PILOTS_RUDI;
}

/// The word under which an unlock post names the item; none for the items never posted.
std::optional<std::string_view> postWord(int id) {
    // Start bonuses and coin packs match none of the three tests, so `post` stays silent about
    // them.
    if (powerOf(id))
        return "power";
    if (isMode(id))
        return "mode";
    if (isPilot(id))
        return "pilot";
    return std::nullopt;
}

constexpr std::string_view UNLOCK_TARGET = "me/wobbletrek:unlock";
constexpr std::string_view SHOULD_NOT_HAPPEN = " - QUESTO NON DOVREBBE SUCCEDERE!";

/// The sky mode that a mode item sets; none for any other item.
std::optional<int> simulationOf(int id) {
    // A value here also steers `unlockItem`: a mode item sets the sky and skips `rewardUnlock`,
    // any other item does the reverse.
    switch (id) {
    case p::STORE_POWERS_DAYNIGHTSIM:
        return p::SIMULATION_DAYNIGHT;
    case p::STORE_POWERS_LOCALWEATHER:
        return p::SIMULATION_WEATHER;
    case p::STORE_POWERS_ARMAGEDDON:
        return p::SIMULATION_ARMAGEDDON;
    default:
        return std::nullopt;
    }
}

} // namespace

const std::vector<CoinPack>& coinPacks() {
    // Built once on first use. Callers take `begin()` and `end()` from separate calls, which works
    // because each call returns the same vector.
    static const std::vector<CoinPack> packs = [] {
        std::vector<CoinPack> list;
        // n = 1 gives the first pack's store id with "pack01", n = 7 gives the id six higher with
        // "pack07"; the store ids of the packs therefore have to be consecutive.
        for (int n = 1; n <= 7; ++n)
            list.push_back({p::STORE_COIN_PACK1 + n - 1,
                            fmt::format("com.mossquay.wobbletrek.inapp.consumable.pack{:02}", n)});
        return list;
    }();
    return packs;
}

std::map<int, PackPrice> defaultPackPrices() {
    // In pack order: index 0 belongs to the first pack, index 6 to the seventh. The text is made
    // from the same number, such as "0.99 $".
    constexpr std::array<double, 7> PRICES{0.99, 1.99, 3.99, 6.99, 10.99, 16.99, 27.99};
    std::map<int, PackPrice> prices;
    for (std::size_t i = 0; i < PRICES.size(); ++i)
        prices[p::STORE_COIN_PACK1 + static_cast<int>(i)] = {PRICES[i],
                                                             fmt::format("{} $", PRICES[i])};
    return prices;
}

// Sums base prices, not the `price` fields, because those may already contain a chain and would
// count it twice. A locked item of 300 that needs a locked one of 200, which needs an owned one,
// costs 500. An unknown id costs 0; a damaged price or an endless chain gives infinity, which no
// credit can cover.
double chainedPrice(const std::map<int, ItemDescriptor>& items, int id) {
    const auto found = items.find(id);
    if (found == items.end())
        return 0;
    // Each price is bounded before it is added, so a negative one cannot make a chain cheaper.
    const auto sane = [](long long coins) { return coins >= 0 && coins <= MAX_CREDIT; };
    if (!sane(found->second.baseprice))
        return std::numeric_limits<double>::infinity();
    double price = static_cast<double>(found->second.baseprice);
    std::size_t steps = 0;
    for (int depend = found->second.depend; depend > 0;) {
        const auto prerequisite = items.find(depend);
        // The walk ends at the first prerequisite that is missing or no longer locked; whatever
        // lies beyond it is not charged.
        if (prerequisite == items.end() || prerequisite->second.status != p::ST_LOCKED)
            break;
        // A chain longer than the store comes back to an item it passed: it has no end.
        if (++steps > items.size() || !sane(prerequisite->second.baseprice))
            return std::numeric_limits<double>::infinity();
        price += static_cast<double>(prerequisite->second.baseprice);
        depend = prerequisite->second.depend;
    }
    return price;
}

double bonusPrice(int id, double basePrice, int held) {
    if (id != p::STORE_BONUS_SAVINGBOOST && id != p::STORE_BONUS_FASTREPAIR)
        return basePrice;
    // With a base price of 100, holding none costs 100, one 300 and two 900. A negative amount
    // held counts as none, so the price never drops below the base.
    return basePrice * std::pow(3.0, std::max(held, 0));
}

// The highest owned tier decides, whether or not the lower ones are owned: with tiers 1 and 3
// owned the level is 4. The result runs from 1, no tier owned, to 5.
int powerLevel(const std::map<int, ItemDescriptor>& items, int maxiId) {
    int level = 1;
    for (int tier = 1; tier <= TIERS; ++tier) {
        const auto found = items.find(maxiId + tier - 1);
        if (found != items.end() && found->second.status == p::ST_OWNED)
            level = tier + 1;
    }
    return level;
}

std::optional<long long> levelPrice(const std::vector<LevelDescriptor>& levels, int unlocked,
                                    int level) {
    if (level < 1 || level > p::TOTAL_LEVELS)
        return std::nullopt;
    long long price = 0;
    // With 3 levels unlocked and level 5 wanted, the prices of 4 and 5 are added. For a level
    // already unlocked the loop does not run and the price is 0, which is different from no price.
    for (int n = unlocked + 1; n <= level; ++n) {
        // A level without an entry adds nothing. The test also keeps n - 1 from becoming a huge
        // index when converted to an unsigned type.
        if (n < 1 || n > static_cast<int>(levels.size()))
            continue;
        const long long own = levels[static_cast<std::size_t>(n - 1)].price;
        if (own < 0 || own > MAX_CREDIT)
            return std::nullopt; // a damaged save's price: the level is not for sale
        price += own;
    }
    return price;
}

std::string Store::translated(std::string_view prefix, int id) const {
    return s_.texts.text(std::string(prefix) + utils::normalizeNumber(id, 3));
}

void Store::init() {
    // Has to precede `update`, which asks for the packs' money prices while it reads the items.
    packPrices_ = defaultPackPrices();
    // The join drops an item that has no status row, so it never enters the catalogue.
    const auto rows =
        s_.database.query("SELECT s.id AS id, s.name AS name, s.price AS price FROM store s "
                          "JOIN store_status t ON s.id = t.id ORDER BY s.id");
    for (const auto& row : rows) {
        const int id = static_cast<int>(rowInteger(row, "id").value_or(0));
        auto& item = items_[id];
        item.id = id;
        item.name = rowText(row, "name");
        s_.logger.log(
            fmt::format("STORE: LOADED {} price: {} coins", item.name, rowText(row, "price")));
    }
    // The loop above fills in only ids and names; states, prices and translated names come from
    // this call.
    if (!rows.empty())
        update();

    // Rows are appended below, so without this a second `init` would list the levels twice.
    levels_.clear();
    // Level n is later looked up at index n - 1, so the order matters and the level ids are taken
    // to run from 1 without gaps.
    for (const auto& row :
         s_.database.query("SELECT * FROM levels WHERE world_id = 1 ORDER BY level_id ASC")) {
        levels_.push_back({.id = static_cast<int>(rowInteger(row, "id").value_or(0)),
                           .world_id = 1,
                           .level_id = static_cast<int>(rowInteger(row, "level_id").value_or(0)),
                           .name = rowText(row, "name"),
                           .facebook_id = rowText(row, "facebook_id"),
                           .price = rowInteger(row, "price").value_or(0),
                           .new_level = rowInteger(row, "new_level").value_or(0) > 0});
    }
    // Comes last because the callbacks registered here use the items and pack prices loaded above.
    initInAppStore();
}

// Reads the whole catalogue anew and then derives, in this order, chained prices, bonus states and
// prices, and power levels. The later steps need the statuses of all items, so they cannot move
// into the reading loop. It can be repeated at will, and it may write bonus statuses back to the
// save.
void Store::update() {
    const auto rows = s_.database.query(
        "SELECT s.id AS id, s.facebook_id AS facebook_id, s.family AS family, s.price AS price, "
        "s.depend AS depend, s.new_product AS new_product, s.facebook_only AS facebook_only, "
        "t.status AS status FROM store s JOIN store_status t ON s.id = t.id ORDER BY s.id");
    std::vector<int> unpriced;
    for (const auto& row : rows) {
        const int id = static_cast<int>(rowInteger(row, "id").value_or(0));
        // Overwrites an entry in place and erases none. `unlockItem` relies on this: it holds an
        // iterator into the map across a call of this method.
        auto& item = items_[id];
        const auto coins = rowInteger(row, "price").value_or(0);
        item.id = id;
        item.name = translated("store_item", id);
        item.description = translated("store_description", id);
        item.facebook_id = rowText(row, "facebook_id");
        item.family = static_cast<int>(rowInteger(row, "family").value_or(0));
        item.baseprice = coins;
        item.price = static_cast<double>(coins);
        item.status = static_cast<int>(rowInteger(row, "status").value_or(0));
        item.depend = static_cast<int>(rowInteger(row, "depend").value_or(0));
        item.new_product = rowInteger(row, "new_product").value_or(0) == 1;
        item.facebook_only = rowInteger(row, "facebook_only").value_or(0) == 1;
        const bool priced = coins >= 0 && coins <= MAX_CREDIT;
        // For a coin pack the price column holds the coins granted, so packs are left out of this
        // check; `credit` tests their amount itself. Infinity fails the comparison with the
        // player's credit.
        if (!priced && item.status != p::ST_INAPP) {
            unpriced.push_back(id);
            item.price = std::numeric_limits<double>::infinity();
        } else if (item.status == p::ST_INAPP) {
            const auto money = getProductPrice(id);
            item.price = money.price;
            item.localizedPrice = money.text;
            item.earning = coins;
            item.saving = 0;
            const auto first = items_.find(p::STORE_COIN_PACK1);
            // With a first pack of 100 coins for 1.00 and this one of 300 coins for 2.00, the
            // rates are 100 and 150 and the saving is 0.5. The first pack must have been read
            // already, which the order by id provides, and both money prices must be above 0
            // because they are divisors.
            if (id != p::STORE_COIN_PACK1 && first != items_.end() && first->second.price > 0 &&
                item.price > 0)
                item.saving =
                    (static_cast<double>(item.earning) / item.price) /
                        (static_cast<double>(first->second.earning) / first->second.price) -
                    1;
        } else if (item.status == p::ST_LOCKED && item.depend > 0) {
            item.price = chainedPrice(items_, id);
        }
    }
    // Once every item is read, a chain of prerequisites that comes round again shows.
    std::vector<int> endless;
    for (auto& [id, item] : items_) {
        if (item.status != p::ST_LOCKED || item.depend <= 0)
            continue;
        // Computed again because a prerequisite with a higher id was still stale or absent while
        // the rows were being read.
        item.price = chainedPrice(items_, id);
        std::size_t steps = 0;
        // A chain that ends passes fewer prerequisites than there are items. In a store of three
        // items a loop drives `steps` to 4, which is more than 3 and marks the item as endless.
        for (int depend = item.depend; depend > 0 && steps <= items_.size(); ++steps) {
            const auto prerequisite = items_.find(depend);
            if (prerequisite == items_.end() || prerequisite->second.status != p::ST_LOCKED)
                break;
            depend = prerequisite->second.depend;
        }
        if (steps > items_.size())
            endless.push_back(id);
    }
    // The flag is set only when the list is not empty, since `&&` stops before the exchange
    // otherwise; a clean first pass does not use up the one report.
    if (!unpriced.empty() && !std::exchange(unpricedTold_, true))
        s_.database.damaged(
            fmt::format("prices store items #{} beyond any credit; they are not for sale",
                        fmt::join(unpriced, ", #")));
    if (!endless.empty() && !std::exchange(endlessTold_, true))
        s_.database.damaged(fmt::format("has store items #{} whose prerequisites go round in a "
                                        "loop; they are not for sale",
                                        fmt::join(endless, ", #")));

    // Level 1 means that no cloak tier is owned, which makes the invisible start unavailable
    // below, even when the player holds the full amount.
    const int cloakLevel = powerLevel(items_, p::STORE_POWERS_MAXI_CLOAK);
    for (int id = p::STORE_BONUS_SAVINGBOOST; id <= p::STORE_BONUS_INVISIBLESTART; ++id) {
        const auto found = items_.find(id);
        if (found == items_.end())
            continue;
        auto& item = found->second;
        const int stored = item.status;
        const int held = s_.gamestate.getBonusAmount(id);
        // A bonus's status follows from the amount held; the stored one serves just to tell
        // whether a write is needed.
        item.status = held >= p::MAX_CONSUMABLE ? p::ST_FULL : p::ST_BUYABLE;
        if (id == p::STORE_BONUS_INVISIBLESTART && cloakLevel == 1)
            item.status = p::ST_UNAVAILABLE;
        item.price = bonusPrice(id, static_cast<double>(item.baseprice), held);
        // Only a status that changed is written: every write is one more that may fail.
        if (item.status != stored || rows.empty())
            writeStatus(id, item.status);
    }
    s_.logger.log(fmt::format("LIVELLI SBLOCCATI: #{}", s_.gamestate.getUnlockedLevels()));
    // Passes on every power's level, including 1 for a power with no tier owned, so a level left
    // from before a reset is replaced too.
    for (const auto& power : POWERS)
        s_.gamestate.setItemPower(power.kind, powerLevel(items_, power.maxiId));
}

std::optional<long long> Store::getLevelPrice(int level) const {
    return levelPrice(levels_, s_.gamestate.getUnlockedLevels(), level);
}

PackPrice Store::getProductPrice(int id) const {
    const auto found = packPrices_.find(id);
    return found == packPrices_.end() ? PackPrice{0, "0 $"} : found->second;
}

// Returns a copy, so a descriptor kept by the caller does not follow later changes of state or
// price.
std::optional<ItemDescriptor> Store::getItemDescriptor(int id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<LevelDescriptor> Store::getLevelDescriptor(int level) const {
    if (level < 1 || level > static_cast<int>(levels_.size()))
        return std::nullopt;
    return levels_[static_cast<std::size_t>(level - 1)];
}

std::optional<ItemDescriptor> Store::getPilotDescriptor(int pilot) const {
    // Pilots count from 1: pilot 1 is the first pilot item, pilot 2 the id after it.
    return getItemDescriptor(p::STORE_PILOTS_ZIBBO - 1 + pilot);
}

std::vector<ItemDescriptor> Store::getBuyableItems() const {
    std::vector<ItemDescriptor> buyable;
    const auto credit = static_cast<double>(s_.gamestate.getCredit());
    for (const auto& [id, item] : items_) {
        if (item.status != p::ST_LOCKED && item.status != p::ST_BUYABLE)
            continue;
        // An infinite price marks an item that is not for sale; testing for it directly keeps it
        // out whatever the credit is.
        if (!std::isfinite(item.price) || item.price > credit)
            continue;
        // An item behind a locked prerequisite is left out even if the credit covers the whole
        // chain, although `unlockItem` would accept it. A prerequisite missing from the catalogue
        // does not hold the item back.
        if (item.depend != 0) {
            const auto prerequisite = items_.find(item.depend);
            if (prerequisite != items_.end() && prerequisite->second.status == p::ST_LOCKED)
                continue;
        }
        s_.logger.log("store.getBuyableItems: You can buy -> " + item.name);
        buyable.push_back(item);
    }
    return buyable;
}

// Changes the row alone; the caller brings the entry in `items_` into line, by assignment or
// through `update`. An UPDATE does nothing for an id without a status row.
void Store::writeStatus(int id, int status) {
    s_.database.exec("UPDATE store_status SET status = ? WHERE id = ?",
                     {std::int64_t{status}, std::int64_t{id}});
}

bool Store::unlockItem(int id, bool free) {
    const auto found = items_.find(id);
    if (found == items_.end() || found->second.status != p::ST_LOCKED)
        return false;
    // Taken before anything changes: once the item is owned, `update` resets its price to the bare
    // base price, while the charge and the `paid` flag below need the chained one.
    const double price = found->second.price;
    const auto credit = s_.gamestate.getCredit();
    // Written as a negated comparison so that a price that is not a number is refused as well as
    // one that is too high. A free unlock passes even with an infinite price, which is then never
    // converted to coins.
    if (!(price <= static_cast<double>(credit)) && !free)
        return false;

    // Has to be collected while the items are still locked; after the writes below the walk would
    // stop at once and find none.
    const std::vector<int> chain = lockedPrerequisites(found->second);
    const std::optional<int> simulation = simulationOf(id);

    // The charge and every new state go in one commit, or none of them does.
    {
        Database::Transaction transaction(s_.database);
        // The price already includes the prerequisites, so one charge covers the chain: a credit
        // of 800 and a chained price of 500 leave 300.
        if (!free)
            s_.gamestate.setCredit(credit - static_cast<std::int64_t>(std::llround(price)));
        writeStatus(id, p::ST_OWNED);
        for (const int prerequisite : chain)
            writeStatus(prerequisite, p::ST_OWNED);
        if (simulation) {
            const std::string value = std::to_string(*simulation);
            s_.database.exec("REPLACE INTO configuration (name, value) VALUES ('simulation', ?)",
                             {value});
            // Armageddon becomes the current sky but is not recorded as the selected one, so the
            // earlier selection survives it. The game state is treated the same way after the
            // commit.
            if (id != p::STORE_POWERS_ARMAGEDDON)
                s_.database.exec(
                    "REPLACE INTO configuration (name, value) VALUES ('simulation_selected', ?)",
                    {value});
        }
        // The statuses that follow from the new ones (a start bonus that a cloak makes
        // available) are written in the same commit.
        update();
        if (!transaction.commit()) {
            // Rolled back here, while the transaction object still lives, because `update` below
            // must read the restored rows and not the abandoned ones.
            transaction.rollback();
            if (!free)
                s_.gamestate.setCredit(credit);
            // What the store holds is read again from the save, as the rollback left it.
            update();
            s_.logger.log(fmt::format("STORE: UNLOCK OF #{} NOT SAVED", id));
            return false;
        }
    }

    // The iterator is still valid after `update`, as a map keeps its entries in place.
    auto& item = found->second;
    item.status = p::ST_OWNED;
    for (const int prerequisite : chain) {
        items_[prerequisite].status = p::ST_OWNED;
        // The lambda captures the id and looks the item up when it runs, so news that is held back
        // does not depend on local variables of this call. Prerequisites are told first, nearest
        // one first, then the item itself.
        tell([this, prerequisite] {
            s_.events.notify(fmt::format("store_{}", prerequisite));
            post(items_[prerequisite]);
        });
    }
    tell([this, id] {
        s_.events.notify(fmt::format("store_{}", id));
        post(items_[id]);
    });

    if (simulation) {
        // The live sky changes only after the commit, so an unlock that failed to save leaves it
        // alone.
        s_.gamestate.setSimulationLevel(*simulation);
        if (id != p::STORE_POWERS_ARMAGEDDON) {
            s_.gamestate.setSimulationSelected(*simulation);
            // The function may be unset, and calling an empty `std::function` throws.
            if (s_.forgetPosition)
                s_.forgetPosition();
        }
    } else {
        // An unlock that cost nothing, whether free by request or priced at 0, does not count as
        // shopping.
        rewardUnlock(id, !free && price > 0);
    }
    update();
    return true;
}

std::vector<int> Store::lockedPrerequisites(const ItemDescriptor& item) const {
    std::vector<int> chain;
    for (int depend = item.depend; depend > 0;) {
        const auto prerequisite = items_.find(depend);
        // If A needs B and B needs A, unlocking A gives the chain {B} and stops there. Such items
        // have an infinite price, so `unlockItem` gets here with them only when the unlock is
        // free.
        if (prerequisite == items_.end() || prerequisite->second.status != p::ST_LOCKED ||
            std::ranges::find(chain, depend) != chain.end() || depend == item.id)
            break;
        chain.push_back(depend);
        depend = prerequisite->second.depend;
    }
    return chain;
}

void Store::rewardUnlock(int id, bool paid) {
    bool purchase = false;
    if (const auto* power = powerOf(id)) {
        // Progress follows the tier's position: the third tier gives 25 * 3 = 75, whether or not
        // the lower ones were owned before.
        s_.achievements.updateAchievement(power->achievement,
                                          TIER_PROGRESS * (id - power->maxiId + 1));
        // The lower bound is exclusive, unlike in `isPilot`: the first pilot brings neither an
        // entry in the unlocked list nor an achievement.
        purchase = true;
    } else if (id > p::STORE_PILOTS_ZIBBO && id <= p::STORE_PILOTS_RUDI) {
        auto pilots = s_.gamestate.getUnlockedPilots();
        pilots.push_back(p::pilotNumber(id));
        s_.gamestate.setUnlockedPilots(std::move(pilots));
        s_.achievements.updateAchievement("twolittlebirds", 100);
        purchase = true;
    }

    if (purchase && paid) {
        s_.achievements.updateAchievement("shopping", 100);
        // Counts from `items_`, so the caller must have set the new statuses already. Two owned
        // tiers give 40; five or more give 100.
        int owned = 0;
        for (const auto& power : POWERS) {
            for (int tier = 0; power.empowers && tier < TIERS; ++tier) {
                const auto tierItem = items_.find(power.maxiId + tier);
                s_.logger.log(fmt::format("CHECKING itemID = {}", power.maxiId + tier));
                if (tierItem != items_.end() && tierItem->second.status == p::ST_OWNED)
                    ++owned;
            }
        }
        if (owned >= 1)
            s_.achievements.updateAchievement("empowered",
                                              std::min(100.0, EMPOWERED_PER_TIER * owned));
    }
}

bool Store::buyItem(int id) {
    const auto found = items_.find(id);
    // Bonuses that are full or unavailable have another status and are refused here, as are locked
    // items, which go through `unlockItem`.
    if (found == items_.end() || found->second.status != p::ST_BUYABLE)
        return false;
    auto& item = found->second;
    s_.logger.log("VOGLIO ACQUISTARE " + item.name);
    const double price = item.price;
    const auto credit = s_.gamestate.getCredit();
    // The negated test turns away negative, infinite and not-a-number prices together with those
    // beyond the credit, so the rounding below gets a usable value.
    if (!(price >= 0 && price <= static_cast<double>(credit)))
        return false;

    int status = p::ST_BUYABLE;
    std::optional<int> held;
    if (isBonus(id)) {
        held = s_.gamestate.getBonusAmount(id);
        // Tests the amount after the purchase: the one that reaches `MAX_CONSUMABLE` makes the
        // item full, any before it leaves it buyable.
        if (*held + 1 >= p::MAX_CONSUMABLE)
            status = p::ST_FULL;
    }
    {
        Database::Transaction transaction(s_.database);
        if (held)
            s_.gamestate.setBonusAmount(id, *held + 1);
        s_.gamestate.setCredit(credit - static_cast<std::int64_t>(std::llround(price)));
        writeStatus(id, status);
        if (!transaction.commit()) {
            // The amounts were changed in the game state before the commit, so they are put back
            // by hand when it fails.
            if (held)
                s_.gamestate.setBonusAmount(id, *held);
            s_.gamestate.setCredit(credit);
            s_.logger.log(fmt::format("STORE: PURCHASE OF #{} NOT SAVED", id));
            return false;
        }
    }
    item.status = status;
    s_.events.notify(fmt::format("store_{}", id));
    // Raises the price for the next purchase, since a Saving Boost or Fast Repair costs more with
    // each one held.
    update();
    return true;
}

bool Store::unlockLevel(int level) {
    // No price means the level is out of range or a price on the way is damaged. A level already
    // unlocked has the price 0 and succeeds without a charge or any news.
    const auto price = getLevelPrice(level);
    if (!price)
        return false;
    const auto credit = s_.gamestate.getCredit();
    if (credit < *price)
        return false;
    s_.logger.log(fmt::format("LEVEL UNLOCKED: price={} currentCredit={} newCredit={}", *price,
                              credit, credit - *price));
    // Kept from before the change, because the loop below needs it to tell of the new levels
    // alone: from 3 to 5 it tells of 4 and 5.
    const int previous = s_.gamestate.getUnlockedLevels();
    {
        Database::Transaction transaction(s_.database);
        s_.database.exec("UPDATE levels_status SET status = 1 WHERE world_id = 1 AND level_id <= ?",
                         {std::int64_t{level}});
        s_.gamestate.setCredit(credit - *price);
        if (!transaction.commit()) {
            s_.gamestate.setCredit(credit);
            s_.logger.log(fmt::format("STORE: LEVEL #{} NOT SAVED", level));
            return false;
        }
    }
    // The count of unlocked levels is never lowered by asking for an earlier level.
    if (level > previous)
        s_.gamestate.setUnlockedLevels(level);
    s_.logger.log("posting new level on facebook...");
    for (int unlocked = previous + 1; unlocked <= level; ++unlocked) {
        tell([this, unlocked] {
            s_.events.notify("level_unlocked", static_cast<double>(unlocked));
            s_.logger.log(fmt::format("posting level #{}", unlocked));
            const auto descriptor = getLevelDescriptor(unlocked);
            // A level without a descriptor or a Facebook id still sends its event; just the post
            // is dropped.
            if (!descriptor || descriptor->facebook_id.empty())
                return;
            s_.logger.log(fmt::format("Posting new unlocked level #{} on Facebook...", unlocked));
            s_.social.queue({.target = std::string(UNLOCK_TARGET),
                             .method = "POST",
                             .parameters = {{"level", descriptor->facebook_id}},
                             .accessType = "app"});
        });
    }
    return true;
}

void Store::tell(std::function<void()> news) {
    // The list exists only while a `HeldNews` lives, so its mere presence, even empty, decides
    // between waiting and telling at once.
    if (held_)
        held_->push_back(std::move(news));
    else
        news();
}

void Store::HeldNews::release() {
    // The list is taken out and holding ended before any news is told, so news that leads to
    // another `tell` runs at once instead of growing the list being walked. A second `release`
    // finds nothing left.
    auto news = std::move(store_.held_).value_or(std::vector<std::function<void()>>{});
    store_.held_.reset();
    for (const auto& told : news)
        told();
}

void Store::post(const ItemDescriptor& item) {
    const auto word = postWord(item.id);
    if (!word)
        return;
    s_.logger.log(fmt::format("Posting new unlocked item #{} on Facebook...", item.id));
    s_.social.queue({.target = std::string(UNLOCK_TARGET),
                     .method = "POST",
                     .parameters = {{std::string(*word), item.facebook_id}},
                     .accessType = "app"});
}

void Store::initInAppStore() {
    // Keeps a repeated `init` from registering the callbacks again and from resetting the count of
    // open purchases.
    if (inappStarted_)
        return;
    std::vector<std::string> products;
    for (const auto& pack : coinPacks())
        products.push_back(pack.productIdentifier);
    // Purchases and restores share `credit` and differ only in the flag. Purchase, restore,
    // failure and cancellation each lower `pending_`, the number of purchases begun here and not
    // yet answered.
    s_.inapp.init(std::move(products),
                  {.onProducts = guarded(
                       [this](const std::vector<StoreProduct>& list) { productsReceived(list); }),
                   .onPurchase = guarded([this](const StoreTransaction& t) { credit(t, false); }),
                   .onRestore = guarded([this](const StoreTransaction& t) { credit(t, true); }),
                   .onFail = guarded([this](const StoreTransaction& t) { failed(t); }),
                   .onCancel = guarded([this] { pending_ = std::max(0, pending_ - 1); })});
    inappStarted_ = true;
    pending_ = 0;
}

void Store::productsReceived(const std::vector<StoreProduct>& products) {
    s_.logger.log(products.empty() ? "no inapp items received" : "inapp items received");
    for (const auto& product : products) {
        s_.logger.log("received inapp item: " + product.productIdentifier);
        s_.inapp.logProduct(product);
        for (const auto& pack : coinPacks()) {
            if (pack.productIdentifier != product.productIdentifier)
                continue;
            s_.logger.log("updating inapp item: " + product.productIdentifier);
            // Replaces the default price. The item's own price, text and saving follow at the next
            // `update`, which reads this map.
            packPrices_[pack.storeId] = {product.price, product.localizedPrice};
        }
    }
}

void Store::purchase(int id) {
    const auto pack = std::find_if(coinPacks().begin(), coinPacks().end(),
                                   [id](const CoinPack& p) { return p.storeId == id; });
    if (id <= 0 || pack == coinPacks().end())
        return;
    s_.logger.log("purchasing inapp item: " + pack->productIdentifier);
    // Counted before the request goes out, so that an answer arriving during the call already
    // finds it and a failure is shown.
    ++pending_;
    s_.inapp.purchase(pack->productIdentifier);
    s_.events.notify("purchase_attempt", pack->productIdentifier);
}

void Store::setPurchaseCallback(Action callback) {
    purchaseCallback_ = std::move(callback);
    s_.logger.log(purchaseCallback_ ? "store: onPurchaseCallback set to function!"
                                    : "store: onPurchaseCallback set to nil!");
}

// Every return before the final `commit` of a new receipt leaves the transaction unfinished, with
// no coins added. The checks run from the receipt to the pack to the amount, and nothing is
// written until all have passed.
void Store::credit(const StoreTransaction& t, bool restored) {
    const std::string_view who = restored ? "onRestore:" : "onPurchase:";
    // Held at 0 because a restored transaction may arrive without a purchase having been counted.
    pending_ = std::max(0, pending_ - 1);
    // The receipt is the key by which a repeated delivery is recognised, so a transaction without
    // one cannot be credited.
    if (t.receipt.empty()) {
        s_.logger.log(fmt::format("{} ERRORE: receipt non trovato{}", who, SHOULD_NOT_HAPPEN));
        return;
    }
    SqlOutcome lookup;
    const auto recorded =
        s_.database.query("SELECT receipt FROM inapp WHERE receipt = ?", {t.receipt}, &lookup);
    // A failed query returns no rows either, which would look like a new receipt; the outcome has
    // to be checked before the rows.
    if (!lookup) {
        // Whether it was credited cannot be told now: the store delivers it again later.
        s_.logger.log(fmt::format("{} receipt lookup failed", who));
        return;
    }
    if (!recorded.empty()) {
        s_.logger.log("inApp Purchase: transazione già processata e salvata");
        // The coins were saved earlier, so the transaction only needs finishing.
        s_.inapp.commit(t);
        return;
    }
    const auto pack = std::find_if(coinPacks().begin(), coinPacks().end(), [&](const CoinPack& p) {
        return p.productIdentifier == t.productIdentifier;
    });
    if (pack == coinPacks().end()) {
        s_.logger.log(fmt::format("{} ERRORE: storeID non trovato{}", who, SHOULD_NOT_HAPPEN));
        return;
    }
    s_.logger.log("adding coins of inapp item: " + t.productIdentifier);
    const auto item = items_.find(pack->storeId);
    // The amount comes from the catalogue, as `update` last read it, and not from the transaction;
    // a pack without an item counts as 0 and is refused.
    const long long earning = item == items_.end() ? 0 : item->second.earning;
    if (earning <= 0 || earning > MAX_CREDIT) {
        s_.logger.log(fmt::format("{} ERRORE: quantità di coin da aggiungere non trovata{}", who,
                                  SHOULD_NOT_HAPPEN));
        return;
    }

    const auto before = s_.gamestate.getCredit();
    {
        // The coins and the receipt count together, so a receipt is never credited twice nor
        // recorded without its coins.
        Database::Transaction transaction(s_.database);
        s_.gamestate.setCredit(before + earning);
        const auto rowsBefore = rowCount();
        s_.database.exec(
            "INSERT INTO inapp (state, productIdentifier, originalTransactionIdentifier, "
            "originalDate, receipt, transactionIdentifier, date, timestamp) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {std::string(transactionStateName(t.state)), t.productIdentifier,
             t.originalTransactionIdentifier, t.originalDate, t.receipt, t.transactionIdentifier,
             t.date, std::int64_t{s_.clock.unixSeconds()}});
        const auto rowsAfter = rowCount();
        if (!transaction.commit()) {
            // Takes the coins back out of the game state, so that they match the save, where
            // neither coins nor receipt were kept.
            s_.gamestate.setCredit(before);
            s_.logger.log(fmt::format("{} ERRORE: quantità di coin non aggiunta correttamente{}",
                                      who, SHOULD_NOT_HAPPEN));
            return;
        }
        s_.logger.log(fmt::format("{} Righe nel db prima dell'acquisto: {}", who, rowsBefore));
        s_.logger.log(fmt::format("{} Righe nel db dopo l'acquisto: {}", who, rowsAfter));
    }
    // Finishing waits for the save. If the game stops between the two, a new delivery finds the
    // receipt recorded and is finished without adding coins again.
    s_.inapp.commit(t);
    if (!restored)
        s_.sounds.rewardBell();
    s_.logger.log(purchaseCallback_ ? fmt::format("{} calling onPurchase Callback!", who)
                                    : fmt::format("{} onPurchase Callback is nil!", who));
    purchaseCallback_();
}

long long Store::rowCount() {
    const auto rows = s_.database.query("SELECT COUNT(*) AS n FROM inapp");
    // A COUNT query yields one row even for an empty table, so no row means that it failed; 0 will
    // do, as the number is only logged.
    return rows.empty() ? 0 : rowInteger(rows.front(), "n").value_or(0);
}

void Store::failed(const StoreTransaction& t) {
    // With no purchase open, a failure is not one the player is waiting for, and no alert is
    // shown.
    if (pending_ <= 0)
        return;
    --pending_;
    s_.alerts.show("Purchase Failed", t.errorString, {"Ok"});
}

} // namespace wobbletrek
