/// Full-screen adverts between runs, never two attempts within 45 s, with how each ended told to
/// the caller; and rewarded video adverts whose start and end the caller hears.
#pragma once

#include "engine/core/runtime.h"
#include "engine/display/display.h"
#include "engine/social/adverts.h"
#include "engine/system/phone.h"
#include "engine/system/settings.h"
#include "shell/device.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobbletrek {

inline constexpr Millis INTERSTITIAL_SPACING = 45'000;
inline constexpr std::string_view VIDEO_PROVIDER = "videoNetwork";
inline constexpr std::string_view SERVICE_PROVIDER = "serviceNetwork";
inline constexpr std::string_view PRIMARY_PROVIDER = "primaryNetwork";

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
    std::optional<Accounts> primaryNetwork;
    std::optional<Ids> videoNetwork;
    std::optional<Ids> serviceNetwork;
    std::optional<double> steps;
    std::optional<double> timeout;
};

/// The networks named in the settings: each only when one of its ids is set.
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
    void putPartnerURL(std::string_view url, std::string_view partner);
    const std::vector<PartnerLink>& partnerLinks() const { return partnerLinks_; }

    /// For a look from outside: the interstitial network's client, if it was made.
    InterstitialClient* client() { return primary_.get(); }

private:
    bool gated() const { return enabled_ != true; }
    void heard(const InterstitialNotice& notice);
    void heardService(const AdvertEvent& event);
    void heardVideo(const AdvertEvent& event);
    void finish(InterstitialEvent event);
    void failNow() { finish({.name = "interstitial", .isError = true}); }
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
    std::optional<Millis> lastAttempt_;
    InterstitialCallback pending_;
    AdvertListener videoListener_;
    std::vector<PartnerLink> partnerLinks_;
    std::map<std::string, int, std::less<>> partnerCounts_;
};

} // namespace wobbletrek
