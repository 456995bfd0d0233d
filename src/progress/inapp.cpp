/*
 * Runs the phone's in-app store for the game. init() fills a catalogue with provisional entries,
 * connects the store that fits the device and sets a timer that asks for the real products.
 * purchase() checks that catalogue and the store's state before it hands over an identifier; the
 * outcome comes back later through transaction(), which picks a callback by state. Whoever
 * receives the callback closes the deal with commit(), since transaction() does not finish
 * anything itself.
 */
#include "progress/inapp.h"

#include "engine/core/runtime.h"
#include "engine/native/alerts.h"
#include "shell/logger.h"
#include "shell/utils.h"

namespace wobbletrek {

// The flag is set on the last line, so a call that stops at an empty list or finds no fitting
// store leaves the module uninitialised and may be repeated. After a success, a second call
// changes nothing: the first products and callbacks stay.
void InApp::init(std::vector<std::string> products, InAppCallbacks callbacks) {
    if (initialised_) {
        logger_.log("INAPP MODULE ALREADY INITIALIZED!");
        return;
    }
    if (products.empty()) {
        logger_.log("NO PRODUCTS");
        return;
    }
    identifiers_ = std::move(products);
    // Provisional entries let purchase() accept these identifiers before the store has answered,
    // because it looks them up in this map. An identifier listed twice gives one entry here, while
    // identifiers_ keeps both.
    for (const auto& identifier : identifiers_) {
        products_[identifier] = {.productIdentifier = identifier,
                                 .title = "no title",
                                 .description = "no description",
                                 .localizedPrice = "no localized price"};
        logger_.log("PRODUCT LOADED: " + identifier);
    }
    // The callbacks go in before the store starts, so a transaction that arrives as soon as the
    // listener is registered finds them in place.
    callbacks_ = std::move(callbacks);

    const auto listener = guarded([this](const StoreTransaction& t) { transaction(t); });
    if (store_.available(StoreKind::apple) && platform_ == DeviceKind::ios) {
        store_.init(StoreKind::apple, listener);
        logger_.log("Using Apple's in-app purchase system.");
    } else if (store_.available(StoreKind::google) && platform_ == DeviceKind::android) {
        store_.init(StoreKind::google, listener);
        logger_.log("Using Google's in-app purchase system.");
    } else {
        logger_.log("in-app purchase system NOT available");
        return;
    }
    productsTimer_.cancel();
    productsTimer_ =
        runtime_.timers.performWithDelay(PRODUCTS_DELAY, guarded([this] { loadProducts(); }));
    initialised_ = true;
}

void InApp::loadProducts() {
    if (!store_.isActive() || !store_.canLoadProducts())
        return;
    store_.loadProducts(
        identifiers_, guarded([this](const ProductList& list) {
            logger_.log("Showing " + utils::numberText(list.products.size()) + " valid products");
            for (const auto& product : list.products)
                logProduct(product);
            // An empty answer keeps the provisional entries, so a purchase can still be tried. Any
            // other answer replaces the whole map: with five identifiers asked for and three
            // returned, the other two are gone and purchase() turns them down as unknown.
            if (!list.products.empty()) {
                products_.clear();
                for (const auto& product : list.products)
                    products_[product.productIdentifier] = product;
            }
            logger_.log("Showing " + utils::numberText(list.invalidProducts.size()) +
                        " invalid products");
            for (const auto& identifier : list.invalidProducts)
                logger_.log(identifier);
            callbacks_.onProducts(list.products);
        }));
}

void InApp::purchase(const std::string& productIdentifier) {
    if (!initialised_) {
        logger_.log("CANNOT PURCHASE, INAPP MODULE NOT INITIALIZED!");
        notAvailable();
        return;
    }
    // The one refusal without an alert: an empty identifier names no product to report on.
    if (productIdentifier.empty())
        return;
    if (!store_.isActive()) {
        logger_.log("INAPP REMOTE STORE INACTIVE");
        notAvailable();
        return;
    }
    if (!store_.canMakePurchases()) {
        logger_.log("Store purchases are not available");
        notAvailable();
        return;
    }
    logger_.log("Ka-ching! Purchasing " + productIdentifier);
    if (products_.contains(productIdentifier)) {
        store_.purchase({productIdentifier});
    } else {
        logger_.log("Invalid or unknown product");
        notAvailable();
    }
}

// Call it once the purchase has been granted and stored, because a finished transaction does not
// come again to make up for a lost one.
void InApp::commit(const StoreTransaction& transaction) {
    store_.finishTransaction(transaction);
    logger_.log("INAPP TRANSACTION COMPLETED!");
}

void InApp::transaction(const StoreTransaction& t) {
    logger_.log("transactionCallback: Received event storeTransaction " +
                std::string(transactionStateName(t.state)) + " " + t.errorType + " " +
                t.errorString);
    // The receipt stays out of the log: it is the proof of payment.
    const auto details = [&] {
        logger_.log("productIdentifier: " + t.productIdentifier);
        logger_.log("transactionIdentifier: " + t.transactionIdentifier);
        logger_.log("date: " + t.date);
        logger_.log("originalTransactionIdentifier: " + t.originalTransactionIdentifier);
        logger_.log("originalDate: " + t.originalDate);
    };
    switch (t.state) {
    case TransactionState::purchased:
        logger_.log("Transaction succuessful!");
        details();
        callbacks_.onPurchase(t);
        break;
    case TransactionState::restored:
        logger_.log("Transaction restored!");
        details();
        callbacks_.onRestore(t);
        break;
    case TransactionState::cancelled:
        logger_.log("User cancelled transaction");
        details();
        callbacks_.onCancel(t);
        break;
    case TransactionState::failed:
        logger_.log("Transaction failed, type:" + t.errorType);
        details();
        callbacks_.onFail(t);
        break;
    case TransactionState::refunded:
        logger_.log("Transaction refunded");
        // Two lines, as one text with a line break would print: the log escapes a break.
        logger_.log("A previously purchased product was refunded by the store.");
        logger_.log("For product ID = " + t.productIdentifier);
        callbacks_.onRefund(t);
        break;
    }
}

void InApp::logProduct(const StoreProduct& product) const {
    logger_.log("productIdentifier: " + product.productIdentifier);
    logger_.log("title: " + product.title);
    logger_.log("description: " + product.description);
    logger_.log("price: " + utils::numberText(product.price));
    logger_.log("localizedPrice: " + product.localizedPrice);
}

// The player sees the same text for each refusal; the log line written before the call tells them
// apart.
void InApp::notAvailable() {
    alerts_.show(std::string(STORE_NOT_AVAILABLE_TITLE), std::string(STORE_NOT_AVAILABLE_TEXT),
                 {"Ok"});
}

} // namespace wobbletrek
