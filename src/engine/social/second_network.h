/// The second interstitial network's client: a session, the player's interests, ad links that
/// carry a click URL, and full-screen adverts. Its full-screen advert is a plain card that the
/// player closes or follows.
#pragma once

#include "engine/core/callback.h"
#include "engine/display/display.h"
#include "engine/social/advert_card.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace wobbletrek {

/// One value for each platform that the network knows.
struct PlatformValues {
    std::string android;
    std::string ios;
};

inline constexpr std::string_view LINK_ADVERT = "link";
inline constexpr std::string_view FULLSCREEN_ADVERT = "fullscreen";

/// What an advert of the network tells its listener, always after the dispatch under way:
/// "adReceived", "adNotReceived", "adClosed" or "adClicked", and which advert (`LINK_ADVERT` or
/// `FULLSCREEN_ADVERT`).
struct NetworkAdEvent {
    std::string name;
    std::string advert;
};

using NetworkAdListener = Callback<void(const NetworkAdEvent&)>;

/// A text link to a partner's game; it has a click URL once it is received.
class AdLink : private Owner {
public:
    AdLink(Runtime& runtime, std::string clickUrl, NetworkAdListener listener);

    /// Empty until received.
    const std::string& clickUrl() const { return received_ ? clickUrl_ : NONE; }

private:
    static inline const std::string NONE;
    std::string clickUrl_;
    bool received_ = false;
};

/// One full-screen advert, shown at most once.
class FullscreenAdvert : private Owner {
public:
    FullscreenAdvert(Display& display, bool available, NetworkAdListener listener);

    /// Puts the card up, at once when the advert is in, else as soon as it arrives.
    void show();
    bool received() const { return received_; }
    AdvertCard* card() { return card_.get(); }

private:
    void arrived(bool available);
    void tell(std::string_view name);

    Display& display_;
    NetworkAdListener listener_;
    bool received_ = false;
    bool wanted_ = false;
    std::unique_ptr<AdvertCard> card_;
};

class SecondNetworkClient {
public:
    explicit SecondNetworkClient(Display& display) : display_(display) {}

    /// Nothing is received before a session with an id has started.
    void startSession(PlatformValues ids);
    void setUserInterests(std::map<std::string, std::string> interests) {
        interests_ = std::move(interests);
    }
    const std::map<std::string, std::string>& userInterests() const { return interests_; }

    /// An advert is received when a placement is named for either platform, and not received
    /// otherwise. The links go round a few partners' games, so a click URL comes again.
    std::unique_ptr<AdLink> createAdLink(const PlatformValues& placements,
                                         NetworkAdListener listener);
    std::unique_ptr<FullscreenAdvert> createFullscreen(const PlatformValues& placements,
                                                       NetworkAdListener listener);

private:
    bool serves(const PlatformValues& placements) const;

    Display& display_;
    bool session_ = false;
    std::map<std::string, std::string> interests_;
    int links_ = 0;
};

} // namespace wobbletrek
