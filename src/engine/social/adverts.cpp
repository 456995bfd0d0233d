/*
 * Drives two advert sources that both show an `AdvertCard` and turn its outcome into events. The
 * interstitial client caches an advert per location, spends it when shown and reports to one
 * delegate; the service keeps a listener per provider and reports to the one whose advert it is.
 * In both, a non-null `card_` means busy, and it is released by a deferred call, because the card
 * is still running its own `end` when the outcome arrives.
 */
#include "engine/social/adverts.h"

#include "engine/core/runtime.h"

namespace wobbletrek {

std::unique_ptr<InterstitialClient> InterstitialClient::create(Display& display,
                                                               InterstitialAccount account,
                                                               InterstitialDelegate delegate) {
    if (account.id.empty() || account.signature.empty())
        return nullptr;
    return std::make_unique<InterstitialClient>(display, std::move(account), std::move(delegate));
}

InterstitialClient::InterstitialClient(Display& display, InterstitialAccount account,
                                       InterstitialDelegate delegate)
    : display_(display), account_(std::move(account)), delegate_(std::move(delegate)) {}

bool InterstitialClient::hasCachedInterstitial(std::string_view location) const {
    const auto found = cached_.find(location);
    return found != cached_.end() && found->second;
}

// Does nothing, and tells nobody, before the session starts or when the location already holds an
// advert.
void InterstitialClient::cacheInterstitial(std::string_view location) {
    if (!session_ || hasCachedInterstitial(location))
        return;
    // The location is copied into a string, since the view may no longer be valid when the
    // deferred call runs.
    display_.runtime().defer(guarded([this, where = std::string(location)] {
        cached_[where] = true;
        // A stand-in advert links to the game's own page at the network, numbered.
        if (partnerListener_)
            partnerListener_("interstitial://" + account_.bundle + "/" + where + "/" +
                             std::to_string(++prepared_));
        tell("didCacheInterstitial", where);
    }));
}

bool InterstitialClient::showInterstitial(std::string_view location) {
    // `card_` stays set until its deferred release, so a show asked for from within the closing
    // notice is refused too.
    if (!session_ || card_ || !hasCachedInterstitial(location)) {
        display_.runtime().defer(guarded([this, where = std::string(location)] {
            tell("didFailToDisplayInterstitial", where);
        }));
        return false;
    }
    // Showing spends the advert: the location must be cached again before the next show.
    cached_[std::string(location)] = false;
    card_ = std::make_unique<AdvertCard>(
        display_, "Advert", guarded([this, where = std::string(location)](CardEnd how) {
            // The card is gone from the screen; it is released once this dispatch is over.
            display_.runtime().defer(guarded([this] { card_.reset(); }));
            tell(how == CardEnd::clicked ? "didClickInterstitial" : "didCloseInterstitial", where);
        }));
    // Told once `card_` is set, so the delegate can already reach the card through `card()`.
    tell("didDisplayInterstitial", std::string(location));
    return true;
}

void InterstitialClient::tell(std::string name, std::string location) {
    delegate_(InterstitialNotice{.name = std::move(name), .location = std::move(location)});
}

bool AdvertService::init(std::string_view provider, std::string_view appId,
                         AdvertListener listener) {
    if (provider.empty() || appId.empty())
        return false;
    // A second `init` of the same provider replaces its listener.
    providers_[std::string(provider)] = std::move(listener);
    return true;
}

void AdvertService::setCurrentProvider(std::string_view provider) {
    if (initialised(provider))
        current_ = provider;
}

// The type only picks the card's title: "video" gives "Video", anything else "Advert".
bool AdvertService::show(std::string_view type, AdvertShowOptions /*options*/) {
    const auto found = providers_.find(current_);
    if (found == providers_.end() || card_)
        return false;
    // The name is copied so that "adEnd" goes to the provider that got "adStart", even if the
    // current provider changes while the card is up.
    const std::string provider = current_;
    card_ = std::make_unique<AdvertCard>(
        display_, type == "video" ? "Video" : "Advert",
        guarded([this, provider](CardEnd how) { ended(provider, how); }));
    found->second(AdvertEvent{.provider = provider, .type = "adStart"});
    return true;
}

// The listener hears "adEnd" before this returns. Called again before the card is released, it has
// no effect, as the card has already ended.
void AdvertService::hide() {
    if (card_)
        card_->end(CardEnd::closed);
}

// Runs inside the card's `end`, hence the deferred release; until then `show` answers false, even
// to a listener that calls it on "adEnd".
void AdvertService::ended(std::string provider, CardEnd how) {
    display_.runtime().defer(guarded([this] { card_.reset(); }));
    if (const auto found = providers_.find(provider); found != providers_.end())
        found->second(
            AdvertEvent{.provider = provider, .type = "adEnd", .clicked = how == CardEnd::clicked});
}

} // namespace wobbletrek
