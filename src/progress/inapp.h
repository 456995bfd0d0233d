/// The game's side of the phone's in-app store: starts it with the coin packs, loads their
/// products, checks that a purchase can be made and passes each transaction on by its state.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/timers.h"
#include "engine/store/inapp_store.h"
#include "engine/system/device.h"

#include <map>
#include <string>
#include <vector>

namespace wobbletrek {

class Alerts;
class Logger;
class Runtime;

inline constexpr Millis PRODUCTS_DELAY = 1000;
inline constexpr std::string_view STORE_NOT_AVAILABLE_TITLE = "Store Not Available";
inline constexpr std::string_view STORE_NOT_AVAILABLE_TEXT =
    "Store purchases are not available, please try again later";

struct InAppCallbacks {
    Callback<void(const std::vector<StoreProduct>&)> onProducts;
    Callback<void(const StoreTransaction&)> onPurchase;
    Callback<void(const StoreTransaction&)> onRestore;
    Callback<void(const StoreTransaction&)> onFail;
    Callback<void(const StoreTransaction&)> onCancel;
    Callback<void(const StoreTransaction&)> onRefund;
};

class InApp : public Owner {
public:
    InApp(InAppStore& store, Alerts& alerts, Runtime& runtime, const Logger& logger,
          DeviceKind platform)
        : store_(store), alerts_(alerts), runtime_(runtime), logger_(logger), platform_(platform) {}

    /// Once per process; the products are asked for a second later.
    void init(std::vector<std::string> products, InAppCallbacks callbacks);
    bool initialised() const { return initialised_; }
    void purchase(const std::string& productIdentifier);
    /// Finishes the transaction: the store stops delivering it.
    void commit(const StoreTransaction& transaction);

    const std::map<std::string, StoreProduct>& products() const { return products_; }
    /// Logs a product, one line per field.
    void logProduct(const StoreProduct& product) const;

private:
    void loadProducts();
    void transaction(const StoreTransaction& transaction);
    void notAvailable();

    InAppStore& store_;
    Alerts& alerts_;
    Runtime& runtime_;
    const Logger& logger_;
    DeviceKind platform_;
    InAppCallbacks callbacks_;
    std::vector<std::string> identifiers_;
    std::map<std::string, StoreProduct> products_;
    bool initialised_ = false;
    Timer productsTimer_;
};

} // namespace wobbletrek
