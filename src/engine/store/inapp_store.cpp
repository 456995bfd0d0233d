#include "engine/store/inapp_store.h"

#include "engine/core/runtime.h"
#include "engine/native/alerts.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "engine/system/json.h"

#include <fmt/format.h>

#include <array>

namespace wobbletrek {

namespace {

constexpr std::array<TransactionState, 5> STATES{
    TransactionState::purchased, TransactionState::restored, TransactionState::cancelled,
    TransactionState::failed, TransactionState::refunded};

TransactionState stateNamed(std::string_view name) {
    for (const auto state : STATES) {
        if (transactionStateName(state) == name)
            return state;
    }
    return TransactionState::purchased;
}

Json toJson(const StoreTransaction& t) {
    return {{"state", transactionStateName(t.state)},
            {"productIdentifier", t.productIdentifier},
            {"receipt", t.receipt},
            {"transactionIdentifier", t.transactionIdentifier},
            {"originalTransactionIdentifier", t.originalTransactionIdentifier},
            {"date", t.date},
            {"originalDate", t.originalDate}};
}

std::string field(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

} // namespace

std::string_view transactionStateName(TransactionState state) {
    switch (state) {
    case TransactionState::purchased:
        return "purchased";
    case TransactionState::restored:
        return "restored";
    case TransactionState::cancelled:
        return "cancelled";
    case TransactionState::failed:
        return "failed";
    case TransactionState::refunded:
        return "refunded";
    }
    return "purchased";
}

InAppStore::InAppStore(Runtime& runtime, const Files& files, Alerts& alerts, const Clock& clock,
                       DeviceKind device, std::vector<StoreProduct> catalogue)
    : runtime_(runtime), files_(files), alerts_(alerts), clock_(clock), device_(device) {
    for (auto& product : catalogue)
        catalogue_[product.productIdentifier] = std::move(product);
}

std::vector<StoreProduct> InAppStore::coinPacks() {
    struct Pack {
        const char* title;
        double price;
    };
    constexpr std::array<Pack, 7> PACKS{{{"Small Coin Pack", 0.99},
                                         {"Medium Coin Pack", 1.99},
                                         {"Large Coin Pack", 3.99},
                                         {"Maxi Coin Pack", 6.99},
                                         {"Super Coin Pack", 10.99},
                                         {"Ultra Coin Pack", 16.99},
                                         {"Jumbo Coin Pack", 27.99}}};
    std::vector<StoreProduct> products;
    for (std::size_t i = 0; i < PACKS.size(); ++i)
        products.push_back({.productIdentifier = fmt::format(
                                "com.mossquay.wobbletrek.inapp.consumable.pack{:02}", i + 1),
                            .title = PACKS[i].title,
                            .description = "A pack of coins",
                            .price = PACKS[i].price,
                            .localizedPrice = fmt::format("{:.2f} $", PACKS[i].price)});
    return products;
}

bool InAppStore::available(StoreKind kind) const {
    return (kind == StoreKind::apple && device_ == DeviceKind::ios) ||
           (kind == StoreKind::google && device_ == DeviceKind::android);
}

void InAppStore::init(StoreKind kind, TransactionListener listener) {
    if (!available(kind))
        return;
    listener_ = std::move(listener);
    active_ = true;
    load();
    for (const auto& transaction : unfinished_)
        runtime_.defer(guarded([this, transaction] { listener_(transaction); }));
}

void InAppStore::loadProducts(std::vector<std::string> identifiers, ProductsListener listener) {
    ProductList reply;
    for (auto& identifier : identifiers) {
        if (const auto found = catalogue_.find(identifier); found != catalogue_.end())
            reply.products.push_back(found->second);
        else
            reply.invalidProducts.push_back(std::move(identifier));
    }
    runtime_.defer(guarded([listener = std::move(listener), reply] { listener(reply); }));
}

void InAppStore::purchase(const std::vector<std::string>& identifiers) {
    if (!active_)
        return;
    for (const auto& identifier : identifiers) {
        if (const auto found = catalogue_.find(identifier); found != catalogue_.end())
            confirm(found->second);
    }
}

void InAppStore::confirm(const StoreProduct& product) {
    alerts_.show(std::string(SANDBOX_ALERT_TITLE),
                 fmt::format("Buy {} for {}? This store is a sandbox: no money is charged.",
                             product.title, product.localizedPrice),
                 {"Buy", "Cancel"}, guarded([this, product](const AlertEvent& event) {
                     if (event.action == AlertEvent::Action::clicked && event.index == 1)
                         buy(product);
                     else
                         listener_({.state = TransactionState::cancelled,
                                    .productIdentifier = product.productIdentifier});
                 }));
}

void InAppStore::buy(const StoreProduct& product) {
    const auto millis = static_cast<std::int64_t>(clock_.unixMillis());
    const auto number = ++issued_;
    const auto id = fmt::format("{}-{}", millis, number);
    StoreTransaction transaction{.state = TransactionState::purchased,
                                 .productIdentifier = product.productIdentifier,
                                 .receipt = "sandbox-receipt-" + id,
                                 .transactionIdentifier = "sandbox-" + id,
                                 .originalTransactionIdentifier = "sandbox-" + id,
                                 .date = fmt::format("{}", millis),
                                 .originalDate = fmt::format("{}", millis)};
    unfinished_.push_back(transaction);
    if (!save()) {
        // Without a record the purchase could be lost half way: it fails before anything counts.
        unfinished_.pop_back();
        listener_({.state = TransactionState::failed,
                   .productIdentifier = product.productIdentifier,
                   .errorType = "storage",
                   .errorString = "The purchase could not be recorded. Nothing was charged."});
        return;
    }
    deliver(std::move(transaction));
}

void InAppStore::deliver(StoreTransaction transaction) {
    listener_(transaction);
}

void InAppStore::finishTransaction(const StoreTransaction& transaction) {
    const auto before = unfinished_.size();
    std::erase_if(unfinished_, [&](const StoreTransaction& held) {
        return held.transactionIdentifier == transaction.transactionIdentifier;
    });
    if (unfinished_.size() != before)
        save();
}

void InAppStore::load() {
    unfinished_.clear();
    const auto text = files_.read(SANDBOX_STORE_FILE, Folder::documents);
    if (!text)
        return;
    const auto json = parseJson(*text);
    if (!json || !json->is_object())
        return;
    if (const auto issued = json->find("issued"); issued != json->end() && issued->is_number())
        issued_ = issued->get<std::int64_t>();
    const auto pending = json->find("unfinished");
    if (pending == json->end() || !pending->is_array())
        return;
    for (const auto& held : *pending) {
        if (!held.is_object())
            continue;
        StoreTransaction transaction{.state = stateNamed(field(held, "state")),
                                     .productIdentifier = field(held, "productIdentifier"),
                                     .receipt = field(held, "receipt"),
                                     .transactionIdentifier = field(held, "transactionIdentifier"),
                                     .originalTransactionIdentifier =
                                         field(held, "originalTransactionIdentifier"),
                                     .date = field(held, "date"),
                                     .originalDate = field(held, "originalDate")};
        if (!transaction.receipt.empty())
            unfinished_.push_back(std::move(transaction));
    }
}

bool InAppStore::save() const {
    Json pending = Json::array();
    for (const auto& transaction : unfinished_)
        pending.push_back(toJson(transaction));
    return files_.write(SANDBOX_STORE_FILE, Folder::documents,
                        writeJson({{"issued", issued_}, {"unfinished", pending}}));
}

} // namespace wobbletrek
