/*
 * Plays the part of an advert network inside the game, with adverts that link to partners' games
 * and full-screen cards. SecondNetworkClient decides from the session and the placement whether an
 * advert is there; the advert then reports that to its listener in a deferred call, so the caller
 * holds the object before the first event comes.
 */
#include "engine/social/second_network.h"

#include "engine/core/runtime.h"
#include "engine/system/url.h"

namespace wobbletrek {

namespace {

constexpr std::string_view LINK_SCHEME = "partnerlink://";
// The few partners' games that the links go round.
constexpr int PARTNER_GAMES = 3;

// The Android placement wins when both are set; the iOS one serves only when it is empty.
const std::string& placementOf(const PlatformValues& placements) {
    return placements.android.empty() ? placements.ios : placements.android;
}

} // namespace

AdLink::AdLink(Runtime& runtime, std::string clickUrl, NetworkAdListener listener)
    : clickUrl_(std::move(clickUrl)) {
    // An empty click address is how createAdLink says that nothing is served. received_ is set
    // before the listener runs, so the listener already finds the new state.
    runtime.defer(guarded([this, listener = std::move(listener)] {
        received_ = !clickUrl_.empty();
        listener(NetworkAdEvent{.name = received_ ? "adReceived" : "adNotReceived",
                                .advert = std::string(LINK_ADVERT)});
    }));
}

FullscreenAdvert::FullscreenAdvert(Display& display, bool available, NetworkAdListener listener)
    : display_(display), listener_(std::move(listener)) {
    display_.runtime().defer(guarded([this, available] { arrived(available); }));
}

void FullscreenAdvert::show() {
    if (card_)
        return;
    // Too early to open: the wish is kept, and arrived opens the card if the advert comes.
    if (!received_) {
        wanted_ = true;
        return;
    }
    // The release is queued before tell, because the listener may destroy this advert and display_
    // could not be reached afterwards. Until the release runs, card_ is still set and another show
    // does nothing.
    card_ = std::make_unique<AdvertCard>(
        display_, "Advert", guarded([this](CardEnd how) {
            // Released once the touch has been dispatched.
            display_.runtime().defer(guarded([this] { card_.reset(); }));
            tell(how == CardEnd::clicked ? "adClicked" : "adClosed");
        }));
}

void FullscreenAdvert::arrived(bool available) {
    received_ = available;
    if (!available) {
        tell("adNotReceived");
        return;
    }
    // The waiting card opens before the listener hears of the arrival, since this object may be
    // gone after tell.
    if (wanted_)
        show();
    tell("adReceived");
}

void FullscreenAdvert::tell(std::string_view name) {
    // The listener may destroy this advert: nothing of it is touched after the call.
    listener_(NetworkAdEvent{.name = std::string(name), .advert = std::string(FULLSCREEN_ADVERT)});
}

void SecondNetworkClient::startSession(PlatformValues ids) {
    session_ = !ids.android.empty() || !ids.ios.empty();
}

bool SecondNetworkClient::serves(const PlatformValues& placements) const {
    return session_ && !placementOf(placements).empty();
}

std::unique_ptr<AdLink> SecondNetworkClient::createAdLink(const PlatformValues& placements,
                                                          NetworkAdListener listener) {
    std::string clickUrl;
    if (serves(placements)) {
        const std::string placement = placementOf(placements);
        // The remainder plus one keeps the game number within the partners' range: counts 0, 1, 2,
        // 3 give games 1, 2, 3, 1.
        const std::string target = std::string(LINK_SCHEME) + "game/" + urlEncode(placement) + "/" +
                                   std::to_string(links_++ % PARTNER_GAMES + 1);
        clickUrl = std::string(LINK_SCHEME) + "click/" + urlEncode(placement) + "?" +
                   buildQuery({{"click_url", target}});
    }
    return std::make_unique<AdLink>(display_.runtime(), std::move(clickUrl), std::move(listener));
}

std::unique_ptr<FullscreenAdvert>
SecondNetworkClient::createFullscreen(const PlatformValues& placements,
                                      NetworkAdListener listener) {
    return std::make_unique<FullscreenAdvert>(display_, serves(placements), std::move(listener));
}

} // namespace wobbletrek
