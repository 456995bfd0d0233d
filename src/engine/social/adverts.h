/// The phone's advert networks: an interstitial network's client and the advert service that
/// video and service networks are reached through. Neither shows anything without its ids; with
/// them, an advert is a plain card that the player closes or follows.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/display.h"
#include "engine/social/advert_card.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobbletrek {

/// What the interstitial network tells its delegate: "didCacheInterstitial",
/// "didFailToLoadInterstitial", "didDisplayInterstitial", "didCloseInterstitial",
/// "didClickInterstitial" or "didFailToDisplayInterstitial", with the advert's location.
struct InterstitialNotice {
    std::string name;
    std::string location;
};

using InterstitialDelegate = Callback<void(const InterstitialNotice&)>;

/// The account of the game with the interstitial network.
struct InterstitialAccount {
    std::string id;
    std::string signature;
    std::string bundle;
};

enum class AdvertOrientation { landscape, landscapeReversed };

inline constexpr std::string_view DEFAULT_LOCATION = "Default";

class InterstitialClient : private Owner {
public:
    /// Nothing unless the account has an id and a signature.
    static std::unique_ptr<InterstitialClient> create(Display& display, InterstitialAccount account,
                                                      InterstitialDelegate delegate);
    InterstitialClient(Display& display, InterstitialAccount account,
                       InterstitialDelegate delegate);

    /// Nothing is cached or shown before the session starts.
    void startSession() { session_ = true; }
    bool hasCachedInterstitial(std::string_view location = DEFAULT_LOCATION) const;
    /// The advert is cached after the dispatch under way, and the delegate told.
    void cacheInterstitial(std::string_view location = DEFAULT_LOCATION);
    /// Shows the cached advert at once. Without one the delegate hears
    /// "didFailToDisplayInterstitial" after the dispatch, and the answer is false.
    bool showInterstitial(std::string_view location = DEFAULT_LOCATION);
    void setOrientation(AdvertOrientation orientation) { orientation_ = orientation; }
    /// Where the link of every advert it prepares goes, when the game offers to keep them.
    void setPartnerListener(Callback<void(const std::string&)> listener) {
        partnerListener_ = std::move(listener);
    }
    AdvertOrientation orientation() const { return orientation_; }

    /// The card on screen, if any.
    AdvertCard* card() { return card_.get(); }

private:
    void tell(std::string name, std::string location);

    Display& display_;
    InterstitialAccount account_;
    InterstitialDelegate delegate_;
    bool session_ = false;
    std::map<std::string, bool, std::less<>> cached_;
    Callback<void(const std::string&)> partnerListener_;
    /// Adverts prepared so far, which number their links.
    int prepared_ = 0;
    AdvertOrientation orientation_ = AdvertOrientation::landscape;
    std::unique_ptr<AdvertCard> card_;
};

/// An event of a provider of the advert service: "adStart" when an advert shows, "adEnd" when it
/// is gone; `clicked` when the player followed it.
struct AdvertEvent {
    std::string provider;
    std::string type;
    bool isError = false;
    bool clicked = false;
};

using AdvertListener = Callback<void(const AdvertEvent&)>;

struct AdvertShowOptions {
    double x = 0;
    double y = 0;
    bool isBackButtonEnabled = false;
};

class AdvertService : private Owner {
public:
    explicit AdvertService(Display& display) : display_(display) {}

    /// False, and nothing kept, without a provider name or an application id.
    bool init(std::string_view provider, std::string_view appId, AdvertListener listener);
    bool initialised(std::string_view provider) const { return providers_.contains(provider); }
    /// A provider that was never initialised leaves the current one as it was.
    void setCurrentProvider(std::string_view provider);
    const std::string& currentProvider() const { return current_; }
    /// Shows an advert of the current provider: "adStart" at once, "adEnd" when it is closed.
    /// False, and no event, without an initialised current provider or with one on screen.
    bool show(std::string_view type, AdvertShowOptions options = {});
    /// Takes the advert away, which ends it.
    void hide();

    AdvertCard* card() { return card_.get(); }

private:
    void ended(std::string provider, CardEnd how);

    Display& display_;
    std::map<std::string, AdvertListener, std::less<>> providers_;
    std::string current_;
    std::unique_ptr<AdvertCard> card_;
};

} // namespace wobbletrek
