/// Full-screen adverts between runs, never two attempts within 45 s, with how each ended told to
/// the caller; and rewarded video adverts whose start and end the caller hears.
#pragma once

#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/social/adverts.h"
#include "engine/social/second_network.h"
#include "engine/social/sponsor.h"
#include "engine/system/phone.h"
#include "engine/system/settings.h"
#include "shell/device.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wobbletrek {

inline constexpr Millis INTERSTITIAL_SPACING = 45'000;
inline constexpr std::string_view VIDEO_PROVIDER = "videoNetwork";
inline constexpr std::string_view SERVICE_PROVIDER = "serviceNetwork";
inline constexpr std::string_view PRIMARY_PROVIDER = "primaryNetwork";
/// Where the game puts the second network's ad link and its full-screen advert.
inline constexpr std::string_view LINK_PLACEMENT = "partner_link";
inline constexpr std::string_view FULLSCREEN_PLACEMENT = "between_runs";
/// The sponsored content shown between runs.
inline constexpr std::string_view SPONSOR_INTERSTITIAL_PLACEMENT = "interstitial";

enum class AdvertNetwork { primary, secondary, sponsor, service, video };

/// The networks that the game has accounts with; one that is absent is not configured.
struct AdvertConfig {
    struct Accounts {
        InterstitialAccount ios;
        InterstitialAccount android;
    };
    struct Ids {
        std::string ios;
        std::string android;
    };
    /// The second network's account on one platform.
    struct Placements {
        std::string id;
        std::string linkPlacement;
        std::string interstitialPlacement;
    };
    struct SecondNetwork {
        Placements ios;
        Placements android;
        std::map<std::string, std::string> interests;
    };
    struct Keys {
        std::string token;
        std::string secret;
    };
    /// The sponsored content's keys, and its close button's images on Android.
    struct Sponsor {
        Keys ios;
        Keys android;
        std::string buttonOverPath;
        std::string buttonDownPath;
    };
    std::optional<Accounts> primaryNetwork;
    std::optional<SecondNetwork> secondaryNetwork;
    std::optional<Sponsor> sponsorNetwork;
    std::optional<Ids> videoNetwork;
    std::optional<Ids> serviceNetwork;
    std::optional<double> steps;
    std::optional<double> timeout;
};

/// The networks named in the settings: each only when one of its ids or tokens is set.
AdvertConfig advertConfig(const Settings& settings);

/// How an interstitial ended, or that it failed at once.
struct InterstitialEvent {
    std::string name;
    std::optional<std::string> data;
    std::optional<bool> isError;
};

using InterstitialCallback = Callback<void(const InterstitialEvent&)>;

struct PartnerLink {
    bool used = false;
    std::string partner;
    int count = 0;
    std::string url;
};

class Interstitials : private Owner {
public:
    Interstitials(Runtime& runtime, Display& display, Device& device, AdvertService& ads,
                  LogSink log = {});

    /// Once, with a configuration.
    void init(const AdvertConfig& config);
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void cacheInterstitial();
    bool hasCachedInterstitial(AdvertNetwork network);
    /// `callback` hears one event: how the advert ended, or at once that none could show.
    void showInterstitial(InterstitialCallback callback);
    void hideInterstitial() {}
    /// Only with the video network ready; `listener` then hears its every event.
    void showVideo(AdvertListener listener);
    /// The sponsored content's page of more games, at once.
    void showMoreApps();
    void putPartnerURL(std::string_view url, std::string_view partner);
    /// The second network's ad link, each click URL once; a new link is then asked for.
    std::unique_ptr<AdLink> getPartnerURL();
    const std::vector<PartnerLink>& partnerLinks() const { return partnerLinks_; }

    /// For a look from outside: the interstitial network's client, if it was made.
    InterstitialClient* client() { return primary_.get(); }
    FullscreenAdvert* fullscreenAdvert() { return fullscreen_.get(); }
    AdLink* adLink() { return adLink_.get(); }
    SponsorPlugin* sponsor() { return sponsor_.get(); }

private:
    bool gated() const { return enabled_ != true; }
    void heard(const InterstitialNotice& notice);
    void heardSecond(const NetworkAdEvent& event);
    void heardSponsor(ContentDismissal how);
    void heardService(const AdvertEvent& event);
    void heardVideo(const AdvertEvent& event);
    void finish(InterstitialEvent event);
    void failNow() { finish({.name = "interstitial", .isError = true}); }
    void startSecond(const AdvertConfig::SecondNetwork& config);
    void startSponsor(const AdvertConfig::Sponsor& config);
    std::unique_ptr<AdLink> newAdLink();
    std::unique_ptr<FullscreenAdvert> newFullscreen();
    void log(std::string_view line) const;

    Runtime& runtime_;
    Display& display_;
    Device& device_;
    AdvertService& ads_;
    LogSink log_;
    std::optional<bool> enabled_;
    bool initialised_ = false;
    bool videoConfigured_ = false;
    bool serviceReady_ = false;
    bool videoReady_ = false;
    std::unique_ptr<InterstitialClient> primary_;
    std::unique_ptr<SecondNetworkClient> second_;
    PlatformValues linkPlacements_;
    PlatformValues fullscreenPlacements_;
    std::unique_ptr<AdLink> adLink_;
    std::unique_ptr<FullscreenAdvert> fullscreen_;
    bool fullscreenShowing_ = false;
    std::set<std::string, std::less<>> handedOut_;
    std::unique_ptr<SponsorPlugin> sponsor_;
    std::optional<Millis> lastAttempt_;
    InterstitialCallback pending_;
    AdvertListener videoListener_;
    std::vector<PartnerLink> partnerLinks_;
    std::map<std::string, int, std::less<>> partnerCounts_;
};

} // namespace wobbletrek
