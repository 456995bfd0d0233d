/// The phone's in-app store, played by a sandbox: it sells the game's coin packs without charging
/// anything, asks the player to confirm each purchase in an alert, and keeps every transaction
/// that the game has not finished in a file, to deliver it again at the next start.
#pragma once

#include "engine/core/callback.h"
#include "engine/system/device.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

class Alerts;
class Clock;
class Files;
class Runtime;

struct StoreProduct {
    std::string productIdentifier;
    std::string title;
    std::string description;
    double price = 0;
    std::string localizedPrice;
};

enum class TransactionState { purchased, restored, cancelled, failed, refunded };

std::string_view transactionStateName(TransactionState state);

struct StoreTransaction {
    TransactionState state = TransactionState::purchased;
    std::string productIdentifier;
    std::string receipt;
    std::string transactionIdentifier;
    std::string originalTransactionIdentifier;
    std::string date;
    std::string originalDate;
    std::string errorType;
    std::string errorString;
};

struct ProductList {
    std::vector<StoreProduct> products;
    std::vector<std::string> invalidProducts;
};

/// Which store a phone of that kind has.
enum class StoreKind { apple, google };

/// The file, in the documents folder, of the transactions not finished yet.
inline constexpr std::string_view SANDBOX_STORE_FILE = "inapp_sandbox.json";
inline constexpr std::string_view SANDBOX_ALERT_TITLE = "Sandbox Store";

class InAppStore : public Owner {
public:
    using TransactionListener = Callback<void(const StoreTransaction&)>;
    using ProductsListener = Callback<void(const ProductList&)>;

    /// The products the sandbox sells, by identifier, and the phone whose store it plays.
    InAppStore(Runtime& runtime, const Files& files, Alerts& alerts, const Clock& clock,
               DeviceKind device, std::vector<StoreProduct> catalogue);

    /// The seven coin packs of the game, at their usual prices.
    static std::vector<StoreProduct> coinPacks();

    /// An iPhone has Apple's store, an Android phone Google's; other machines neither.
    bool available(StoreKind kind) const;

    /// Starts the store for its listener. Transactions left unfinished in an earlier run reach it
    /// again once the dispatch under way has unwound.
    void init(StoreKind kind, TransactionListener listener);
    bool isActive() const { return active_; }
    bool canLoadProducts() const { return active_; }
    bool canMakePurchases() const { return active_; }

    /// The reply comes once the dispatch under way has unwound.
    void loadProducts(std::vector<std::string> identifiers, ProductsListener listener);
    /// Asks the player to confirm, in an alert, for each product it knows.
    void purchase(const std::vector<std::string>& identifiers);
    /// The game has recorded the transaction: it is not delivered again.
    void finishTransaction(const StoreTransaction& transaction);

    /// Transactions delivered and not finished yet.
    const std::vector<StoreTransaction>& unfinished() const { return unfinished_; }

private:
    void confirm(const StoreProduct& product);
    void buy(const StoreProduct& product);
    void deliver(StoreTransaction transaction);
    void load();
    bool save() const;

    Runtime& runtime_;
    const Files& files_;
    Alerts& alerts_;
    const Clock& clock_;
    DeviceKind device_;
    std::map<std::string, StoreProduct> catalogue_;
    TransactionListener listener_;
    bool active_ = false;
    std::int64_t issued_ = 0;
    std::vector<StoreTransaction> unfinished_;
};

} // namespace wobbletrek
